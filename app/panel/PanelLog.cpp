/*
 * Defines the lcPanel logging category, whose messages can be filtered as vesk.panel.
 */
#include "app/panel/PanelLog.h"

Q_LOGGING_CATEGORY(lcPanel, "vesk.panel")
