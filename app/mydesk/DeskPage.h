#pragma once

#include <array>
#include <utility>

namespace vesk {

// The pages of the dashboard's desk area.
enum class DeskPage { desk, library, layouts };

constexpr auto vesk_raw_names(DeskPage)
{
    return std::array{
        std::pair{DeskPage::desk, "desk"},
        std::pair{DeskPage::library, "library"},
        std::pair{DeskPage::layouts, "layouts"},
    };
}

} // namespace vesk
