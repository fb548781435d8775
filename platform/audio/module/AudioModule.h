#pragma once

// The sound server's audio objects as a module of their own, for a program that may never touch
// sound (the widget host showing only clocks): libpulse and the codecs it brings load on the first
// sound call, not at start-up. Both sides are built together from this header; nothing else calls
// the module.

#include "platform/audio/AudioObjects.h"

namespace platform::audio::module {

// Makes the objects on a connection of their own, once its first attempt to reach the server has
// ended, so that the first call already finds the server when one runs.
using MakeFunction = AudioObjects* (*)();
inline constexpr const char* makeSymbol = "tallowmere_audio_objects";
inline constexpr const char* fileName = "libtallowmere-audio.so";

} // namespace platform::audio::module

extern "C" platform::audio::AudioObjects* tallowmere_audio_objects();
