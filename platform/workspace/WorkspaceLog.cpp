/*
 * Defines the logging category that filter rules address as "vesk.platform.workspace".
 */
#include "platform/workspace/WorkspaceLog.h"

Q_LOGGING_CATEGORY(lcWorkspace, "vesk.platform.workspace")
