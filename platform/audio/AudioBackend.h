#pragma once

#include "platform/audio/AudioObjects.h"
#include "platform/audio/ProcessTaps.h"
#include "platform/services/Services.h"

#include <memory>

namespace platform::audio {

class PulseConnection;

// The audio objects a program talks to, and the sound-server connection behind them that other
// users of the server (the spectrum tap) share; the connection is null when simulated.
// Simulated taps know no process, so the simulated spectrum shows itself unavailable.
struct AudioBackend {
    std::shared_ptr<PulseConnection> connection;
    std::unique_ptr<AudioObjects> objects;
    // The spectrum's process taps on the same server.
    std::unique_ptr<ProcessTaps> taps;

    // Simulated sample devices when TALLOWMERE_SIMULATE names "audio", else the sound server.
    static AudioBackend make(const platform::Services& services);
};

} // namespace platform::audio
