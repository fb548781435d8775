#pragma once

#include "platform/ipc/Delivery.h"

#include <QByteArray>

#include <functional>

class QObject;

namespace platform::ipc {

// A way to deliver requests to one program: straight to its socket (LocalClient) or starting the
// program first when nothing listens (MainProgramClient). Callers that only send take this.
class RequestChannel {
public:
    virtual ~RequestChannel() = default;

    // Blocks the calling thread (any thread) until the reply or a time-out, measured in real time.
    template <typename M>
    Delivery send(const M& request) const
    {
        return sendBody(vesk::encode(request));
    }

    // Returns at once; `done` runs later on the main thread, unless `context` is gone by then. The
    // time-outs run on the channel's clock.
    template <typename M>
    void sendAsync(const M& request, QObject* context, std::function<void(Delivery)> done) const
    {
        sendBodyAsync(vesk::encode(request), context, std::move(done));
    }

    virtual Delivery sendBody(const QByteArray& body) const = 0;
    virtual void sendBodyAsync(const QByteArray& body, QObject* context, std::function<void(Delivery)> done) const = 0;
};

} // namespace platform::ipc
