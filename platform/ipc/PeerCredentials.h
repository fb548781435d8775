#pragma once

#include <QtGlobal>

#include <optional>
#include <sys/types.h>

namespace platform::ipc {

// The user id of the process at the other end of a connected local socket, taken with SO_PEERCRED
// (Qt 6.4's local sockets do not expose it). Absent when the descriptor is not such a socket.
std::optional<uid_t> peerUser(qintptr descriptor);

// True only when the peer is known and runs as `user`.
bool peerIsUser(qintptr descriptor, uid_t user);

} // namespace platform::ipc
