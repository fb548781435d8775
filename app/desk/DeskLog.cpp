/*
 * Defines the lcDesk logging category, which logging rules address as vesk.desk.
 */
#include "app/desk/DeskLog.h"

Q_LOGGING_CATEGORY(lcDesk, "vesk.desk")
