#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk::bench {

// The middle of the samples (the mean of the two middles for an even count); NaN for none, so an
// empty run shows as such among the counters instead of as a figure.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace vesk::bench
