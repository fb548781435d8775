/*
 * Defines the logging category that notch warnings are written under.
 */
#include "app/notch/NotchLog.h"

Q_LOGGING_CATEGORY(lcNotch, "vesk.notch")
