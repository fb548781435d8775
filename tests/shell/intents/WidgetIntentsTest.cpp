// The intents' perform, their hooks, the program's registry and the table of widget kinds.
#include "tests/shell/intents/IntentFixture.h"

#include "app/intents/EmptyTrashWidget.h"
#include "app/shell/readings/MusicWidgetKinds.h"
#include "app/intents/RefreshPerformanceWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "app/shell/readings/WidgetKinds.h"
#include "app/intents/WidgetMusicIntent.h"
#include "app/intents/WidgetSoundIntent.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vesk;
using platform::intents::IntentDeclaration;
using vesk::test::IntentBench;
using vesk::test::Outcome;

namespace {

// The order matters as much as the content: "done" comes last because an intent reports its
// outcome only after its end hook has run.
const QStringList hooksAround{QStringLiteral("begin"), QStringLiteral("end"), QStringLiteral("done")};

// Comparing as sets drops order and duplicates, so a kind requested twice still matches a table
// that lists it once.
std::set<QString> asSet(const auto& kinds)
{
    return {kinds.begin(), kinds.end()};
}

// Main-program work whose completions the test calls when it likes, noting what it was asked.
struct HeldWork {
    // Must point at a list before any of the work runs, because the functions below write through
    // it unchecked. The tests point it at the bench's own events, so hooks and work are noted in
    // one sequence.
    QStringList* events = nullptr;
    // Completions wait here in the order the work was asked for. Calling one does not remove it,
    // so a test can call the same one twice.
    std::vector<IntentCompletion> pending;

    // The returned functions capture this object by pointer, so it must stay where it is and
    // outlive every registry or intent that may still call them.
    MainProgramIntentWork work()
    {
        MainProgramIntentWork work;
        work.controlMusic = [this](WidgetMusicAction action, IntentCompletion done) {
            *events << QStringLiteral("music ") + rawText(action);
            pending.push_back(std::move(done));
        };
        work.scanCache = [this](IntentCompletion done) {
            *events << QStringLiteral("scan");
            pending.push_back(std::move(done));
        };
        work.emptyTrash = [this](IntentCompletion done) {
            *events << QStringLiteral("empty trash");
            pending.push_back(std::move(done));
        };
        return work;
    }
};

} // namespace

TEST(RefreshPerformanceWidget, ReloadsOnlyTheKindOfItsReading)
{
    // A new bench for each kind keeps the first pass's requests out of the second, so a reload of
    // both kinds at once would fail the comparison.
    for (const auto& [kind, reloaded] :
        {std::pair{WidgetPerformanceKind::cpu, "vesk.cpu"}, std::pair{WidgetPerformanceKind::gpu, "vesk.gpu"}}) {
        IntentBench bench;
        EXPECT_EQ(
            bench.perform(RefreshPerformanceWidget::name, RefreshPerformanceWidget(kind).args()), Outcome::success());
        EXPECT_EQ(bench.widgets.requests(), QStringList{QString::fromLatin1(reloaded)});
        EXPECT_EQ(bench.events, hooksAround);
    }
}

// Where the main program's work is not there (the widget extension, the helper), the three
// intents refuse with the text that names the main program, between paired hooks.
TEST(MainProgramIntents, RefuseWithTheirTextsWhereTheWorkIsNotThere)
{
    // The order here is that of the texts below, since the loop pairs them by index.
    const std::vector<std::pair<QString, json::Object>> intents{
        {ScanCacheWidget::name, json::Object::object()},
        {EmptyTrashWidget::name, json::Object::object()},
        {WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::toggle).args()},
    };
    const QStringList texts{QStringLiteral("Open Tallowmere to use your authorized cache folder."),
        QStringLiteral("Open Tallowmere to use your Trash authorization."),
        QStringLiteral("The Music action must run in Tallowmere.")};
    // The refusal must not depend on the hooks: without them the completion still arrives, and
    // "done" is the only event.
    for (bool hooks : {true, false}) {
        for (std::size_t i = 0; i < intents.size(); ++i) {
            IntentBench bench({}, hooks);
            // The cast is there because QStringList takes a signed index while the vector is
            // counted with an unsigned one.
            EXPECT_EQ(bench.perform(intents[i].first, intents[i].second), Outcome::failure(texts[qsizetype(i)]));
            EXPECT_EQ(bench.events, hooks ? hooksAround : QStringList{QStringLiteral("done")});
            EXPECT_TRUE(bench.widgets.requests().isEmpty());
        }
    }

    // The music intent's build there does not look at its action.
    IntentBench bench;
    // Called directly, past the registry, because the registry would have to read the action from
    // parameters first. The empty braces stand for main-program work with none of its functions
    // set. The completion notes the error's text where the bench would note "done", so the third
    // event must be the music refusal.
    WidgetMusicIntent().perform({bench.hardware, bench.widgets, bench.execution, {}},
        [&](std::optional<VeskError> error) { bench.events << (error ? error->message() : QString()); });
    EXPECT_EQ(bench.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end"), texts[2]}));
}

TEST(MainProgramIntents, AwaitTheWorkAndEndBeforeReportingItsOutcome)
{
    // One intent with its parameters, and in asked the note HeldWork makes when that intent
    // reaches its work.
    struct Case {
        QString name;
        json::Object args;
        QString asked;
    };
    const std::vector<Case> cases{
        {ScanCacheWidget::name, json::Object::object(), QStringLiteral("scan")},
        {EmptyTrashWidget::name, json::Object::object(), QStringLiteral("empty trash")},
        {WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::backTen).args(),
            QStringLiteral("music backTen")},
    };
    for (const Case& c : cases) {
        // An absent text means the work succeeds; a present one is the error it fails with, which
        // must reach the caller unchanged.
        for (const std::optional<QString>& failure :
            {std::optional<QString>(), std::optional<QString>(QStringLiteral("It failed."))}) {
            // Declared before the bench, so it is destroyed after the registry whose functions
            // point into it.
            HeldWork held;
            IntentBench bench;
            held.events = &bench.events;
            // The events pointer is set first, as the registered work writes through it as soon as
            // an intent is performed.
            registerWidgetIntents(bench.registry, {bench.hardware, bench.widgets, bench.execution, held.work()});

            Outcome outcome;
            // Goes to the registry itself, because no outcome exists yet when this call returns:
            // it comes only once the test calls the held completion.
            bench.registry.perform(c.name, c.args, [&](std::optional<VeskError> error) {
                outcome = error ? Outcome::failure(error->message()) : Outcome::success();
                bench.events << QStringLiteral("done");
            });
            // At this point the begin hook has run and the work was asked for, but neither "end"
            // nor "done" may appear while the completion is held.
            EXPECT_EQ(bench.events, (QStringList{QStringLiteral("begin"), c.asked})) << "the intent awaits its work";
            // An assertion that stops the test, since the next line takes the first element and an
            // empty vector has none.
            ASSERT_EQ(held.pending.size(), 1u);
            held.pending.front()(failure ? std::optional<VeskError>(VeskError(*failure)) : std::nullopt);
            // A second completion of the same work is not a second end.
            held.pending.front()(std::nullopt);
            EXPECT_EQ(outcome, failure ? Outcome::failure(*failure) : Outcome::success());
            // Comparing the whole list proves that the second completion added neither another
            // "end" nor another "done".
            EXPECT_EQ(bench.events,
                (QStringList{QStringLiteral("begin"), c.asked, QStringLiteral("end"), QStringLiteral("done")}));
        }
    }
}

TEST(MainProgramIntents, TwoRunningAtOnceBeginTwiceBeforeEitherEnds)
{
    HeldWork held;
    IntentBench bench;
    held.events = &bench.events;
    // The first counts executions begun and not yet ended, the second the highest value it
    // reached. With two overlapping intents they go 1, 2 and then 1, 0, while the peak stays at 2;
    // if they ran one after the other the peak would be 1.
    int running = 0;
    int most = 0;
    bench.execution.onBegin = [&] { most = std::max(most, ++running); };
    bench.execution.onEnd = [&] { --running; };
    registerWidgetIntents(bench.registry, {bench.hardware, bench.widgets, bench.execution, held.work()});

    int finished = 0;
    // Neither intent can finish here, as HeldWork keeps both completions until the loop below
    // calls them.
    bench.registry.perform(ScanCacheWidget::name, json::Object::object(), [&](auto) { ++finished; });
    bench.registry.perform(
        WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::next).args(), [&](auto) { ++finished; });
    EXPECT_EQ(running, 2);
    // The scan, asked first, completes first while the music intent is still running. Each
    // completion must therefore end only its own execution.
    for (auto& done : held.pending)
        done(std::nullopt);
    EXPECT_EQ(most, 2);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(finished, 2);
}

TEST(IntentRegistry, RefusesUnknownNamesAndParametersThatDoNotFit)
{
    // All four calls share one bench, so its events at the end cover every refusal together.
    IntentBench bench;
    EXPECT_EQ(bench.perform(QStringLiteral("OpenEverything")),
        Outcome::failure(QStringLiteral("No intent named OpenEverything runs in this program.")));
    const auto badArgs =
        Outcome::failure(QStringLiteral("The intent WidgetSoundIntent does not take these parameters."));
    // Three ways not to fit: no action at all, a text that names no case, and a number where a
    // text is expected. All give the same message.
    EXPECT_EQ(bench.perform(WidgetSoundIntent::name), badArgs);
    EXPECT_EQ(bench.perform(WidgetSoundIntent::name, json::Object{{"action", "louder"}}), badArgs);
    EXPECT_EQ(bench.perform(WidgetSoundIntent::name, json::Object{{"action", 2}}), badArgs);
    // Four refusals leave four "done" and no "begin", so names and parameters are checked before
    // the hooks are reached.
    EXPECT_EQ(bench.events,
        (QStringList{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("done")}))
        << "nothing began";
}

TEST(IntentRegistry, PerformsOnTheMainThreadWhenAskedFromAnother)
{
    IntentBench bench;
    QThread* performedOn = nullptr;
    // Takes the place of the bench's own begin hook. It runs as part of performing the intent, so
    // the thread it sees is the one the intent runs on.
    bench.execution.onBegin = [&] { performedOn = QThread::currentThread(); };
    bool completed = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        bench.registry.perform(RefreshPerformanceWidget::name,
            RefreshPerformanceWidget(WidgetPerformanceKind::cpu).args(), [&](auto) { completed = true; });
    }));
    worker->start();
    // Waiting here blocks the main thread without running its event loop. The worker can finish
    // only if perform hands the intent over and returns; were it to wait for the outcome, this
    // would time out.
    ASSERT_TRUE(worker->wait(5000));
    // Now the main event loop turns, which lets the handed-over intent run and complete. Asserted,
    // because the checks below mean nothing before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 5000));
    EXPECT_EQ(performedOn, QThread::currentThread());
    EXPECT_EQ(bench.widgets.requests(), QStringList{QStringLiteral("vesk.cpu")});
}

TEST(IntentDeclarations, NoneIsOfferedNorOpensTheAppAndOnlyThreeNeedTheMainProgram)
{
    IntentBench bench;
    const auto declared = bench.registry.declarations();
    ASSERT_EQ(declared.size(), 5u);
    // Collects the names by what each declaration answers, to be compared as a whole: an intent
    // wrongly confined to the main program fails as surely as one wrongly left free.
    std::set<QString> mainOnly;
    for (const IntentDeclaration& d : declared) {
        EXPECT_FALSE(d.isDiscoverable) << qPrintable(d.name);
        EXPECT_FALSE(d.opensApp()) << qPrintable(d.name);
        EXPECT_FALSE(d.description) << qPrintable(d.name);
        if (d.runsOnlyInMainProgram())
            mainOnly.insert(d.name);
        if (d.parameter) {
            // No default, and every case offered with a text to show.
            EXPECT_FALSE(d.parameter->defaultValue);
            EXPECT_FALSE(d.parameter->cases.empty());
        }
    }
    EXPECT_EQ(mainOnly, (std::set{ScanCacheWidget::name, EmptyTrashWidget::name, WidgetMusicIntent::name}));
}

// What each intent declares, field by field, as the widgets' buttons and the system see it.
TEST(IntentDeclarations, EachDeclaresItsTitleParameterModesAndTargets)
{
    using namespace platform::intents;
    // The expected parameter in plain literals, so a changed key or case name in the program shows
    // up here instead of changing both sides at once.
    struct Parameter {
        const char* key;
        const char* title;
        const char* typeDisplay;
        QStringList cases;
    };
    struct Row {
        QString name;
        const char* title;
        std::optional<Parameter> parameter;
        // Three states: absent means the intent declares nothing about opening the app, which is
        // not the same as declaring false. Only the refresh intent leaves it absent.
        std::optional<bool> openAppWhenRun;
        SupportedModes modes;
        ExecutionTarget targets;
        bool audioPlayback;
    };
    // The music intent is the only row with audio playback. The sound intent works in the
    // background too, but is not bound to the main program.
    const Row rows[] = {
        {RefreshPerformanceWidget::name, "Refresh CPU or GPU",
            Parameter{"kind", "Reading", "Performance reading", {"cpu", "gpu"}}, std::nullopt,
            SupportedModes::platformDefault, ExecutionTarget::platformDefault, false},
        {ScanCacheWidget::name, "Scan Selected Cache", std::nullopt, false, SupportedModes::background,
            ExecutionTarget::mainProgram, false},
        {EmptyTrashWidget::name, "Empty Trash", std::nullopt, false, SupportedModes::background,
            ExecutionTarget::mainProgram, false},
        {WidgetMusicIntent::name, "Control Music",
            Parameter{"action", "Action", "Music control", {"previous", "toggle", "next", "backTen", "forwardTen"}},
            false, SupportedModes::background, ExecutionTarget::mainProgram, true},
        {WidgetSoundIntent::name, "Control Sound Output",
            Parameter{"action", "Action", "Sound control", {"lower", "mute", "raise"}}, false,
            SupportedModes::background, ExecutionTarget::platformDefault, false},
    };
    IntentBench bench;
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.name));
        const IntentDeclaration* d = bench.registry.declaration(row.name);
        // Stops the test on a missing declaration, since everything below reads through the
        // pointer.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->title, QString::fromUtf8(row.title));
        EXPECT_EQ(d->openAppWhenRun, row.openAppWhenRun);
        EXPECT_EQ(d->supportedModes, row.modes);
        EXPECT_EQ(d->allowedExecutionTargets, row.targets);
        EXPECT_EQ(d->audioPlayback, row.audioPlayback);
        // Both must have a parameter or both must lack one. After this, testing the row alone is
        // enough before reading either.
        ASSERT_EQ(d->parameter.has_value(), row.parameter.has_value());
        if (!row.parameter)
            continue;
        EXPECT_EQ(d->parameter->key, QString::fromUtf8(row.parameter->key));
        EXPECT_EQ(d->parameter->title, QString::fromUtf8(row.parameter->title));
        EXPECT_EQ(d->parameter->typeDisplay, QString::fromUtf8(row.parameter->typeDisplay));
        // Compared as lists, so the order of the cases counts as well as their names.
        EXPECT_EQ(QStringList(d->parameter->cases.begin(), d->parameter->cases.end()), row.parameter->cases);
    }
}

// The texts shortcuts and the system show for each case.
TEST(IntentDeclarations, EachCaseShowsItsOwnText)
{
    using platform::intents::displayText;
    const std::pair<QString, const char*> cases[] = {
        {displayText(WidgetPerformanceKind::cpu), "CPU"},
        {displayText(WidgetPerformanceKind::gpu), "GPU"},
        {displayText(WidgetMusicAction::previous), "Previous Track"},
        {displayText(WidgetMusicAction::toggle), "Play or Pause"},
        {displayText(WidgetMusicAction::next), "Next Track"},
        {displayText(WidgetMusicAction::backTen), "Back 10 Seconds"},
        {displayText(WidgetMusicAction::forwardTen), "Forward 10 Seconds"},
        {displayText(WidgetSoundAction::lower), "Lower Volume"},
        {displayText(WidgetSoundAction::mute), "Toggle Mute"},
        {displayText(WidgetSoundAction::raise), "Raise Volume"},
    };
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(shown, QString::fromUtf8(expected));
    // A step is a sixteenth of the full volume: 1 / 16 = 0.0625. That number is exact in binary,
    // so plain equality works. Mute has no step at all, which differs from a step of zero.
    EXPECT_EQ(volumeStep(WidgetSoundAction::lower), -0.0625);
    EXPECT_EQ(volumeStep(WidgetSoundAction::raise), 0.0625);
    EXPECT_EQ(volumeStep(WidgetSoundAction::mute), std::nullopt);
}

// Each reloader in the table of kinds reloads exactly the kinds whose rows name it.
TEST(WidgetKinds, TheTableAgreesWithWhatTheReloadersAskFor)
{
    std::set<QString> kinds;
    for (const auto& entry : WidgetKinds::all())
        kinds.insert(entry.kind);
    // The eleven modules below, the music sleeve and the clock make 13. With a kind of its own for
    // each, the table has no room for one this test does not name.
    EXPECT_EQ(kinds.size(), 13u);
    for (Module module : {Module::overview, Module::audio, Module::power, Module::network, Module::storage,
             Module::music, Module::calendar, Module::cpu, Module::gpu, Module::cleanup, Module::weather})
        EXPECT_TRUE(kinds.contains(WidgetKinds::of(module))) << rawValue(module);
    EXPECT_TRUE(kinds.contains(MusicWidgetKinds::sleeve));
    EXPECT_TRUE(kinds.contains(QStringLiteral("vesk.clock")));

    using Reloader = WidgetKinds::Reloader;
    {
        IntentBench bench;
        // The device gets a settable volume but no mute, which is enough for a raise to succeed
        // and so to reach its reloads.
        const auto device = bench.audio.addDevice(QStringLiteral("s"), QStringLiteral("S"));
        bench.audio.setProperty(device, platform::audio::address::virtualMainVolume, 0.5f, true);
        bench.audio.setDefaultOutput(device);
        // A refused raise would request no reloads, so the test stops here rather than compare an
        // empty set.
        ASSERT_EQ(bench.perform(WidgetSoundIntent::name, WidgetSoundIntent(WidgetSoundAction::raise).args()),
            Outcome::success());
        EXPECT_EQ(asSet(bench.widgets.requests()), asSet(WidgetKinds::reloadedBy(Reloader::soundIntent)));
    }
    {
        IntentBench bench;
        // Each kind reloads only its own widget, so all of them are performed on one bench and
        // their requests added up before the comparison.
        for (auto kind : platform::intents::allCases<WidgetPerformanceKind>())
            bench.perform(RefreshPerformanceWidget::name, RefreshPerformanceWidget(kind).args());
        EXPECT_EQ(asSet(bench.widgets.requests()), asSet(WidgetKinds::reloadedBy(Reloader::refreshIntent)));
    }
    platform::widgets::SimulatedWidgetCenter widgets;
    MusicWidgetKinds::reload(widgets);
    // Checked as a list first, which fixes the order and rules out repeats; the set comparison
    // after it cannot see either.
    EXPECT_EQ(widgets.requests(), (QStringList{QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}));
    EXPECT_EQ(asSet(widgets.requests()), asSet(WidgetKinds::reloadedBy(Reloader::musicWidgetKinds)));
}
