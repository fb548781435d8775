#include "platform/audio/AudioBackend.h"

#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"

namespace platform::audio {

AudioBackend AudioBackend::make(const Services& services)
{
    AudioBackend backend;
    if (services.simulates(QStringLiteral("audio"))) {
        backend.objects = SimulatedAudio::withSampleDevices();
    } else {
        backend.connection = std::make_shared<PulseConnection>();
        backend.objects = std::make_unique<PulseAudioObjects>(backend.connection);
    }
    return backend;
}

} // namespace platform::audio
