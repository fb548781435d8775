#pragma once

#include <cstdint>
#include <optional>

namespace vesk {

// One sample of the host's cumulative processor tick counters; they wrap at 2^32.
struct CPUTicks {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;

    // The busy share of the ticks since `earlier`, 0 to 1; absent when no tick passed.
    std::optional<double> usage(const CPUTicks& earlier) const;

    bool operator==(const CPUTicks&) const = default;
};

} // namespace vesk
