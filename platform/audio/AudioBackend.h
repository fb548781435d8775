#pragma once

#include "platform/audio/AudioObjects.h"
#include "platform/services/Services.h"

#include <memory>

namespace platform::audio {

class PulseConnection;

// The audio objects a program talks to, and the sound-server connection behind them that other
// users of the server (the spectrum tap) share; the connection is null when simulated.
struct AudioBackend {
    std::shared_ptr<PulseConnection> connection;
    std::unique_ptr<AudioObjects> objects;

    // Simulated sample devices when TALLOWMERE_SIMULATE names "audio", else the sound server.
    static AudioBackend make(const platform::Services& services);
};

} // namespace platform::audio
