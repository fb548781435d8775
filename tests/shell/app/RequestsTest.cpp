/*
 * Sends messages to the shell over a real local socket and checks what the shell does with them.
 * The fixture ties a server to the lifecycle and points a client at the same endpoint. Each test
 * launches the shell, sends one or more bodies and looks at the delivery, the recorded refusals
 * and the resulting window or module.
 */
#include "tests/shell/app/ShellFixture.h"

#include "app/shell/VeskRequests.h"
#include "platform/ipc/Framing.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/LocalServer.h"

#include <QLocalSocket>
#include <QTest>

namespace vesk::test {
namespace {

using platform::ipc::Delivery;

class Requests : public ShellFixture {
protected:
    Requests()
    {
        answerRequests(server, *lifecycle);
        // Connected before listening starts, so no refusal can go unrecorded.
        QObject::connect(&server, &platform::ipc::LocalServer::refused,
            [this](platform::ipc::LocalServer::Refusal why) { refusals.push_back(why); });
        EXPECT_EQ(server.listen(), platform::ipc::LocalServer::Start::listening) << server.errorString().toStdString();
    }

    // Sends a body as another program would and waits, with the event loop running, for the answer.
    std::optional<Delivery> send(const QByteArray& body)
    {
        // Stays empty when nothing arrives within five seconds. Server and client share this
        // thread, so the wait has to keep the event loop running or the server could never answer.
        std::optional<Delivery> result;
        QObject context;
        client.sendBodyAsync(body, &context, [&](Delivery delivery) { result = std::move(delivery); });
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
        settle();
        return result;
    }

    static bool answeredOk(const std::optional<Delivery>& delivery)
    {
        return delivery && delivery->status == Delivery::Status::answered && delivery->reply.ok();
    }

    // Lies in the test's own runtime folder, and comes before the server and the client because
    // both are built from it.
    platform::ipc::Endpoint endpoint{TestEnvironment::current().runtimeDir(),
        QStringLiteral("TESTGROUP.gr.marovin.vesk"), QStringLiteral("gr.marovin.vesk")};
    platform::ipc::LocalServer server{endpoint, clock};
    platform::ipc::LocalClient client{endpoint, clock};
    std::vector<platform::ipc::LocalServer::Refusal> refusals;
};

TEST_F(Requests, ALinkFromAnotherProgramOpensItsModule)
{
    launch(true);
    EXPECT_TRUE(answeredOk(send(encode(platform::ipc::OpenRequest{QStringLiteral("telvar-vesk://open/storage")}))));
    EXPECT_TRUE(dashboardShown());
    EXPECT_EQ(model->module(), Module::storage);

    // A link that names no module is answered and changes nothing.
    EXPECT_TRUE(answeredOk(send(encode(platform::ipc::OpenRequest{QStringLiteral("telvar-vesk://open/nothing")}))));
    EXPECT_EQ(model->module(), Module::storage);
}

TEST_F(Requests, ASecondStartReopens)
{
    launch(true);
    EXPECT_TRUE(answeredOk(send(encode(platform::ipc::ReopenRequest{}))));
    EXPECT_TRUE(lifecycle->automaticDashboardPending());
    // The reopened dashboard is only scheduled at first, so the simulated clock is moved on by
    // exactly its delay.
    advance(VeskLifecycle::automaticDashboardDelay);
    EXPECT_TRUE(dashboardShown());
}

TEST_F(Requests, OtherMessagesAreRefused)
{
    launch(true);
    // In turn: another kind, an open without a link, a link that is a number, and text that is not
    // JSON. Each must add one refusal and open no window.
    for (const auto& body : {QByteArray(R"({"kind":"reload","kinds":[]})"), QByteArray(R"({"kind":"open"})"),
             QByteArray(R"({"kind":"open","link":7})"), QByteArray("not json")}) {
        SCOPED_TRACE(body.toStdString());
        const auto delivery = send(body);
        ASSERT_TRUE(delivery);
        EXPECT_NE(delivery->status, Delivery::Status::answered);
    }
    EXPECT_EQ(refusals.size(), 4u);
    EXPECT_EQ(window(), nullptr);
}

} // namespace
} // namespace vesk::test
