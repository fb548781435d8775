/*
 * Defines the logging category that the calendar code's messages go through.
 */
#include "platform/calendar/CalendarLog.h"

Q_LOGGING_CATEGORY(lcCalendar, "vesk.platform.calendar")
