/*
 * Maps each built-in launcher action to the name of its symbol through a plain switch that keeps
 * no state.
 */
#include "app/tools/launcher/LauncherAction.h"

namespace vesk {

QString icon(LauncherAction action)
{
    switch (action) {
    case LauncherAction::playPause:
        return QStringLiteral("playpause.fill");
    case LauncherAction::nextTrack:
        return QStringLiteral("forward.fill");
    case LauncherAction::mute:
        return QStringLiteral("speaker.slash.fill");
    case LauncherAction::focus:
        return QStringLiteral("timer");
    case LauncherAction::pocket:
        return QStringLiteral("tray");
    case LauncherAction::color:
        return QStringLiteral("eyedropper");
    case LauncherAction::awake:
        return QStringLiteral("cup.and.saucer.fill");
    case LauncherAction::displayOff:
        return QStringLiteral("display");
    case LauncherAction::trash:
        return QStringLiteral("trash");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new action lacks a case.
    return {};
}

} // namespace vesk
