#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace vesk {

// Turns the mono sample stream of the tapped player into 17 smoothed band levels, 0 to 1, band 0
// lowest. Not thread-safe: one tap feeds it from its audio thread. FFTW's planner is not safe to
// enter from two threads, so analyses are made and dropped only on the tap's control worker.
class SpectrumAnalysis final {
public:
    static constexpr int windowSize = 1024;
    static constexpr int bandCount = 17;
    using Levels = std::array<float, bandCount>;

    // Absent when the transform cannot be planned or its module (the program's own unless named)
    // does not load.
    static std::unique_ptr<SpectrumAnalysis> make(const char* moduleName = nullptr);
    ~SpectrumAnalysis();
    SpectrumAnalysis(const SpectrumAnalysis&) = delete;
    SpectrumAnalysis& operator=(const SpectrumAnalysis&) = delete;

    // Stores one sample, NaN and infinities as 0, the rest clamped to -1...1.
    void append(float sample)
    {
        m_samples[m_cursor] = clean(sample);
        m_cursor = (m_cursor + 1) % windowSize;
    }
    // Stores every `stride`-th of the `count` floats at `samples` (1 when `stride` is 0), as that
    // many single appends would. Only the latest windowSize of them are copied: the ring would
    // overwrite the others anyway.
    void append(const float* samples, std::size_t count, std::size_t stride);
    // Computes, stores and returns the smoothed levels; below 8000 Hz (or not finite) 17 zeros,
    // leaving the smoothing as it was.
    Levels levels(double sampleRate);

    // The window's value at n: sqrt(2/3)·(1 − cos(2πn/1024)), mean square 1.
    static float window(int n);

private:
    SpectrumAnalysis() = default;
    // A comparison with NaN is false, so NaN and infinities become 0; no branch on the sample.
    static float clean(float sample)
    {
        const float clamped = std::min(std::max(sample, -1.0f), 1.0f);
        return std::fabs(sample) <= std::numeric_limits<float>::max() ? clamped : 0.0f;
    }

    struct Plan;
    // Each band's bins, first and end, for the rate they were worked out for.
    struct Bands {
        double sampleRate = 0;
        std::array<long, bandCount> first{};
        std::array<long, bandCount> end{};
    };
    void planBands(double sampleRate);

    std::unique_ptr<Plan> m_plan;
    Bands m_bands;
    std::array<float, windowSize> m_samples{};
    std::array<float, windowSize> m_window{};
    Levels m_smoothed{};
    int m_cursor = 0;
};

} // namespace vesk
