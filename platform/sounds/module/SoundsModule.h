#pragma once

// The desktop's event sounds as a module of their own: libcanberra and the codecs it brings load on
// the first sound, not at start-up. Both sides are built together from this header; nothing else
// calls the module.

#include "platform/sounds/Sounds.h"

namespace platform::sounds::module {

// Event sounds for the program named `application` on the sound server.
using MakeFunction = Sounds* (*)(const QString& application);
inline constexpr const char* makeSymbol = "tallowmere_sounds";
inline constexpr const char* fileName = "libtallowmere-sounds.so";

} // namespace platform::sounds::module

extern "C" platform::sounds::Sounds* tallowmere_sounds(const QString& application);
