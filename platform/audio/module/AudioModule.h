#pragma once

// The sound server's audio objects as a module of their own, for a program that may never touch
// sound (the widget host showing only clocks): libpulse and the codecs it brings load on the first
// sound call, not at start-up. Both sides are built together from this header; nothing else calls
// the module.

#include "platform/audio/AudioObjects.h"
#include "platform/audio/ProcessTaps.h"

namespace platform::audio::module {

// Makes the objects on a connection of their own, once its first attempt to reach the server has
// ended, so that the first call already finds the server when one runs.
using MakeFunction = AudioObjects* (*)();
inline constexpr const char* makeSymbol = "tallowmere_audio_objects";
inline constexpr const char* fileName = "libtallowmere-audio.so";

// The objects and the spectrum's process taps on one connection, for the programs that tap.
struct Backend {
    AudioObjects* objects = nullptr;
    ProcessTaps* taps = nullptr;
};
using MakeBackendFunction = Backend (*)();
inline constexpr const char* makeBackendSymbol = "tallowmere_audio_backend";

} // namespace platform::audio::module

extern "C" platform::audio::AudioObjects* tallowmere_audio_objects();
extern "C" platform::audio::module::Backend tallowmere_audio_backend();
