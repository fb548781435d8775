/*
 * Defines the Qt logging category lcTools, filterable as "vesk.tools".
 */
#include "app/tools/ToolsLog.h"

Q_LOGGING_CATEGORY(lcTools, "vesk.tools")
