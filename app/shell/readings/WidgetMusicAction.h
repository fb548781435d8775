/*
 * Defines the widgets' music actions and pairs each with its text name; a value added to the enum
 * needs its own pair in the array, which does not follow by itself.
 */
#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The music buttons of the widgets.
enum class WidgetMusicAction { previous, toggle, next, backTen, forwardTen };

constexpr auto vesk_raw_names(WidgetMusicAction)
{
    return std::array{
        std::pair{WidgetMusicAction::previous, "previous"},
        std::pair{WidgetMusicAction::toggle, "toggle"},
        std::pair{WidgetMusicAction::next, "next"},
        std::pair{WidgetMusicAction::backTen, "backTen"},
        std::pair{WidgetMusicAction::forwardTen, "forwardTen"},
    };
}

} // namespace vesk
