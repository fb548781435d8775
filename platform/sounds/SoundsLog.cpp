/*
 * Defines the logging category under which event sounds that fail are reported.
 */
#include "platform/sounds/SoundsLog.h"

Q_LOGGING_CATEGORY(lcSounds, "vesk.platform.sounds")
