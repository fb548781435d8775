/*
 * Defines the Qt logging category under which focus messages are filtered.
 */
#include "app/focus/FocusLog.h"

Q_LOGGING_CATEGORY(lcFocus, "vesk.focus")
