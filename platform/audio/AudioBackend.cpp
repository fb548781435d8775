#include "platform/audio/AudioBackend.h"

#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"
#include "platform/audio/linux/PulseProcessTaps.h"

namespace platform::audio {

AudioBackend AudioBackend::make(const Services& services)
{
    AudioBackend backend;
    if (services.simulates(platform::Area::audio)) {
        backend.objects = SimulatedAudio::withSampleDevices();
        backend.taps = std::make_unique<SimulatedProcessTaps>();
    } else {
        backend.connection = std::make_shared<PulseConnection>();
        backend.objects = std::make_unique<PulseAudioObjects>(backend.connection);
        backend.taps = std::make_unique<PulseProcessTaps>(backend.connection);
    }
    return backend;
}

} // namespace platform::audio
