/*
 * Exports two C-linkage factories that each open a sound server connection, wait for its first
 * attempt to end and return raw pointers, which the caller then owns.
 */
#include "platform/audio/module/AudioModule.h"

#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"
#include "platform/audio/linux/PulseProcessTaps.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) platform::audio::AudioObjects* tallowmere_audio_objects()
{
    auto connection = std::make_shared<platform::audio::PulseConnection>();
    connection->waitForFirstAttempt();
    return new platform::audio::PulseAudioObjects(std::move(connection));
}

extern "C" __attribute__((visibility("default"))) platform::audio::module::Backend tallowmere_audio_backend()
{
    auto connection = std::make_shared<platform::audio::PulseConnection>();
    connection->waitForFirstAttempt();
    // Both objects share the one connection, so it is copied into each rather than moved.
    return {new platform::audio::PulseAudioObjects(connection), new platform::audio::PulseProcessTaps(connection)};
}
