/*
 * Defines the Qt logging category whose messages are switched by name.
 */
#include "platform/defaults/DefaultsLog.h"

Q_LOGGING_CATEGORY(lcDefaults, "vesk.platform.defaults")
