/*
 * Defines the logging category that the network code writes its warnings to.
 */
#include "platform/network/NetworkLog.h"

Q_LOGGING_CATEGORY(lcNetwork, "vesk.platform.network")
