/*
 * Defines the lcSettings logging category, whose messages carry the name vesk.settings.
 */
#include "app/settings/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "vesk.settings")
