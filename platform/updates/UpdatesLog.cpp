/*
 * Defines the logging category that the updater's messages go through.
 */
#include "platform/updates/UpdatesLog.h"

Q_LOGGING_CATEGORY(lcUpdates, "vesk.platform.updates")
