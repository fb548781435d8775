#pragma once

#include <QIcon>
#include <QString>

namespace vesk {

// One tile of the bar's apps module: a pinned application or one that runs with a taskbar window.
struct DesktopBarApp {
    QString id;   // the desktop-file id
    QString name; // the running application's name, else the pin's, else the id
    QIcon icon;
    bool isRunning = false;
    bool isPinned = false;
    bool isFrontmost = false;

    // Icons compare by their cache key: the same icon object counts as equal.
    bool operator==(const DesktopBarApp& other) const
    {
        return id == other.id && name == other.name && icon.cacheKey() == other.icon.cacheKey()
            && isRunning == other.isRunning && isPinned == other.isPinned && isFrontmost == other.isFrontmost;
    }
};

} // namespace vesk
