/*
 * Follows a request from the client's side: how an endpoint becomes a socket path, and how a send
 * ends when nothing listens, the answer is late, the server belongs to another user or the caller
 * has gone. Several outcomes are checked through both the blocking and the asynchronous send,
 * which should report the same delivery. The asynchronous form needs the event loop running and
 * times out by the manual clock, while the blocking form uses real time. Client and server share
 * one process, so a blocking send that needs the server to act must run on another thread.
 */
#include "tests/platform/ipc/IpcFixture.h"

#include "platform/ipc/LocalServer.h"

#include <QThread>

#include <unistd.h>

using namespace platform::ipc;
using vesk::test::testEndpoint;

TEST(Endpoint, NamesTheProgramsSocketsInTheGroupsRuntimeFolder)
{
    const QString runtime = vesk::test::TestEnvironment::current().runtimeDir();
    EXPECT_EQ(Endpoint::own(), testEndpoint());
    EXPECT_EQ(Endpoint::mainProgram().socketPath(),
        runtime + QStringLiteral("/TESTGROUP.gr.marovin.vesk/gr.marovin.vesk.sock"));
    EXPECT_EQ(Endpoint::widgetHost().socketPath(),
        runtime + QStringLiteral("/TESTGROUP.gr.marovin.vesk/gr.marovin.vesk.widget.sock"));
    EXPECT_EQ(Endpoint::mainProgram().problem(), QString());

    // The folder was read into `runtime` beforehand, so the endpoints built further down still
    // have a valid one.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Endpoint::own().problem(), QStringLiteral("XDG_RUNTIME_DIR is not set."));
    qputenv("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(Endpoint::own().problem(), QStringLiteral("XDG_RUNTIME_DIR (run) is not an absolute path."));

    // Each of these is tried as the group and then as the bundle ID. As a path component it would
    // be empty, point at the same or the parent folder, or add a level.
    for (const char* bad : {"", ".", "..", "a/b"}) {
        EXPECT_FALSE((Endpoint{runtime, QString::fromLatin1(bad), QStringLiteral("id")}.problem().isEmpty())) << bad;
        EXPECT_FALSE((Endpoint{runtime, vesk::test::testGroup, QString::fromLatin1(bad)}.problem().isEmpty())) << bad;
    }
    // A Unix socket address holds about 108 bytes of path on Linux. The 100 letters, ".sock" and
    // the group's folder with its slashes make 132 before the runtime folder is counted.
    const Endpoint long_{runtime, vesk::test::testGroup, QString(100, u'x')};
    EXPECT_EQ(long_.problem(), QStringLiteral("The socket path %1 is too long.").arg(long_.socketPath()));
}

TEST(Client, SaysWhenNothingListens)
{
    platform::clock::ManualClock clock;
    const LocalClient client(testEndpoint(), clock);
    const Delivery expected{Delivery::Status::noServer,
        Reply::failure(
            QStringLiteral("Nothing listens for gr.marovin.vesk.tests at %1.").arg(testEndpoint().socketPath()))};
    EXPECT_EQ(client.send(ReopenRequest{}), expected);
    EXPECT_EQ(vesk::test::deliver(client, vesk::encode(ReopenRequest{})), expected);

    // An endpoint with a problem is reported as failed and not as noServer, since no connection
    // can even be tried.
    const LocalClient nowhere(Endpoint{QString(), vesk::test::testGroup, QStringLiteral("gr.marovin.vesk")}, clock);
    EXPECT_EQ(nowhere.send(ReopenRequest{}),
        (Delivery{Delivery::Status::failed, Reply::failure(QStringLiteral("XDG_RUNTIME_DIR is not set."))}));
    EXPECT_EQ(vesk::test::deliver(nowhere, vesk::encode(ReopenRequest{}))->reply.error,
        QStringLiteral("XDG_RUNTIME_DIR is not set."));
}

TEST(Client, GivesUpOnAnAnswerAtItsTimeOut)
{
    platform::clock::ManualClock clock;
    LocalServer server(testEndpoint(), clock);
    int waiting = 0;
    std::vector<LocalServer::Respond> never;
    server.handleLater<IntentRequest>([&](const IntentRequest&, LocalServer::Respond respond) {
        ++waiting;
        // The responder is kept and never called, so the request stays open on the server and only
        // the client's time-out can end it.
        never.push_back(std::move(respond));
    });
    ASSERT_EQ(server.listen(), LocalServer::Start::listening);

    const LocalClient client(testEndpoint(), clock);
    std::optional<Delivery> result;
    QObject context;
    client.sendAsync(
        IntentRequest{QStringLiteral("ScanCacheWidget")}, &context, [&](Delivery delivery) { result = delivery; });
    // The clock is moved only once the server has the request, so the time that runs out is spent
    // waiting for the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting == 1; }, 5000));
    clock.advance(29.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    // 29.9 and 0.1 make the full 30 seconds. The check just before shows that the client does not
    // give up early.
    clock.advance(0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result,
        (Delivery{Delivery::Status::failed,
            Reply::failure(QStringLiteral("gr.marovin.vesk.tests did not answer within 30 seconds."))}));

    // The blocking form measures its time-out in real time.
    const LocalClient impatient(testEndpoint(), clock, LocalClient::Options{.replyTimeout = 0.05});
    std::optional<Delivery> blocking;
    // A blocking send on the main thread would hold up the loop that the server needs to take the
    // request in.
    std::unique_ptr<QThread> thread(
        QThread::create([&] { blocking = impatient.send(IntentRequest{QStringLiteral("ScanCacheWidget")}); }));
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, 5000));
    EXPECT_EQ(blocking->reply.error, QStringLiteral("gr.marovin.vesk.tests did not answer within 0.05 seconds."));
    // The second request did reach the server, so the blocking send failed for want of an answer
    // and not of a connection.
    EXPECT_EQ(waiting, 2);
}

TEST(Client, TalksOnlyToAServerOfItsOwnUser)
{
    vesk::test::ReopenServer served;
    ASSERT_EQ(served.server.listen(), LocalServer::Start::listening);

    // As seen by a client that runs as someone else.
    const LocalClient stranger(testEndpoint(), served.clock, LocalClient::Options{.user = ::geteuid() + 1});
    const Delivery expected{Delivery::Status::failed,
        Reply::failure(QStringLiteral("The program listening for gr.marovin.vesk.tests runs as another user."))};
    EXPECT_EQ(vesk::test::deliver(stranger, vesk::encode(ReopenRequest{})), expected);
    EXPECT_EQ(stranger.send(ReopenRequest{}), expected);
    // Lets the server handle whatever may have arrived, so that a count of 0 means no request
    // came.
    QCoreApplication::processEvents();
    EXPECT_EQ(served.handled, 0) << "nothing was sent";
}

TEST(Client, DropsTheAnswerWhenItsContextIsGone)
{
    vesk::test::ReopenServer served;
    ASSERT_EQ(served.server.listen(), LocalServer::Start::listening);

    const LocalClient client(testEndpoint(), served.clock);
    bool dropped = false;
    std::optional<Delivery> withoutContext;
    auto context = std::make_unique<QObject>();
    client.sendAsync(ReopenRequest{}, context.get(), [&](Delivery) { dropped = true; });
    // Sent after the first request, this one gives the test something to wait for, as the dropped
    // answer leaves no trace of its own.
    client.sendAsync(ReopenRequest{}, nullptr, [&](Delivery delivery) { withoutContext = delivery; });
    // Destroyed before the event loop has run, so the first answer cannot have been delivered yet.
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return withoutContext.has_value(); }, 5000))
        << "a request without a context still completes";
    EXPECT_EQ(withoutContext->reply, Reply::success());
    EXPECT_FALSE(dropped);
}
