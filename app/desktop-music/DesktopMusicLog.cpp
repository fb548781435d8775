/*
 * Defines the logging category under which the desktop player's messages appear.
 */
#include "app/desktop-music/DesktopMusicLog.h"

Q_LOGGING_CATEGORY(lcDesktopMusic, "vesk.desktop-music")
