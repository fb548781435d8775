#pragma once

#include <array>
#include <utility>

namespace vesk {

// The sheets shown over the dashboard.
enum class DashboardSheet { discover, sessions, bar, layouts, setup, welcome };

// Whether the dashboard can show the sheet yet: Discover, the desk sessions', the Desktop Bar's, the
// layouts, the starter desks and the welcome are built. An item that asks for another stays
// disabled until its sheet is.
constexpr bool isAvailable(DashboardSheet sheet)
{
    return sheet == DashboardSheet::discover || sheet == DashboardSheet::sessions || sheet == DashboardSheet::bar
        || sheet == DashboardSheet::layouts || sheet == DashboardSheet::setup || sheet == DashboardSheet::welcome;
}

constexpr auto vesk_raw_names(DashboardSheet)
{
    return std::array{
        std::pair{DashboardSheet::discover, "discover"},
        std::pair{DashboardSheet::sessions, "sessions"},
        std::pair{DashboardSheet::bar, "bar"},
        std::pair{DashboardSheet::layouts, "layouts"},
        std::pair{DashboardSheet::setup, "setup"},
        std::pair{DashboardSheet::welcome, "welcome"},
    };
}

} // namespace vesk
