/*
 * Defines the lcMusic logging category, whose name vesk.music is what logging filter rules match.
 */
#include "app/music/MusicLog.h"

Q_LOGGING_CATEGORY(lcMusic, "vesk.music")
