/*
 * Defines the logging category under which power messages can be filtered.
 */
#include "platform/power/PowerLog.h"

Q_LOGGING_CATEGORY(lcPower, "vesk.platform.power")
