/*
 * Defines the Qt logging category the host's warnings go to.
 */
#include "platform/widgets/host/HostLog.h"

Q_LOGGING_CATEGORY(hostLog, "vesk.platform.widgets")
