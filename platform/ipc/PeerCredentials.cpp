/*
 * Asks the kernel which user is at the other end of a socket and turns each failure into an absent
 * id, which peerIsUser counts as no match.
 */
#include "platform/ipc/PeerCredentials.h"

#include <sys/socket.h>

namespace platform::ipc {

std::optional<uid_t> peerUser(qintptr descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
    ucred credentials{};
    // The call overwrites length; a short result could leave uid at its initial 0, which is root.
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    // A socket without a peer reports the invalid id.
    if (credentials.uid == static_cast<uid_t>(-1))
        return std::nullopt;
    return credentials.uid;
}

bool peerIsUser(qintptr descriptor, uid_t user)
{
    const auto peer = peerUser(descriptor);
    return peer && *peer == user;
}

} // namespace platform::ipc
