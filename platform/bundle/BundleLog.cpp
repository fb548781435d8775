/*
 * Gives bundle messages one logging category to filter them by.
 */
#include "platform/bundle/BundleLog.h"

Q_LOGGING_CATEGORY(lcBundle, "vesk.platform.bundle")
