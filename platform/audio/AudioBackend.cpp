/*
 * Builds the audio objects and process taps as a matching pair, either both simulated or both
 * backed by the audio module. The returned struct owns them and is moved out to the caller.
 */
#include "platform/audio/AudioBackend.h"

#include "platform/audio/ModuleAudioObjects.h"
#include "platform/audio/ModuleProcessTaps.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"

namespace platform::audio {

AudioBackend AudioBackend::make(const Services& services)
{
    if (services.simulates(platform::Area::audio)) {
        AudioBackend backend;
        backend.objects = SimulatedAudio::withSampleDevices();
        backend.taps = std::make_unique<SimulatedProcessTaps>();
        backend.simulated = true;
        return backend;
    }
    return fromModule();
}

AudioBackend AudioBackend::fromModule(const QByteArray& fileName)
{
    // Both parts share this one ModuleAudio, which lives until the last of them is gone.
    const auto module = std::make_shared<ModuleAudio>(ModuleAudio::Parts::objectsAndTaps, fileName);
    AudioBackend backend;
    backend.objects = std::make_unique<ModuleAudioObjects>(module);
    backend.taps = std::make_unique<ModuleProcessTaps>(module);
    return backend;
}

} // namespace platform::audio
