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

// Opens a module of lib/tallowmere/ and keeps it for the run; outside the tree (the test and benchmark
// programs) the run path names the module's folder. Null, with the loader's reason for each of the two
// places in `error`, when it does not load.
void* openModule(const char* fileName, QString* error);
// The function `symbol` of that module; null, with why in `error` (the loader's reasons, or the
// missing name), when the module does not load or lacks it.
void* moduleSymbol(const char* fileName, const char* symbol, QString* error);

// The same paths under a given root.
QString rootFor(const QString& applicationDir);

} // namespace platform::bundle::InstallTree
