/*
 * Puts single-precision FFTW behind a table of plain function pointers that the one exported
 * function hands out, so its user allocates buffers, plans, executes, destroys and frees through
 * that table.
 */
#include "app/music/spectrum/SpectrumModule.h"

#include <fftw3.h>

namespace {

using vesk::spectrum::Complex;

float* allocReal(std::size_t count)
{
    return fftwf_alloc_real(count);
}

Complex* allocComplex(std::size_t count)
{
    return fftwf_alloc_complex(count);
}

void* planRealToComplex(int size, float* input, Complex* output)
{
    // A size of n fills n/2 + 1 complex values, so 1024 reals need 513.
    return fftwf_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE);
}

void execute(void* plan)
{
    fftwf_execute(static_cast<fftwf_plan>(plan));
}

void destroyPlan(void* plan)
{
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
}

void release(void* buffer)
{
    fftwf_free(buffer);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const vesk::spectrum::Functions* tallowmere_spectrum()
{
    static const vesk::spectrum::Functions functions{
        &allocReal, &allocComplex, &planRealToComplex, &execute, &destroyPlan, &release};
    return &functions;
}
