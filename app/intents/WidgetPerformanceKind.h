/*
 * Pairs each performance kind with a raw name and a label, and labels the type. A new kind needs
 * an entry in both arrays, as their sizes are deduced and would not reveal a gap.
 */
#pragma once

#include <array>
#include <utility>

namespace vesk {

// Which performance widget a refresh button belongs to.
enum class WidgetPerformanceKind { cpu, gpu };

constexpr auto vesk_raw_names(WidgetPerformanceKind)
{
    return std::array{
        std::pair{WidgetPerformanceKind::cpu, "cpu"},
        std::pair{WidgetPerformanceKind::gpu, "gpu"},
    };
}

constexpr auto vesk_display_names(WidgetPerformanceKind)
{
    return std::array{
        std::pair{WidgetPerformanceKind::cpu, "CPU"},
        std::pair{WidgetPerformanceKind::gpu, "GPU"},
    };
}

constexpr const char* vesk_type_display(WidgetPerformanceKind)
{
    return "Performance reading";
}

} // namespace vesk
