/*
 * Defines the logging category under which messages about screens can be filtered.
 */
#include "platform/screens/ScreensLog.h"

Q_LOGGING_CATEGORY(lcScreens, "vesk.platform.screens")
