#pragma once

// FFTW lives in a module of its own, loaded when the first spectrum is planned, so that a start
// without the spectrum maps none of it. Both sides are built together from this header; nothing
// else calls the module.

#include <cstddef>

namespace vesk::spectrum {

using Complex = float[2];

// The real-to-complex transform the spectrum needs; plans are estimated, never measured.
struct Functions {
    float* (*allocReal)(std::size_t count);
    Complex* (*allocComplex)(std::size_t count);
    void* (*planRealToComplex)(int size, float* input, Complex* output);
    void (*execute)(void* plan);
    void (*destroyPlan)(void* plan);
    void (*free)(void* buffer);
};

using TableFunction = const Functions* (*)();
inline constexpr const char* tableSymbol = "tallowmere_spectrum";
inline constexpr const char* moduleName = "libtallowmere-spectrum.so";

} // namespace vesk::spectrum

extern "C" const vesk::spectrum::Functions* tallowmere_spectrum();
