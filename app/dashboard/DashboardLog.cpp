/*
 * Defines the logging category that the dashboard's messages go through.
 */
#include "app/dashboard/DashboardLog.h"

Q_LOGGING_CATEGORY(lcDashboard, "vesk.dashboard")
