#pragma once

#include <QString>

namespace platform::bundle::InstallTree {

// The programs find each other from their own folder, never from the working directory or PATH:
// bin/tallowmere, lib/tallowmere/{tallowmere-live-music, tallowmere-widget-host, widgets/}.
QString root();
QString mainProgram();
QString liveMusicHelper();
QString widgetHost();
QString widgetPlugin();
// The program's icon as the desktop entry names it, in the tree's hicolor theme.
QString programIcon();

// The same paths under a given root.
QString rootFor(const QString& applicationDir);

} // namespace platform::bundle::InstallTree
