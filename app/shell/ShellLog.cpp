/*
 * Defines the logging category that the snapshot publisher's warnings go to.
 */
#include "app/shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "vesk.shell")
