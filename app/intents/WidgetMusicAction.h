/*
 * Pairs each music action with a raw name and a label for people, and gives the type itself a
 * label. The unnamed parameters carry no information beyond their type, which selects the
 * overload.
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
    // The array takes its size from the pairs listed, so a new action left out here or in the
    // display names still compiles.
    return std::array{
        std::pair{WidgetMusicAction::previous, "previous"},
        std::pair{WidgetMusicAction::toggle, "toggle"},
        std::pair{WidgetMusicAction::next, "next"},
        std::pair{WidgetMusicAction::backTen, "backTen"},
        std::pair{WidgetMusicAction::forwardTen, "forwardTen"},
    };
}

constexpr auto vesk_display_names(WidgetMusicAction)
{
    return std::array{
        std::pair{WidgetMusicAction::previous, "Previous Track"},
        std::pair{WidgetMusicAction::toggle, "Play or Pause"},
        std::pair{WidgetMusicAction::next, "Next Track"},
        std::pair{WidgetMusicAction::backTen, "Back 10 Seconds"},
        std::pair{WidgetMusicAction::forwardTen, "Forward 10 Seconds"},
    };
}

constexpr const char* vesk_type_display(WidgetMusicAction)
{
    return "Music control";
}

} // namespace vesk
