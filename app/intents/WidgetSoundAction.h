/*
 * Names the sound actions, raw and for display, and gives the volume change that belongs to each.
 * A new action needs an entry in both name arrays and a case in volumeStep.
 */
#pragma once

#include <array>
#include <optional>
#include <utility>

namespace vesk {

// The sound buttons of the widgets.
enum class WidgetSoundAction { lower, mute, raise };

constexpr auto vesk_raw_names(WidgetSoundAction)
{
    return std::array{
        std::pair{WidgetSoundAction::lower, "lower"},
        std::pair{WidgetSoundAction::mute, "mute"},
        std::pair{WidgetSoundAction::raise, "raise"},
    };
}

constexpr auto vesk_display_names(WidgetSoundAction)
{
    return std::array{
        std::pair{WidgetSoundAction::lower, "Lower Volume"},
        std::pair{WidgetSoundAction::mute, "Toggle Mute"},
        std::pair{WidgetSoundAction::raise, "Raise Volume"},
    };
}

constexpr const char* vesk_type_display(WidgetSoundAction)
{
    return "Sound control";
}

// The change of volume of one press; none for mute.
constexpr std::optional<double> volumeStep(WidgetSoundAction action)
{
    switch (action) {
    case WidgetSoundAction::lower:
        // The decimal point matters, as -1 / 16 in integers is 0. The step is -0.0625, so sixteen
        // presses add up to a change of exactly -1.
        return -1.0 / 16;
    case WidgetSoundAction::raise:
        return 1.0 / 16;
    case WidgetSoundAction::mute:
        break;
    }
    return std::nullopt;
}

} // namespace vesk
