/*
 * Defines the category under which the socket server logs its messages.
 */
#include "platform/ipc/IpcLog.h"

namespace platform::ipc {

Q_LOGGING_CATEGORY(lcIpc, "vesk.platform.ipc")

} // namespace platform::ipc
