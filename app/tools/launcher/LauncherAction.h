/*
 * Defines the launcher's built-in actions with two hand-written tables beside them, one of names
 * and one for iterating. Nothing ties the tables to the enum, so a new action must be added to
 * both.
 */
#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The launcher's built-in actions, in the order results list them.
enum class LauncherAction { playPause, nextTrack, mute, focus, pocket, color, awake, displayOff, trash };

// The parameter is unnamed because only its type matters: it picks this overload.
constexpr auto vesk_raw_names(LauncherAction)
{
    return std::array{
        std::pair{LauncherAction::playPause, "playPause"},
        std::pair{LauncherAction::nextTrack, "nextTrack"},
        std::pair{LauncherAction::mute, "mute"},
        std::pair{LauncherAction::focus, "focus"},
        std::pair{LauncherAction::pocket, "pocket"},
        std::pair{LauncherAction::color, "color"},
        std::pair{LauncherAction::awake, "awake"},
        std::pair{LauncherAction::displayOff, "displayOff"},
        std::pair{LauncherAction::trash, "trash"},
    };
}

// An action left out here still compiles but is missing for whoever loops over the list.
inline constexpr std::array allLauncherActions{LauncherAction::playPause, LauncherAction::nextTrack,
    LauncherAction::mute, LauncherAction::focus, LauncherAction::pocket, LauncherAction::color, LauncherAction::awake,
    LauncherAction::displayOff, LauncherAction::trash};

// The symbol of the action's row.
QString icon(LauncherAction action);

} // namespace vesk
