#include "app/shell/readings/CPUTicks.h"

namespace vesk {

std::optional<double> CPUTicks::usage(const CPUTicks& earlier) const
{
    // Unsigned 32-bit subtraction wraps, so a counter that rolled over still gives its difference.
    const std::uint64_t busy = std::uint64_t(std::uint32_t(user - earlier.user))
        + std::uint32_t(system - earlier.system) + std::uint32_t(nice - earlier.nice);
    const std::uint64_t total = busy + std::uint32_t(idle - earlier.idle);
    if (total == 0)
        return std::nullopt;
    return double(busy) / double(total);
}

} // namespace vesk
