#pragma once

#include "platform/audio/AudioObjects.h"
#include "platform/audio/ProcessTaps.h"
#include "platform/services/Services.h"

#include <memory>

namespace platform::audio {

// The audio objects a program talks to, and the spectrum's process taps on the same sound server.
// The sound server's come from the audio module, which loads on the first call of either, so a
// start that touches no sound maps no libpulse. Simulated taps know no process, so the simulated
// spectrum shows itself unavailable.
struct AudioBackend {
    std::unique_ptr<AudioObjects> objects;
    std::unique_ptr<ProcessTaps> taps;
    bool simulated = false;

    // Simulated sample devices when TALLOWMERE_SIMULATE names "audio", else the sound server.
    static AudioBackend make(const platform::Services& services);
    // The sound server's through the module of that name.
    static AudioBackend fromModule(const QByteArray& fileName = {});
};

} // namespace platform::audio
