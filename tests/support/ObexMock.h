#pragma once

// obexd's client side as a bare dbusmock object on a private session bus: `CreateSession` makes a
// session whose `SendFile` queues a transfer; the test moves each transfer's status itself.
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include <vector>

namespace vesk::test {

class ObexMock {
public:
    struct Call {
        QString method;
        QVariantList arguments;
    };

    ObexMock();
    ~ObexMock();

    // Starts the bus and the mock. `createSession` is the Python body of CreateSession; empty for
    // one that makes "/org/bluez/obex/client/sessionN".
    bool start(const QString& createSession = {});
    QString error() const { return m_error; }
    // This process's own connection to the mock's bus.
    QDBusConnection connection() const;

    // What the object at `path` was called with, in order.
    std::vector<Call> calls(const QString& path) const;
    // Moves a transfer to "active", "complete" or "error", telling it as obexd does.
    bool setStatus(const QString& transfer, const QString& status);

private:
    bool mock(
        const QString& path, const QString& method, const QVariantList& arguments, QVariantList* reply = nullptr) const;

    PrivateBus m_bus{PrivateBus::Kind::session};
    QString m_name;
    mutable QString m_error;
};

} // namespace vesk::test
