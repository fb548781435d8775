/*
 * Defines the logging category lcDesign, which filter rules address as vesk.design.
 */
#include "shared/design/DesignLog.h"

Q_LOGGING_CATEGORY(lcDesign, "vesk.design")
