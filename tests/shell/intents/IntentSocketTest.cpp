// The main-program intents across the main program's socket: forwarded by another program,
// performed between the serving program's hooks, refused for another user's peer.
#include "tests/shell/intents/IntentFixture.h"

#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "app/intents/WidgetMusicIntent.h"
#include "app/intents/WidgetSoundIntent.h"
#include "platform/clock/ManualClock.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/LocalServer.h"
#include "platform/ipc/MainProgramClient.h"
#include "tests/platform/ipc/IpcFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

using namespace vesk;
using namespace platform::ipc;
using vesk::test::IntentBench;
using vesk::test::Outcome;
using vesk::test::TestEnvironment;

namespace {

// The program started in the last test gets this name on its command line, so that it listens
// where the client here connects.
const QString mainID = QStringLiteral("intents.main");

Endpoint mainEndpoint()
{
    return vesk::test::testEndpoint(mainID);
}

// The serving program: its music and Empty Trash work note what they are asked and succeed, or
// fail with `failure` when set.
struct MainSide {
    platform::clock::ManualClock clock;
    std::optional<QString> failure;
    // work() runs while `bench` is still being built. Its callbacks merely capture `this` and
    // touch `bench` and `failure` when an intent arrives, so work() itself must not use `bench`.
    // The captured pointer also means a MainSide must stay where it was made.
    IntentBench bench{work()};
    // Declared after the clock and the bench, so it is destroyed before the clock and registry it
    // works with.
    LocalServer server;
    std::vector<LocalServer::Refusal> refusals;

    explicit MainSide(LocalServer::Options options = {}) : server(mainEndpoint(), clock, options)
    {
        // The registry and the refusal handler are attached before listen(), so no early request
        // or refusal is missed. EXPECT is used below because ASSERT returns from its function,
        // which a constructor does not allow.
        bench.registry.serve(server);
        QObject::connect(&server, &LocalServer::refused, [this](LocalServer::Refusal why) { refusals.push_back(why); });
        EXPECT_EQ(server.listen(), LocalServer::Start::listening);
    }

    MainProgramIntentWork work()
    {
        MainProgramIntentWork work;
        work.controlMusic = [this](WidgetMusicAction action, IntentCompletion done) {
            bench.events << QStringLiteral("music ") + rawText(action);
            done(failure ? std::optional(VeskError(*failure)) : std::nullopt);
        };
        work.emptyTrash = [this](IntentCompletion done) {
            bench.events << QStringLiteral("empty trash");
            done(std::nullopt);
        };
        return work;
    }
};

// The program whose buttons ask the main program: the widget extension inside the host.
struct ForwardingSide {
    QObject context;
    IntentBench bench;

    // `context` is declared before `bench` because the forwarding work is given its address. The
    // hooks are off, so "begin" and "end" can only come from the serving side.
    explicit ForwardingSide(const RequestChannel& channel)
        : bench(MainProgramIntentWork::forwarding(channel, &context), false)
    {}
};

// Reads the notes that the started program leaves, one per line. A missing file gives an empty
// list, and the newline at the end adds no entry.
QStringList notedEvents()
{
    QFile file(TestEnvironment::current().home() + QStringLiteral("/intent-events"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(IntentSocket, AForwardedIntentRunsBetweenTheServingProgramsHooks)
{
    // Both programs share this process and its event loop. perform() runs that loop while it
    // waits, which is what lets the server read the request and answer.
    MainSide main;
    platform::clock::ManualClock clock;
    const LocalClient client(mainEndpoint(), clock);
    ForwardingSide widget(client);

    EXPECT_EQ(widget.bench.perform(WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::previous).args()),
        Outcome::success());
    // There is no "done" here: perform() notes it in the events of the bench it is called on,
    // which is the widget's.
    EXPECT_EQ(main.bench.events,
        (QStringList{QStringLiteral("begin"), QStringLiteral("music previous"), QStringLiteral("end")}));

    // The main program's error is what the button's intent fails with.
    main.failure = QStringLiteral("No music player is running.");
    EXPECT_EQ(widget.bench.perform(WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::toggle).args()),
        Outcome::failure(*main.failure));
    // The first intent left three events, so the second one's begin at index 3.
    EXPECT_EQ(main.bench.events.mid(3),
        (QStringList{QStringLiteral("begin"), QStringLiteral("music toggle"), QStringLiteral("end")}));
    EXPECT_TRUE(main.refusals.empty());
}

TEST(IntentSocket, ServesOnlyTheIntentsThatNeedTheMainProgram)
{
    MainSide main;
    // A default output with a writable volume gives the sound intent something to change, so the
    // empty list of writes below means that it did not run.
    const auto device = main.bench.audio.addDevice(QStringLiteral("s"), QStringLiteral("S"));
    main.bench.audio.setProperty(device, platform::audio::address::virtualMainVolume, 0.5f, true);
    main.bench.audio.setDefaultOutput(device);
    platform::clock::ManualClock clock;
    const LocalClient client(mainEndpoint(), clock);

    // Sent straight through the client, so it is certain that the serving side gives the answer.
    // The delivery counts as answered although the reply is a failure: the socket worked, and the
    // intent was turned down by name before any hook ran.
    EXPECT_EQ(vesk::test::deliver(client,
                  encode(IntentRequest{WidgetSoundIntent::name, WidgetSoundIntent(WidgetSoundAction::raise).args()})),
        (Delivery{Delivery::Status::answered,
            Reply::failure(QStringLiteral("No intent named WidgetSoundIntent runs in this program."))}));
    EXPECT_TRUE(main.bench.audio.writes().empty());
    EXPECT_TRUE(main.bench.events.isEmpty());
}

TEST(IntentSocket, WithNoMainProgramAnsweringEachIntentGivesTheTextThatNamesIt)
{
    platform::clock::ManualClock clock;
    // Nothing listens on the endpoint and the program path names no file, so neither connecting
    // nor starting one can succeed. Each intent must then fail with its own text, not with a
    // message about the connection.
    const MainProgramClient main(LocalClient(mainEndpoint(), clock),
        {.program = TestEnvironment::current().home() + QStringLiteral("/no-such-program")});
    ForwardingSide widget(main);

    EXPECT_EQ(widget.bench.perform(ScanCacheWidget::name), Outcome::failure(ScanCacheWidget::refusal));
    EXPECT_EQ(widget.bench.perform(EmptyTrashWidget::name), Outcome::failure(EmptyTrashWidget::refusal));
    EXPECT_EQ(widget.bench.perform(WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::next).args()),
        Outcome::failure(WidgetMusicIntent::refusal));
}

// Empty Trash cannot be reached by a process of another user: the socket refuses the peer before
// any intent is looked at.
TEST(IntentSocket, AnotherUsersPeerNeverReachesEmptyTrash)
{
    // The server is told to expect a user id one above this process's own, for example 1001 when
    // the test runs as 1000. The client here thus counts as another user without a second account.
    MainSide main({.user = ::geteuid() + 1});
    platform::clock::ManualClock clock;
    const LocalClient client(mainEndpoint(), clock);

    const auto delivered = vesk::test::deliver(client, encode(IntentRequest{EmptyTrashWidget::name}));
    ASSERT_TRUE(delivered);
    const Delivery& delivery = *delivered;
    EXPECT_EQ(delivery.status, Delivery::Status::failed);
    EXPECT_FALSE(delivery.reply.ok());
    // The server reports the refusal from the event loop, possibly after the client has its
    // result, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.refusals.empty(); }, 5000));
    EXPECT_EQ(main.refusals, std::vector{LocalServer::Refusal::anotherUser});
    EXPECT_TRUE(main.bench.events.isEmpty()) << "no hook ran and the Trash was not emptied";
}

// The widget side starts the stand-in main program, as a launch without dashboard, and the
// intent runs there between that program's hooks.
TEST(IntentSocket, TheMainProgramIsStartedAndPerformsTheIntentInItsOwnProcess)
{
    const QString home = TestEnvironment::current().home();
    const QString program = home + QStringLiteral("/tallowmere");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell writes its own process id and then execs the real program, which keeps that id, so
    // the file names the process to stop later. "$@" passes on the arguments the client starts it
    // with, which is how --without-dashboard reaches the notes.
    script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1/pid'\nexec '%2' %3 \"$@\"\n")
                     .arg(home, QStringLiteral(VESK_INTENT_MAIN), mainID)
                     .toUtf8());
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    platform::clock::ManualClock clock;
    // A roomy window so that a loaded machine still brings the stand-in up; the 2 seconds are the client's own test.
    const MainProgramClient main(LocalClient(mainEndpoint(), clock), {.program = program, .launchWindow = 1000});
    ForwardingSide widget(main);

    Outcome outcome;
    // Performed on the registry directly, because the bench's perform() would wait without moving
    // the client's clock.
    widget.bench.registry.perform(WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::forwardTen).args(),
        [&](std::optional<VeskError> error) {
            outcome = error ? Outcome::failure(error->message()) : Outcome::success();
        });
    // The client's clock stands still unless it is moved, so each check adds 0.05. A launch window
    // of 1000 therefore lasts 20000 checks, and the real limit of 20 seconds is what ends a failed
    // start.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(0.05);
            return outcome.completed;
        },
        20000));
    EXPECT_EQ(outcome, Outcome::success());
    // The second request finds the running program; its work fails there.
    EXPECT_EQ(widget.bench.perform(WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::next).args()),
        Outcome::failure(QStringLiteral("No player answered.")));
    // "started" appears once, so the second request was served by the process already running.
    EXPECT_EQ(notedEvents(),
        (QStringList{QStringLiteral("started --without-dashboard"), QStringLiteral("begin"),
            QStringLiteral("music forwardTen"), QStringLiteral("end"), QStringLiteral("begin"),
            QStringLiteral("music next"), QStringLiteral("end")}));

    QFile pid(home + QStringLiteral("/pid"));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    ::kill(static_cast<pid_t>(pid.readAll().trimmed().toLongLong()), SIGTERM);
    // Waiting for the socket to vanish shows that the program has shut down, so it cannot answer
    // another test on the same endpoint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(mainEndpoint().socketPath()); }, 10000));
}
