#include "tests/platform/ipc/IpcFixture.h"

#include "platform/bundle/InstallTree.h"
#include "platform/ipc/LocalServer.h"
#include "platform/ipc/MainProgramClient.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>

using namespace platform::ipc;
using vesk::test::testEndpoint;

namespace {

const QString fakeMain = QStringLiteral("fake.main");

// A stand-in for the install tree's main program: a script that notes how it was started, then runs `then`.
QString writeProgram(const QString& then)
{
    const QString home = vesk::test::TestEnvironment::current().home();
    const QString path = home + QStringLiteral("/tallowmere");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(
        QStringLiteral("#!/bin/sh\necho \"$@\" > '%1/arguments'\necho $$ > '%1/pid'\n%2\n").arg(home, then).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QByteArray noted(const char* name)
{
    QFile file(vesk::test::TestEnvironment::current().home() + u'/' + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Stops a program started detached (not our child) and waits until its socket is gone.
void stop(const Endpoint& endpoint)
{
    const qint64 pid = noted("pid").toLongLong();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(endpoint.socketPath()); }, 10000));
}

} // namespace

TEST(MainProgramClient, AsksARunningProgramWithoutStartingAnother)
{
    platform::clock::ManualClock clock;
    LocalServer server(testEndpoint(fakeMain), clock);
    server.handle<OpenRequest>([](const OpenRequest& request) { return Reply::failure(request.link); });
    ASSERT_EQ(server.listen(), LocalServer::Start::listening);

    const MainProgramClient main(
        LocalClient(testEndpoint(fakeMain), clock), {.program = writeProgram(QStringLiteral("exit 0"))});
    std::optional<Delivery> result;
    QObject context;
    main.sendAsync(OpenRequest{QStringLiteral("telvar-vesk://open/storage")}, &context,
        [&](Delivery delivery) { result = delivery; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(
        *result, (Delivery{Delivery::Status::answered, Reply::failure(QStringLiteral("telvar-vesk://open/storage"))}));
    EXPECT_EQ(noted("pid"), QByteArray()) << "nothing was started";
}

TEST(MainProgramClient, StartsTheProgramWithoutDashboardAndRetries)
{
    const QString program =
        writeProgram(QStringLiteral("exec '%1' serve %2 \"$@\"").arg(QStringLiteral(VESK_IPC_PEER), fakeMain));
    platform::clock::ManualClock clock;
    // A roomy window: the stand-in must come up even on a loaded machine; the 2 seconds are tested below.
    const MainProgramClient main(LocalClient(testEndpoint(fakeMain), clock), {.program = program, .launchWindow = 20});
    EXPECT_EQ(main.send(ReopenRequest{}), (Delivery{Delivery::Status::answered, Reply::success()}))
        << "the stand-in answers ok only when started with the marker";
    EXPECT_EQ(noted("arguments"), QByteArray("--without-dashboard"));

    // The program that was started is a live instance to any later one.
    LocalServer later(testEndpoint(fakeMain), clock);
    EXPECT_EQ(later.listen(), LocalServer::Start::anotherInstance);
    stop(testEndpoint(fakeMain));
}

TEST(MainProgramClient, StartsTheProgramAlsoWhenAskedAsynchronously)
{
    const QString program =
        writeProgram(QStringLiteral("exec '%1' serve %2 \"$@\"").arg(QStringLiteral(VESK_IPC_PEER), fakeMain));
    platform::clock::ManualClock clock;
    const MainProgramClient main(
        LocalClient(testEndpoint(fakeMain), clock), {.program = program, .launchWindow = 1000});
    std::optional<Delivery> result;
    QObject context;
    main.sendAsync(ReopenRequest{}, &context, [&](Delivery delivery) { result = delivery; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(0.05);
            return result.has_value();
        },
        20000));
    EXPECT_EQ(*result, (Delivery{Delivery::Status::answered, Reply::success()}));
    stop(testEndpoint(fakeMain));
}

TEST(MainProgramClient, GivesUpTwoSecondsAfterStartingAProgramThatNeverAnswers)
{
    platform::clock::ManualClock clock;
    const MainProgramClient main(
        LocalClient(testEndpoint(fakeMain), clock), {.program = writeProgram(QStringLiteral("exit 0"))});
    const double start = clock.continuous();
    std::optional<Delivery> result;
    double answeredAt = 0;
    QObject context;
    main.sendAsync(ReopenRequest{}, &context, [&](Delivery delivery) {
        result = delivery;
        answeredAt = clock.continuous();
    });
    for (int step = 0; step < 1000 && !result; ++step) {
        // Each attempt's outcome arrives through the event loop before the clock moves on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0 || result.has_value(); }, 5000));
        clock.advance(0.01);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(*result,
        (Delivery{Delivery::Status::failed,
            Reply::failure(QStringLiteral("The main program was started but did not answer within 2 seconds."))}));
    EXPECT_NEAR(answeredAt - start, 2.0, 0.015);
    EXPECT_EQ(noted("arguments"), QByteArray("--without-dashboard"));

    // The blocking form measures its window in real time.
    const MainProgramClient brief(LocalClient(testEndpoint(fakeMain), clock),
        {.program = writeProgram(QStringLiteral("exit 0")), .launchWindow = 0.1});
    EXPECT_EQ(brief.send(ReopenRequest{}).reply.error,
        QStringLiteral("The main program was started but did not answer within 0.1 seconds."));
}

TEST(MainProgramClient, SaysWhenTheProgramCannotBeStarted)
{
    platform::clock::ManualClock clock;
    const QString missing = vesk::test::TestEnvironment::current().home() + QStringLiteral("/bin/tallowmere");
    const MainProgramClient main(LocalClient(testEndpoint(fakeMain), clock), {.program = missing});
    const Delivery expected{Delivery::Status::failed,
        Reply::failure(QStringLiteral("The main program could not be started from %1.").arg(missing))};
    EXPECT_EQ(main.send(ReopenRequest{}), expected);

    std::optional<Delivery> result;
    QObject context;
    main.sendAsync(ReopenRequest{}, &context, [&](Delivery delivery) { result = delivery; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, expected);

    const MainProgramClient installed(clock);
    EXPECT_EQ(installed.program(), platform::bundle::InstallTree::mainProgram());
    EXPECT_EQ(installed.client().endpoint(), Endpoint::mainProgram());
}
