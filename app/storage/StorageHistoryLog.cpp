/*
 * Defines the lcStorageHistory logging category, whose messages appear under "vesk.storage".
 */
#include "app/storage/StorageHistoryLog.h"

Q_LOGGING_CATEGORY(lcStorageHistory, "vesk.storage")
