/*
 * Drives AssistantService against FakeClaude, a scripted tool that the service runs as a child
 * process. A test installs the script, creates the service, sets a draft and calls ask(), then
 * runs the event loop until the service is idle or the awaited text arrives. It then reads the
 * newest turn and what the fake recorded of its arguments, input, PATH and folder. Pages for the
 * browser go to a simulated workspace that lists the opened addresses or fails on request. The
 * last test calls the error text functions directly, without a process.
 */
#include "app/services/assistant/AssistantRun.h"
#include "app/services/assistant/AssistantService.h"
#include "app/services/assistant/AssistantStream.h"
#include "platform/ipc/Endpoint.h"
#include "tests/services/assistant/FakeClaude.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/TestEnvironment.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace vesk {
namespace {

using test::FakeClaude;
namespace Stream = AssistantStream;

// Upper bound in milliseconds for one wait. qWaitFor returns as soon as its condition holds, so
// only a failing test spends the full 30 seconds.
constexpr int waitMs = 30'000;

// The service stays null until a test calls make() or creates one itself, so askAndWait() and
// last() need that step first.
class AssistantServiceTest : public testing::Test {
protected:
    // A service that finds the fake tool as scripted.
    AssistantService& make(const FakeClaude& fake)
    {
        // The fake goes in before the service is created, because a service holds on to the path
        // it found until lookAgain().
        fake.install();
        // The assignment destroys the service of an earlier call, so a loop over cases starts each
        // one without turns.
        service = std::make_unique<AssistantService>(&workspace, *QGuiApplication::clipboard());
        return *service;
    }
    // Asks and waits for the run to end.
    void askAndWait(const QString& question)
    {
        service->setDraft(question);
        service->ask();
        // Waiting runs the event loop, which delivers the process's output and end. A timeout
        // returns from this helper alone: the calling test goes on to its own checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service->busy(); }, waitMs));
    }
    // Needs at least one turn, since back() on an empty container is undefined. Call it again
    // after each ask(), because the new turn takes the last place.
    const AssistantTurn& last() const { return service->turns().back(); }

    // Declared before service and therefore destroyed after it, so the pointer handed to the
    // service stays valid for the service's whole life.
    platform::workspace::SimulatedWorkspace workspace;
    std::unique_ptr<AssistantService> service;
};

TEST_F(AssistantServiceTest, TheToolsOutputEndsAsTheTurnsAnswerOrItsFailureText)
{
    // 1999 single bytes and the two bytes of é make 2001. Keeping the first 2000 leaves a lone
    // \xc3 at the end, which strict decoding turns into an empty text, and an empty error is
    // explained as no answer.
    const QByteArray multiByteCut = QByteArray(1999, 'x') + "\xc3\xa9";
    const QString thousand = QString(1000, u'e');
    struct Case {
        const char* name;
        QByteArray out;
        QByteArray err;
        int exit;
        QString answer;
        bool failed;
    };
    // Streamed text takes precedence: a result that follows deltas is not appended, and an exit
    // code of 1 does not turn text already shown into a failure. The 200 KiB of standard error is
    // more than a pipe commonly holds, so a run that left it unread would block the tool. In the
    // line ending case chopped(1) takes off the newline of each delta, so that "a" ends in CR, "b"
    // in CRLF and "c" in nothing.
    const std::vector<Case> cases{
        {"deltas then a result show the deltas once",
            FakeClaude::delta(QStringLiteral("Hello")) + FakeClaude::delta(QStringLiteral(", world"))
                + FakeClaude::result(QStringLiteral("Hello, world")),
            {}, 0, QStringLiteral("Hello, world"), false},
        {"a result alone is the answer", FakeClaude::result(QStringLiteral("Just this.")), {}, 0,
            QStringLiteral("Just this."), false},
        {"an error result about authentication", FakeClaude::result(QStringLiteral("Not Authenticated"), true), {}, 0,
            Stream::signedOutText, true},
        {"an error result about a limit", FakeClaude::result(QStringLiteral("Hit the rate limit"), true), {}, 0,
            Stream::limitText, true},
        {"an error result without text", FakeClaude::result({}, true), {}, 0, Stream::reportedErrorText, true},
        {"exit 1 with standard error", {}, "Something broke\n", 1, QStringLiteral("Something broke\n"), true},
        {"exit 1 without standard error", {}, {}, 1, Stream::noAnswerText, true},
        {"exit 1 after streamed text keeps the text", FakeClaude::delta(QStringLiteral("Partly")), "crash", 1,
            QStringLiteral("Partly"), false},
        {"a long error is cut to 300 characters", {}, thousand.toUtf8(), 2, thousand.left(300), true},
        {"standard error cut inside a character decodes as nothing", {}, multiByteCut, 1, Stream::noAnswerText, true},
        {"200 KiB of standard error while streaming",
            FakeClaude::delta(QStringLiteral("Still ")) + FakeClaude::delta(QStringLiteral("here")),
            QByteArray(200 * 1024, 'w'), 0, QStringLiteral("Still here"), false},
        {"lines that are not JSON objects or known events are skipped",
            "not json\n[1,2]\n{\"type\":42}\n{\"type\":\"assistant\",\"text\":\"no\"}\n"
            "{\"type\":\"stream_event\",\"event\":{\"type\":\"message_start\"}}\n"
                + FakeClaude::delta(QStringLiteral("Only")) + "\"string\"\n",
            {}, 0, QStringLiteral("Only"), false},
        {"CR, CRLF and a last line without an ending",
            FakeClaude::delta(QStringLiteral("a")).chopped(1) + "\r" + FakeClaude::delta(QStringLiteral("b")).chopped(1)
                + "\r\n" + FakeClaude::delta(QStringLiteral("c")).chopped(1),
            {}, 0, QStringLiteral("abc"), false},
        {"a silent success leaves an empty answer", {}, {}, 0, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(FakeClaude(c.out, c.err, c.exit));
        askAndWait(QStringLiteral("Why?"));
        ASSERT_EQ(service->turns().size(), 1u);
        EXPECT_EQ(last().question, QStringLiteral("Why?"));
        EXPECT_EQ(last().answer, c.answer);
        EXPECT_EQ(last().failed, c.failed);
        // Success and failure alike must release the process, or the service would still point at
        // a finished run.
        EXPECT_EQ(service->running(), nullptr);
    }
}

TEST_F(AssistantServiceTest, TheToolRunsWithElevenArgumentsAPrivateFolderTheSearchPathAndThePromptOnItsInput)
{
    make(FakeClaude(FakeClaude::result(QStringLiteral("ok"))));
    // Saved before the run, both as the expected start of the tool's search path and to restore it
    // further down.
    const QByteArray inherited = qgetenv("PATH");
    // The white space around the question must be gone from the stored turn and from the tool's
    // input alike.
    askAndWait(QStringLiteral("  What is 2+2?\n"));
    ASSERT_EQ(last().answer, QStringLiteral("ok"));
    EXPECT_EQ(last().question, QStringLiteral("What is 2+2?"));
    // The list is compared whole, so order and count matter too. The question is not in it, as it
    // travels on standard input.
    EXPECT_EQ(FakeClaude::arguments(),
        (QStringList{QStringLiteral("-p"), QStringLiteral("--tools"), QString(),
            QStringLiteral("--no-session-persistence"), QStringLiteral("--strict-mcp-config"),
            QStringLiteral("--output-format"), QStringLiteral("stream-json"),
            QStringLiteral("--include-partial-messages"), QStringLiteral("--verbose"),
            QStringLiteral("--system-prompt"), AssistantService::systemPrompt}));
    EXPECT_TRUE(
        AssistantService::systemPrompt.contains(QStringLiteral("inside a small panel at the top of the screen")));

    const QString folder = platform::ipc::Endpoint::own().folder() + QStringLiteral("/Tallowmere Ask");
    // A process reports its working folder with links resolved, so the expected path is resolved
    // as well before the two are compared.
    EXPECT_EQ(QString::fromUtf8(FakeClaude::recorded("cwd")).trimmed(), QFileInfo(folder).canonicalFilePath());
    struct stat info {};
    // lstat does not follow a link, so the mode read here belongs to the entry itself and not to a
    // target.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type and keeps the permissions with the set-id and sticky bits, so
    // an extra bit of those would fail as well.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // The order is part of the expectation: these folders follow the inherited ones, so a program
    // found in the user's own PATH comes first.
    const QString home = QDir::homePath();
    const QString seven = QStringList{home + QStringLiteral("/.local/bin"), home + QStringLiteral("/.claude/local"),
        QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
        home + QStringLiteral("/.npm-global/bin"), home + QStringLiteral("/.bun/bin"),
        home + QStringLiteral("/.volta/bin")}
                              .join(u':');
    EXPECT_EQ(FakeClaude::recorded("path"), inherited + ':' + seven.toUtf8());
    EXPECT_EQ(FakeClaude::recorded("stdin"), QByteArray("What is 2+2?"));

    // Without an inherited PATH the system's own folders lead.
    qunsetenv("PATH");
    askAndWait(QStringLiteral("Again"));
    // The variable belongs to the whole test process, so it is put back before any check. This
    // line is reached even if the wait above timed out.
    qputenv("PATH", inherited);
    EXPECT_EQ(FakeClaude::recorded("path"), "/usr/bin:/bin:" + seven.toUtf8());
}

TEST_F(AssistantServiceTest, AFolderThatIsNotPrivatelyOursIsNeverTheToolsWorkingFolder)
{
    make(FakeClaude(FakeClaude::result(QStringLiteral("ok"))));
    const QString group = platform::ipc::Endpoint::own().folder();
    const QString folder = group + QStringLiteral("/Tallowmere Ask");
    // The parent and the link's target are both given mode 0700 by hand, so the link itself is the
    // one thing left to refuse.
    QDir().mkpath(group);
    ::chmod(QFile::encodeName(group).constData(), 0700);
    const QString elsewhere = test::TestEnvironment::current().makeFolder(QStringLiteral("elsewhere"));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);

    // A link in its place, even to a private folder, and a folder open to others.
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    askAndWait(QStringLiteral("Where?"));
    EXPECT_EQ(last().answer, Stream::cannotStartText);
    EXPECT_TRUE(last().failed);
    // A run of the fake leaves its arguments in this file, so its absence shows that the tool was
    // not started at all.
    EXPECT_FALSE(QFileInfo::exists(FakeClaude::folder() + QStringLiteral("/args")));

    // Removing a link leaves its target alone. It has to go first, because mkpath would accept a
    // link to an existing folder and create nothing.
    QFile::remove(folder);
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    askAndWait(QStringLiteral("Where now?"));
    EXPECT_EQ(last().answer, Stream::cannotStartText);
    EXPECT_FALSE(QFileInfo::exists(FakeClaude::folder() + QStringLiteral("/args")));

    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The same service and folder work once the mode is 0700, so the mode was the sole reason for
    // refusal and the folder is checked anew for each question.
    askAndWait(QStringLiteral("And now?"));
    EXPECT_EQ(last().answer, QStringLiteral("ok"));
}

TEST_F(AssistantServiceTest, EachQuestionCarriesTheLastAnsweredTurnsAsContext)
{
    make(FakeClaude(FakeClaude::result(QStringLiteral("Paris."))));
    askAndWait(QStringLiteral("Capital of France?"));
    EXPECT_EQ(FakeClaude::recorded("stdin"), QByteArray("Capital of France?"));

    // The first turn now has an answer, so it precedes the new question as a Q line and an A line,
    // followed by an empty line.
    askAndWait(QStringLiteral("And Italy?"));
    EXPECT_EQ(FakeClaude::recorded("stdin"),
        QByteArray("Earlier in this conversation:\nQ: Capital of France?\nA: Paris.\n\nNew question: And Italy?"));

    // A failed turn and an empty answer stay out; two context turns follow one another directly.
    std::vector<AssistantTurn> turns{AssistantTurn(QStringLiteral("q1"), QStringLiteral("a1")),
        AssistantTurn(QStringLiteral("q2"), QStringLiteral("Claude Code couldn’t answer."), true),
        AssistantTurn(QStringLiteral("q3")), AssistantTurn(QStringLiteral("q4"), QStringLiteral("a4"))};
    // This replaces the history, so the two turns about capitals do not show up in the next
    // prompt.
    service->setTurns(turns);
    askAndWait(QStringLiteral("q5"));
    EXPECT_EQ(FakeClaude::recorded("stdin"),
        QByteArray("Earlier in this conversation:\nQ: q1\nA: a1\nQ: q4\nA: a4\n\nNew question: q5"));

    // With six stored, only the newest five count: the oldest answered one drops out of the context.
    turns.clear();
    for (int i = 1; i <= 6; ++i)
        turns.emplace_back(QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i));
    service->setTurns(turns);
    // turns[1] is q2. Its id is noted because q2 should be the oldest turn left: six stored turns
    // and the new one make seven, and the service keeps six.
    const QUuid second = turns[1].id;
    askAndWait(QStringLiteral("seventh"));
    EXPECT_FALSE(FakeClaude::recorded("stdin").contains("Q: q1\n"));
    // Context is counted before the new question: of q1 to q6 the newest five are q2 to q6.
    EXPECT_TRUE(FakeClaude::recorded("stdin").startsWith("Earlier in this conversation:\nQ: q2\n"));
    // The seventh question pushes out the oldest turn.
    ASSERT_EQ(service->turns().size(), 6u);
    EXPECT_EQ(service->turns().front().id, second);
    EXPECT_EQ(last().question, QStringLiteral("seventh"));
    EXPECT_EQ(last().answer, QStringLiteral("Paris."));
}

TEST_F(AssistantServiceTest, AQuestionThatLooksLikeAnOptionStaysOffTheArguments)
{
    make(FakeClaude(FakeClaude::result(QStringLiteral("no"))));
    askAndWait(QStringLiteral("--tools Bash"));
    const QStringList arguments = FakeClaude::arguments();
    // Eleven is the count for an ordinary question too, so nothing of this one was added. The
    // check also stops the test before the index below could run past the end.
    ASSERT_EQ(arguments.size(), 11);
    EXPECT_EQ(arguments[2], QString());
    EXPECT_EQ(FakeClaude::recorded("stdin"), QByteArray("--tools Bash"));
    EXPECT_EQ(last().question, QStringLiteral("--tools Bash"));
}

TEST_F(AssistantServiceTest, ALongConversationStillReachesTheTool)
{
    // Past the kernel's 128 KiB for one argument: a 300 kB answer, or six of 28 kB.
    const QString long300(300'000, u'x');
    make(FakeClaude(FakeClaude::result(QStringLiteral("Still here."))));
    std::vector<AssistantTurn> turns{AssistantTurn(QStringLiteral("q1"), long300)};
    for (int i = 0; i < 5; ++i)
        turns.emplace_back(QStringLiteral("q"), QString(28'000, u'y'));
    // The first round has the 300,000 character answer alone, the second the five turns of 28,000,
    // together 140,000 characters and so past 131,072 bytes. The parentheses matter: with braces
    // the second vector would hold two iterators instead of turns.
    for (const auto& context :
        {std::vector<AssistantTurn>{turns.front()}, std::vector(turns.begin() + 1, turns.end())}) {
        // Rebuilds the prompt by the service's own layout: a heading, the pairs in order, an empty
        // line and the new question.
        QString prompt = QStringLiteral("Earlier in this conversation:\n");
        for (const AssistantTurn& turn : context)
            prompt += QStringLiteral("Q: ") + turn.question + QStringLiteral("\nA: ") + turn.answer + u'\n';
        prompt += QStringLiteral("\nNew question: Next?");
        service->setTurns(context);
        askAndWait(QStringLiteral("Next?"));
        EXPECT_FALSE(last().failed);
        EXPECT_EQ(last().answer, QStringLiteral("Still here."));
        // Comparing the whole input shows that nothing is lost or cut when the prompt is too big
        // for the pipe to take at once.
        EXPECT_EQ(FakeClaude::recorded("stdin"), prompt.toUtf8());
    }
}

TEST_F(AssistantServiceTest, AStreamPastItsBoundsEndsAsAFailedRead)
{
    const QByteArray piece = FakeClaude::delta(QString(100'000, u'z'));
    struct Case {
        const char* name;
        QByteArray out;
    };
    // The first case has no line ending, so the limit must apply to the unfinished buffer as well.
    // The blank line of the second would otherwise just be skipped, so its length alone makes it
    // fail. The division gives the number of pieces that fit, and one more passes the limit: for a
    // limit of 1,000,000 that would be 11 pieces, or 1,100,000 characters.
    const std::vector<Case> cases{
        {"a line without an ending past the line limit", QByteArray(AssistantRun::lineBytes + 1, '{')},
        {"an ended line past the line limit", QByteArray(AssistantRun::lineBytes + 1, ' ') + '\n'},
        {"an answer past its limit", piece.repeated(int(AssistantRun::answerCharacters / 100'000) + 1)},
        {"a result alone past the answer limit", FakeClaude::result(QString(AssistantRun::answerCharacters + 1, u'r'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClaude fake(c.out);
        fake.hold = true; // ended by the run, not by its own exit
        make(fake);
        askAndWait(QStringLiteral("Flood?"));
        EXPECT_TRUE(last().failed);
        EXPECT_EQ(last().answer, Stream::readFailedText);
        EXPECT_EQ(service->running(), nullptr);
    }
    // Just under both limits the answer stands.
    make(FakeClaude(piece.repeated(int(AssistantRun::answerCharacters / 100'000))));
    askAndWait(QStringLiteral("Almost?"));
    EXPECT_FALSE(last().failed);
    // The pieces add up to the limit exactly, which must still be accepted. The equality needs a
    // limit that is a multiple of 100,000.
    EXPECT_EQ(last().answer.size(), AssistantRun::answerCharacters);
}

TEST_F(AssistantServiceTest, BlankDraftsAndDraftsWhileBusyAreLeftAlone)
{
    FakeClaude fake{FakeClaude::delta(QStringLiteral("…"))};
    // Holding the tool open keeps the service busy for as long as the second question needs to be
    // turned away.
    fake.hold = true;
    make(fake);
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t\n")}) {
        service->setDraft(blank);
        service->ask();
        EXPECT_EQ(service->draft(), blank);
        EXPECT_TRUE(service->turns().empty());
        EXPECT_FALSE(service->busy());
    }
    service->setDraft(QStringLiteral("First"));
    service->ask();
    // No event loop runs between ask() and these checks, so the busy state and the emptied draft
    // must be in place when ask() returns.
    EXPECT_TRUE(service->busy());
    EXPECT_EQ(service->draft(), QString());
    service->setDraft(QStringLiteral("Second"));
    service->ask();
    // The refused question stays in the draft, so the user's text is not lost.
    EXPECT_EQ(service->draft(), QStringLiteral("Second"));
    EXPECT_EQ(service->turns().size(), 1u);
    // The held tool does not end by itself, so the test ends it.
    service->stop();
}

TEST_F(AssistantServiceTest, AStoppedRunIsNeverAFailureAndLeavesANewerRunAlone)
{
    FakeClaude fake{FakeClaude::delta(QStringLiteral("Half an answer"))};
    fake.hold = true;
    make(fake);

    // Stopped while streaming: the text stays, not failed.
    service->setDraft(QStringLiteral("Long one"));
    service->ask();
    ASSERT_TRUE(QTest::qWaitFor([&] { return last().answer == QStringLiteral("Half an answer"); }, waitMs));
    // A QPointer becomes null when its object is destroyed, which lets the test wait until the old
    // process is really gone.
    QPointer<QProcess> first = service->running();
    ASSERT_NE(first, nullptr);
    service->stop();
    EXPECT_FALSE(service->busy());
    // stop() lets go of the process at once, while the object itself is destroyed later, during
    // the wait below.
    EXPECT_EQ(service->running(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first; }, waitMs));
    EXPECT_EQ(last().answer, QStringLiteral("Half an answer"));
    EXPECT_FALSE(last().failed);

    // Stopped before any text: an empty answer, not failed, although the tool dies with a signal.
    fake.out.clear();
    // Rewrites the script at the same path, so the existing service runs the new one without
    // looking again.
    fake.install();
    service->setDraft(QStringLiteral("Quiet one"));
    service->ask();
    // No text will arrive to show that the tool is up, so the recorded input serves as the signal.
    // Only its end is compared, because the stopped turn above, which has an answer, comes first
    // as context.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return FakeClaude::recorded("stdin").endsWith("New question: Quiet one"); }, waitMs));
    first = service->running();
    service->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first; }, waitMs));
    EXPECT_EQ(last().answer, QString());
    EXPECT_FALSE(last().failed);

    // Stopped, then asked again at once: the old run's end leaves the new one busy and stoppable.
    service->setDraft(QStringLiteral("Third"));
    service->ask();
    first = service->running();
    service->stop();
    service->setDraft(QStringLiteral("Fourth"));
    service->ask();
    QPointer<QProcess> second = service->running();
    ASSERT_NE(second, nullptr);
    // The end of the first process is delivered during this wait, while the second is running. A
    // handler that did not tell them apart would clear the newer run here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first; }, waitMs));
    EXPECT_TRUE(service->busy());
    EXPECT_EQ(service->running(), second);
    service->stop();
    EXPECT_FALSE(service->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second; }, waitMs));
    // The next to last turn is "Third", which was stopped right after it was asked.
    EXPECT_FALSE(service->turns()[service->turns().size() - 2].failed);
    EXPECT_FALSE(last().failed);
}

TEST_F(AssistantServiceTest, ClearingDuringARunStopsItAndDropsWhatStillArrives)
{
    FakeClaude fake{FakeClaude::delta(QStringLiteral("Some"))};
    fake.hold = true;
    make(fake);
    service->setDraft(QStringLiteral("Go"));
    service->ask();
    // Waiting for the first text makes sure that clear() falls in the middle of a running answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return last().answer == QStringLiteral("Some"); }, waitMs));
    QPointer<QProcess> run = service->running();
    service->clear();
    EXPECT_TRUE(service->turns().empty());
    EXPECT_FALSE(service->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run; }, waitMs));
    // Checked again after the process is gone, since a late handler could have added to the
    // emptied list or written to a turn that no longer exists.
    EXPECT_TRUE(service->turns().empty());
}

TEST_F(AssistantServiceTest, TheToolIsFoundInItsFoldersAndRunThroughItsLink)
{
    // Not executable, or a link to nothing: not found.
    FakeClaude fake{FakeClaude::result(QStringLiteral("linked"))};
    // The file lies outside the searched folders and has another name, so it can be found through
    // a link only.
    const QString real = test::TestEnvironment::current().home() + QStringLiteral("/tools/claude-2.0");
    fake.install(real);
    QDir().mkpath(FakeClaude::bin());
    ASSERT_TRUE(QFile::link(real + QStringLiteral("-missing"), FakeClaude::path()));
    EXPECT_EQ(AssistantService::findCLI(), std::nullopt);
    QFile::remove(FakeClaude::path());
    // Without the execute permission the link below leads to a real file that still must not count
    // as the tool.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);
    const QString volta = QDir::homePath() + QStringLiteral("/.volta/bin/claude");
    QDir().mkpath(QFileInfo(volta).path());
    ASSERT_TRUE(QFile::link(real, volta));
    EXPECT_EQ(AssistantService::findCLI(), std::nullopt);

    // Made executable, the last folder's link is found, and the link is what runs.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    service = std::make_unique<AssistantService>(&workspace, *QGuiApplication::clipboard());
    EXPECT_EQ(service->cli(), volta);
    askAndWait(QStringLiteral("Linked?"));
    EXPECT_EQ(last().answer, QStringLiteral("linked"));
    // The fake reports the path it was started by, which must be the link and not the file behind
    // it.
    EXPECT_EQ(QString::fromUtf8(FakeClaude::recorded("program")), volta);

    // An earlier folder wins once something is there; looking again finds it.
    fake.install();
    // The found path is kept: a new file in an earlier folder changes nothing until lookAgain().
    EXPECT_EQ(service->cli(), volta);
    service->lookAgain();
    EXPECT_EQ(service->cli(), FakeClaude::path());
}

TEST_F(AssistantServiceTest, WithoutTheToolAQuestionOpensInClaudeOnTheWeb)
{
    // Held as a reference, so the sizes checked below include pages opened later.
    const auto& opened = workspace.openedURLs();
    service = std::make_unique<AssistantService>(&workspace, *QGuiApplication::clipboard());
    ASSERT_FALSE(service->connected());
    service->setDraft(QStringLiteral("  1+1 = ? & more \n"));
    service->ask();
    ASSERT_EQ(opened.size(), 1u);
    // A raw & would cut the question off at a new parameter, and a raw + can be read as a space,
    // so both are percent-encoded. The outer white space is trimmed before that.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
        QStringLiteral("https://claude.ai/new?q=1%2B1%20%3D%20%3F%20%26%20more"));
    EXPECT_EQ(
        QUrlQuery(opened[0]).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("1+1 = ? & more"));
    EXPECT_EQ(service->draft(), QString());
    EXPECT_TRUE(service->turns().empty());
    EXPECT_FALSE(service->busy());

    // No question and no turns: the page alone. Otherwise the last turn's question.
    service->openInClaude();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), QStringLiteral("https://claude.ai/new"));
    // Neither turn has an answer, which does not matter here: the last one's question is what goes
    // into the address.
    service->setTurns({AssistantTurn(QStringLiteral("old")), AssistantTurn(QStringLiteral("newest"))});
    service->openInClaude();
    EXPECT_EQ(opened.back().toString(QUrl::FullyEncoded), QStringLiteral("https://claude.ai/new?q=newest"));

    // The host is a setting.
    AssistantService other(
        AssistantService::Settings{QStringLiteral("chat.example"), {}}, &workspace, *QGuiApplication::clipboard());
    other.openInClaude(QStringLiteral("hi"));
    EXPECT_EQ(opened.back().toString(QUrl::FullyEncoded), QStringLiteral("https://chat.example/new?q=hi"));
}

// A page that does not open says why, and a question sent to it stays in the draft; the next page
// that opens, or the next question the tool takes, clears the notice.
TEST_F(AssistantServiceTest, APageThatDoesNotOpenSaysWhyAndTheQuestionStays)
{
    // open returns whether the page opened. ask() is not used for a result, so the first case
    // takes an emptied draft as the sign of success.
    const struct {
        const char* name;
        std::function<bool(AssistantService&)> open;
        const char* notice;
    } cases[] = {
        {"a question without the tool",
            [](AssistantService& s) {
                s.setDraft(QStringLiteral("Why?"));
                s.ask();
                return s.draft().isEmpty();
            },
            "Claude on the web didn’t open: No application handles https."},
        {"continue in Claude", [](AssistantService& s) { return s.openInClaude(); },
            "Claude on the web didn’t open: No application handles https."},
        {"the tool's page", [](AssistantService& s) { return s.openInstallPage(); },
            "The Claude Code page didn’t open: No application handles https."},
        {"a link of an answer",
            [](AssistantService& s) { return s.openLink(QUrl(QStringLiteral("https://x.example/"))); },
            "The link didn’t open: No application handles https."},
    };
    service = std::make_unique<AssistantService>(&workspace, *QGuiApplication::clipboard());
    ASSERT_FALSE(service->connected());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t opened = workspace.openedURLs().size();
        // The failure stays set until it is taken back with nullopt, so the same action runs once
        // against a failing workspace and once against a working one.
        workspace.failURLs(QStringLiteral("No application handles https."));
        EXPECT_FALSE(c.open(*service));
        EXPECT_EQ(service->notice(), QString::fromUtf8(c.notice));
        // A failed attempt must not be listed as an opened page.
        EXPECT_EQ(workspace.openedURLs().size(), opened);
        workspace.failURLs(std::nullopt);
        EXPECT_TRUE(c.open(*service));
        EXPECT_EQ(service->notice(), std::nullopt);
    }
    // One page for each case, from its second attempt.
    EXPECT_EQ(workspace.openedURLs().size(), std::size(cases));
    EXPECT_TRUE(service->turns().empty());

    // Without a workspace nothing can open a page.
    AssistantService alone(nullptr, *QGuiApplication::clipboard());
    alone.setDraft(QStringLiteral("Still here?"));
    alone.ask();
    EXPECT_EQ(alone.draft(), QStringLiteral("Still here?"));
    EXPECT_EQ(
        alone.notice(), QStringLiteral("Claude on the web didn’t open: nothing on this computer opens web pages."));
}

TEST_F(AssistantServiceTest, CopyReplacesTheClipboardWithTheAnswerAlone)
{
    service = std::make_unique<AssistantService>(&workspace, *QGuiApplication::clipboard());
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of this object in setMimeData, so the test must not delete it.
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>old</b>"));
    rich->setText(QStringLiteral("old"));
    clipboard->setMimeData(rich);
    service->copy(AssistantTurn(QStringLiteral("q"), QStringLiteral("The *answer*")));
    EXPECT_EQ(clipboard->text(), QStringLiteral("The *answer*"));
    // The old content had an HTML form as well. If it survived, a program that prefers rich text
    // would paste the old words.
    EXPECT_FALSE(clipboard->mimeData()->hasHtml());
}

TEST(AssistantStreamTest, ErrorTextsAreExplainedForTheUser)
{
    // In UTF-16 this flag takes six units, so a plain cut at 300 units would split its first code
    // point in half.
    const QString flag = QStringLiteral("🏳️‍🌈"); // one character of four code points
    struct Case {
        QString error;
        QString text;
    };
    // Matching ignores case, and signing in is tested before limits, so the error that mentions
    // both gets the signed-out text. Other errors pass through untrimmed. In the last case 299
    // letters and the flag make 300 visible characters, so the flag stays whole and "tail" is
    // dropped.
    const std::vector<Case> cases{
        {QStringLiteral("Please LOG IN first"), Stream::signedOutText},
        {QStringLiteral("invalid login"), Stream::signedOutText},
        {QStringLiteral("Error: NOT AUTHENTICATED (limit)"), Stream::signedOutText},
        {QStringLiteral("Usage Limit reached"), Stream::limitText},
        {QString(), Stream::noAnswerText},
        {QStringLiteral("  Odd failure  "), QStringLiteral("  Odd failure  ")},
        {QString(299, u'a') + flag + QStringLiteral("tail"), QString(299, u'a') + flag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        EXPECT_EQ(Stream::explain(c.error), c.text);
    }
    EXPECT_EQ(Stream::decodeStrictly("caf\xc3\xa9"), QStringLiteral("café"));
    // One bad byte empties the whole text, including the readable part, instead of leaving
    // replacement characters for the user to see.
    EXPECT_EQ(Stream::decodeStrictly("caf\xc3"), QString());
    EXPECT_EQ(Stream::decodeStrictly("\xff ok"), QString());
}

} // namespace
} // namespace vesk
