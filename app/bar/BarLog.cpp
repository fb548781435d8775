/*
 * Defines the bar's logging category, which logging rules address as vesk.bar.
 */
#include "app/bar/BarLog.h"

Q_LOGGING_CATEGORY(lcBar, "vesk.bar")
