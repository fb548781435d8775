#pragma once

namespace platform::ipc {
class LocalServer;
}

namespace vesk {

class VeskLifecycle;

// What the main program answers on its socket: a deep link to open and a second start of the
// program (reopen). The socket itself refuses other users and other messages.
void answerRequests(platform::ipc::LocalServer& server, VeskLifecycle& lifecycle);

} // namespace vesk
