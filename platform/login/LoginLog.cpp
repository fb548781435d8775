/*
 * Defines the logging category that the login item code writes to.
 */
#include "platform/login/LoginLog.h"

Q_LOGGING_CATEGORY(lcLogin, "vesk.platform.login")
