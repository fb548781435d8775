#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace vesk::test {

// `count` samples of a sine of `amplitude` at `hertz`, sampled at `rate`, starting at sample `from`.
inline std::vector<float> tone(double hertz, double rate, double amplitude, int count, long from = 0)
{
    std::vector<float> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hertz * double(from + i) / rate));
    return samples;
}

// The frequency at the centre of a bin of the 1024-point transform.
inline double binHertz(int bin, double rate)
{
    return bin * rate / 1024;
}

} // namespace vesk::test
