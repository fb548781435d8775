/*
 * Defines the logging category under which window messages can be filtered.
 */
#include "platform/windows/WindowsLog.h"

Q_LOGGING_CATEGORY(lcWindows, "vesk.platform.windows")
