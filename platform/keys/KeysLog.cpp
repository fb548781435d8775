/*
 * Defines the logging category that the key grab code writes to.
 */
#include "platform/keys/KeysLog.h"

Q_LOGGING_CATEGORY(lcKeys, "vesk.platform.keys")
