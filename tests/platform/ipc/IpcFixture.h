#pragma once

#include "platform/clock/ManualClock.h"
#include "platform/ipc/Endpoint.h"
#include "platform/ipc/Framing.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/LocalServer.h"

#include "tests/support/TestEnvironment.h"

#include <QLocalSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vesk::test {

inline const QString testGroup = QStringLiteral("TESTGROUP.gr.marovin.vesk");

// The endpoint of a program of the test binary's group under this test's runtime folder.
inline platform::ipc::Endpoint testEndpoint(const QString& bundleID = QStringLiteral("gr.marovin.vesk.tests"))
{
    return platform::ipc::Endpoint{TestEnvironment::current().runtimeDir(), testGroup, bundleID};
}

// Waits, with the event loop running, for an asynchronous delivery.
inline std::optional<platform::ipc::Delivery> deliver(const platform::ipc::LocalClient& client, const QByteArray& body)
{
    std::optional<platform::ipc::Delivery> result;
    QObject context;
    client.sendBodyAsync(body, &context, [&](platform::ipc::Delivery delivery) { result = std::move(delivery); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
    return result;
}

// A peer that writes raw bytes and records what came back before the server closed.
struct RawPeer {
    QLocalSocket socket;
    QByteArray received;

    explicit RawPeer(const platform::ipc::Endpoint& endpoint)
    {
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToServer(endpoint.socketPath());
    }
    bool connected() const { return socket.state() == QLocalSocket::ConnectedState; }
    void write(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000);
    }
};

// A server of the test endpoint that answers reopen with ok, counting what it handled and refused.
struct ReopenServer {
    platform::clock::ManualClock clock;
    platform::ipc::LocalServer server;
    int handled = 0;
    std::vector<platform::ipc::LocalServer::Refusal> refusals;

    explicit ReopenServer(
        platform::ipc::LocalServer::Options options = {}, const platform::ipc::Endpoint& endpoint = testEndpoint())
        : server(endpoint, clock, options)
    {
        server.handle<platform::ipc::ReopenRequest>([this](const platform::ipc::ReopenRequest&) {
            ++handled;
            return platform::ipc::Reply::success();
        });
        QObject::connect(&server, &platform::ipc::LocalServer::refused,
            [this](platform::ipc::LocalServer::Refusal why) { refusals.push_back(why); });
    }
};

} // namespace vesk::test
