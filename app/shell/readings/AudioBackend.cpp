/*
 * Chooses between simulated sample devices and a PulseAudio connection, as the services say for
 * "audio".
 */
#include "app/shell/readings/AudioBackend.h"

#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"

namespace vesk {

AudioBackend AudioBackend::make(const platform::Services& services)
{
    AudioBackend backend;
    if (services.simulates(QStringLiteral("audio"))) {
        backend.objects = platform::audio::SimulatedAudio::withSampleDevices();
    } else {
        // The backend and the audio objects share ownership of this connection; in the simulated
        // case it stays unset.
        backend.connection = std::make_shared<platform::audio::PulseConnection>();
        backend.objects = std::make_unique<platform::audio::PulseAudioObjects>(backend.connection);
    }
    return backend;
}

} // namespace vesk
