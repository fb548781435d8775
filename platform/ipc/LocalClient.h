#pragma once

#include "platform/clock/Clock.h"
#include "platform/ipc/Endpoint.h"
#include "platform/ipc/Framing.h"
#include "platform/ipc/RequestChannel.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>

#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace platform::ipc {

// Sends one request to a program's socket and waits for its reply. The program must run as the
// same user (its side of the socket is checked too). Failures come back as a Delivery whose reply
// carries the text, never as an exception.
class LocalClient final : public RequestChannel {
public:
    struct Options {
        double connectTimeout = 1.0;
        double replyTimeout = 30.0; // an intent may scan a folder before it answers
        qsizetype maxMessageSize = platform::ipc::maxMessageSize;
        uid_t user = ::geteuid();
    };

    LocalClient(Endpoint endpoint, clock::Clock& clock, Options options);
    LocalClient(Endpoint endpoint, clock::Clock& clock);

    Delivery sendBody(const QByteArray& body) const override;
    // As sendBody, giving up connecting at `connectDeadline` when that comes before the time-out.
    Delivery sendBody(const QByteArray& body, QDeadlineTimer connectDeadline) const;
    void sendBodyAsync(const QByteArray& body, QObject* context, std::function<void(Delivery)> done) const override;

    const Endpoint& endpoint() const { return m_endpoint; }
    clock::Clock& clock() const { return m_clock; }

private:
    class Pending;

    Endpoint m_endpoint;
    clock::Clock& m_clock;
    Options m_options;
};

} // namespace platform::ipc
