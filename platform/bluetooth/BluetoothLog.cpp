/*
 * Defines the logging category for the Bluetooth code's messages.
 */
#include "platform/bluetooth/BluetoothLog.h"

Q_LOGGING_CATEGORY(lcBluetooth, "vesk.platform.bluetooth")
