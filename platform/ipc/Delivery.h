#pragma once

#include "platform/ipc/Messages.h"

namespace platform::ipc {

// What became of one request.
struct Delivery {
    enum class Status {
        answered, // `reply` is the program's answer
        noServer, // nothing listens at the endpoint (no socket, or one left by a program that is gone)
        failed,   // a connection was made or could not be tried; `reply` says why there is no answer
    };
    Status status = Status::failed;
    Reply reply;

    bool operator==(const Delivery&) const = default;
};

} // namespace platform::ipc
