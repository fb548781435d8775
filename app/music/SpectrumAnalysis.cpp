/*
 * Keeps the latest 1024 samples in a ring and, on request, turns them into band levels through a
 * transform loaded from a separate module. make() must get the module's functions, both buffers
 * and a plan before an analysis exists, so levels() can use them unchecked. append() only fills
 * the ring; levels() weights it, transforms it, takes the peak bin of each band, maps it to
 * decibels and smooths it against the previous result. How fast the levels move therefore depends
 * on how often levels() is called.
 */
#include "app/music/SpectrumAnalysis.h"

#include "app/music/MusicLog.h"
#include "app/music/spectrum/SpectrumModule.h"
#include "platform/bundle/InstallTree.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace vesk {

namespace {

// The transform's functions from the module of that name; null, said in the log, when it does not load.
const spectrum::Functions* load(const char* moduleName)
{
    QString error;
    const auto table = reinterpret_cast<spectrum::TableFunction>(
        platform::bundle::InstallTree::moduleSymbol(moduleName, spectrum::tableSymbol, &error));
    if (!table) {
        qCWarning(lcMusic) << "The spectrum module is not used:" << error;
        return nullptr;
    }
    return table();
}

// The program's own module, loaded once for the run.
const spectrum::Functions* transform(const char* moduleName)
{
    // Compares addresses, not text: a name held elsewhere is loaded anew on each call, even if it
    // spells the same. For the program's own module a failed load is remembered too, and not tried
    // again.
    if (moduleName != spectrum::moduleName)
        return load(moduleName);
    static std::once_flag once;
    static const spectrum::Functions* functions = nullptr;
    std::call_once(once, [] { functions = load(spectrum::moduleName); });
    return functions;
}

} // namespace

// One real-to-complex plan with its buffers; bins 1 to 511 are those of the complex transform.
struct SpectrumAnalysis::Plan {
    const spectrum::Functions& fft;
    float* input = nullptr;
    spectrum::Complex* output = nullptr;
    void* plan = nullptr;

    ~Plan()
    {
        // The plan refers to both buffers, so it goes before them.
        if (plan)
            fft.destroyPlan(plan);
        fft.free(input);
        fft.free(output);
    }
};

std::unique_ptr<SpectrumAnalysis> SpectrumAnalysis::make(const char* moduleName)
{
    const spectrum::Functions* fft = transform(moduleName ? moduleName : spectrum::moduleName);
    if (!fft)
        return nullptr;
    // Owned from here on, so each early return below frees whatever was already allocated.
    auto plan = std::make_unique<Plan>(Plan{*fft});
    plan->input = fft->allocReal(windowSize);
    plan->output = fft->allocComplex(windowSize / 2 + 1);
    if (!plan->input || !plan->output)
        return nullptr;
    // Estimating plans without touching the buffers, so making one costs no measurement.
    plan->plan = fft->planRealToComplex(windowSize, plan->input, plan->output);
    if (!plan->plan)
        return nullptr;
    std::unique_ptr<SpectrumAnalysis> analysis(new SpectrumAnalysis());
    analysis->m_plan = std::move(plan);
    for (int n = 0; n < windowSize; ++n)
        analysis->m_window[n] = window(n);
    return analysis;
}

// Defined here because unique_ptr needs the complete Plan to delete it.
SpectrumAnalysis::~SpectrumAnalysis() = default;

float SpectrumAnalysis::window(int n)
{
    return float(std::sqrt(2.0 / 3.0) * (1.0 - std::cos(2.0 * std::numbers::pi * n / windowSize)));
}

void SpectrumAnalysis::append(const float* samples, std::size_t count, std::size_t stride)
{
    if (stride == 0)
        stride = 1;
    // Rounds up, as the first sample counts: 5 floats at stride 2 give 3 samples, at 0, 2 and 4.
    const std::size_t taken = (count + stride - 1) / stride;
    const std::size_t skipped = taken > std::size_t(windowSize) ? taken - windowSize : 0;
    // The cursor moves past the skipped samples too, so it ends where single appends would leave
    // it.
    m_cursor = int((std::size_t(m_cursor) + skipped) % windowSize);
    const float* from = samples + skipped * stride;
    // In runs up to the ring's end, so the copy needs no wrap per sample.
    for (std::size_t left = taken - skipped; left > 0;) {
        const std::size_t run = std::min(left, std::size_t(windowSize - m_cursor));
        float* to = m_samples.data() + m_cursor;
        for (std::size_t i = 0; i < run; ++i)
            to[i] = clean(from[i * stride]);
        from += run * stride;
        left -= run;
        m_cursor = int((std::size_t(m_cursor) + run) % windowSize);
    }
}

void SpectrumAnalysis::planBands(double sampleRate)
{
    // Band edges are spaced by equal ratios from 40 Hz to 16 kHz, or to half the rate if that is
    // lower. At 48000 Hz the ratio is 400 and a bin is 46.875 Hz wide: band 0 spans about 40 to 57
    // Hz, giving bins 0 to 2, which becomes first 1, end 2. Band 1 gets the same single bin, so
    // low bands can share one.
    const double ratio = std::min(sampleRate / 2, 16000.0) / 40;
    for (int k = 0; k < bandCount; ++k) {
        const long lowBin = long(std::floor(40 * std::pow(ratio, double(k) / bandCount) * windowSize / sampleRate));
        const long first = std::max(lowBin, 1L);
        const long highBin = long(std::ceil(40 * std::pow(ratio, double(k + 1) / bandCount) * windowSize / sampleRate));
        long end = std::max(highBin, first + 1);
        if (end > windowSize / 2 - 1 && lowBin >= windowSize / 2) {
            end = first; // above the last bin: no range
        } else if (end > windowSize / 2 - 1) {
            end = windowSize / 2;
        }
        m_bands.first[k] = first;
        m_bands.end[k] = end;
    }
    m_bands.sampleRate = sampleRate;
}

SpectrumAnalysis::Levels SpectrumAnalysis::levels(double sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate < 8000)
        return Levels{};
    float* input = m_plan->input;
    // The cursor stands on the oldest sample, so the window is laid over the ring in time order.
    for (int i = 0; i < windowSize; ++i)
        input[i] = m_samples[(m_cursor + i) % windowSize] * m_window[i];
    m_plan->fft.execute(m_plan->plan);
    const spectrum::Complex* output = m_plan->output;

    // The stored rate starts at 0, which no accepted rate equals, so the first call plans the
    // bands.
    if (m_bands.sampleRate != sampleRate)
        planBands(sampleRate);
    constexpr float factors[2] = {0.24f, 0.75f}; // falling or equal, rising
    for (int k = 0; k < bandCount; ++k) {
        // The largest magnitude is the root of the largest square: one root per band.
        double square = 0;
        for (long b = m_bands.first[k]; b < m_bands.end[k]; ++b)
            square = std::max(square, double(output[b][0]) * output[b][0] + double(output[b][1]) * output[b][1]);
        const float peak = float(std::sqrt(square) * 4.0 / windowSize);
        // Maps -66 dB to 0 and 0 dB to 1: a peak of 0.1 is -20 dB, giving 46 / 66, about 0.70. The
        // 0.00001 keeps silence or an empty band out of log10(0).
        float level = float((20 * std::log10(std::max(double(peak), 0.00001)) + 66) / 66);
        level = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
        float& smoothed = m_smoothed[k];
        // From 0 towards 1 the first step reaches 0.75; from 1 towards 0 it falls only to 0.76.
        smoothed += (level - smoothed) * factors[level > smoothed ? 1 : 0];
    }
    return m_smoothed;
}

} // namespace vesk
