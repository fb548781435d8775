// The focus cycle controller's states and transitions, its store under the defaults and the one
// deadline timer, on the manual clock.
#include "app/focus/FocusCycleController.h"

#include "tests/focus/FocusFixture.h"
#include "tests/support/ExpectedWarnings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Unlike the fixture of the controller tests, this one builds no controller by itself. Tests call
// make() when they are ready, which lets them set the clock or write the stored record first, and
// call it again to stand for a restart.
class FocusTransitions : public test::FocusFixture {
protected:
    // Asks for the day the manual clock stands in now, so a round credited to an earlier day does
    // not show up here.
    FocusDay today() const { return focus->journal().today(clock.now(), CalendarContext::current()); }
    // Something must be running, paused or waiting: with no progress there is nothing to
    // dereference. After a run ends, tests look at focus->progress() itself.
    const FocusProgress& progress() const { return *focus->progress(); }
    // Needs a segment that is counting down, since a paused or waiting one has no deadline.
    // Returned by value, so it outlives the change of segment.
    Date deadline() const { return *focus->progress()->deadline; }

    void setPlan(FocusPlan plan) { focus->setPlan(plan); }
    // Runs the current segment to its deadline and lets the deadline timer settle it.
    void runOut() { clock.advance(deadline().since(clock.now())); }
    // The wall clock passes the deadline by `late` seconds before the controller notices.
    void noticeLate(double late)
    {
        // Setting the wall clock does not run the armed timer, so the explicit reconcile() is what
        // discovers the passed deadline, exactly `late` seconds after it.
        clock.setWall(deadline().adding(late));
        focus->reconcile();
    }
};

} // namespace

TEST_F(FocusTransitions, AFourRoundCycleRunsItsRoundsAndBreaksAndFillsTheJournal)
{
    make();
    ASSERT_TRUE(focus->startCycle());
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(progress().stage, FocusStage::focus);
        EXPECT_EQ(progress().round, round);
        EXPECT_TRUE(focus->isFocusing());
        runOut();
        EXPECT_EQ(ended.back().stage, FocusStage::focus) << "told of the round that ended";
        EXPECT_EQ(ended.back().round, round);
        EXPECT_EQ(today().completed, round);
        EXPECT_DOUBLE_EQ(today().seconds, round * 25 * 60);
        // The last round has no break after it, and progress() could not be read any more.
        if (round == 4)
            break;
        // The break runs from now.
        EXPECT_EQ(progress().stage, FocusStage::rest);
        EXPECT_EQ(deadline(), clock.now().adding(300));
        EXPECT_FALSE(focus->isFocusing());
        EXPECT_EQ(told.back(), std::nullopt) << "a break is no session";
        EXPECT_EQ(focus->reading().detail, QStringLiteral("Break"));
        runOut();
        EXPECT_EQ(ended.back().stage, FocusStage::rest);
        // The next round waits for the user.
        EXPECT_TRUE(progress().waiting);
        EXPECT_EQ(progress().round, round + 1);
        EXPECT_EQ(focus->reading().value, QStringLiteral("25:00"));
        EXPECT_EQ(focus->reading().detail, QStringLiteral("Focus · round %1 of 4 · paused").arg(round + 1));
        EXPECT_DOUBLE_EQ(today().seconds, round * 25 * 60) << "breaks are not focus";
        // Resuming is also how a waiting round is begun: it takes the full 25 minutes and drops
        // the paused mark from the reading.
        focus->resume();
        EXPECT_EQ(focus->reading().detail, QStringLiteral("Focus · round %1 of 4").arg(round + 1));
    }
    EXPECT_FALSE(focus->progress()) << "the last round ends the cycle";
    // Four rounds and the three breaks between them.
    EXPECT_EQ(ended.size(), 7u);
    EXPECT_EQ(focus->reading().value, QStringLiteral("—"));
    EXPECT_EQ(focus->reading().detail, QStringLiteral("Ready"));
    EXPECT_EQ(clock.pendingCount(), 0u) << "no deadline timer is left armed";
}

TEST_F(FocusTransitions, WithAutomaticNextRoundsABreakLeadsStraightIntoTheNextRound)
{
    make();
    // Set before the start, because a running cycle refuses a new plan.
    setPlan({25, 5, 2, true});
    ASSERT_TRUE(focus->startCycle());
    // The first call ends round one and the second its break, which leaves the clock at the very
    // start of round two.
    runOut();
    runOut();
    EXPECT_EQ(progress().round, 2);
    EXPECT_FALSE(progress().waiting);
    EXPECT_EQ(deadline(), clock.now().adding(25 * 60));
    EXPECT_EQ(progress().segmentStart, clock.now());
}

TEST_F(FocusTransitions, AnEndNoticedWithinTheGraceIsToldAndMovesOnOtherwiseTheNextSegmentWaits)
{
    struct Case {
        FocusStage ending;
        double late;
        bool told;
        FocusStage next;
        bool waiting;
    };
    // The times lie one second either side of a grace of 120 seconds, for both kinds of segment.
    // Automatic rounds are switched on below, so a round that waits after a break does so because
    // of the lateness and not because of the plan.
    const Case cases[] = {
        {FocusStage::focus, 119, true, FocusStage::rest, false},
        {FocusStage::focus, 121, false, FocusStage::rest, true},
        {FocusStage::rest, 119, true, FocusStage::focus, false},
        {FocusStage::rest, 121, false, FocusStage::focus, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        SCOPED_TRACE(c.ending == FocusStage::rest ? "break" : "round");
        // Without this the new controller would load the previous case's run and refuse to start a
        // cycle.
        defaults->remove(FocusCycleController::defaultKey);
        make();
        setPlan({25, 5, 4, true});
        ASSERT_TRUE(focus->startCycle());
        // A break is reached by finishing the round before it; the end told for that round is
        // cleared next, so the count covers the late end alone.
        if (c.ending == FocusStage::rest)
            runOut();
        ended.clear();
        // Noticing the end replaces or clears the deadline, so the old one is kept here.
        const Date was = deadline();
        noticeLate(c.late);
        EXPECT_EQ(ended.size(), c.told ? 1u : 0u);
        EXPECT_EQ(progress().stage, c.next);
        EXPECT_EQ(progress().waiting, c.waiting);
        if (!c.waiting) {
            EXPECT_EQ(progress().segmentStart, clock.now()) << "the next segment runs from the moment of noticing";
        }
        // The journal gets 1500 seconds whether the end was noticed 119 or 121 seconds late, not
        // 1619 or 1621. Whether the end was told makes no difference to the credit or the count.
        if (c.ending == FocusStage::focus) {
            EXPECT_EQ(today().completed, 1);
            EXPECT_DOUBLE_EQ(today().seconds, 25 * 60) << "credited up to the deadline, not to the noticing";
        }
        EXPECT_LE(was, clock.now());
    }
}

TEST_F(FocusTransitions, ARoundMissedInSuspendIsCreditedAndCountedAndItsBreakWaits)
{
    make();
    ASSERT_TRUE(focus->startCycle());
    // No reconcile() follows: the controller settles the missed deadline by itself when the clock
    // wakes.
    clock.suspend(3600);
    EXPECT_TRUE(ended.empty()) << "an hour late: no end is told";
    EXPECT_DOUBLE_EQ(today().seconds, 25 * 60);
    EXPECT_EQ(today().completed, 1);
    ASSERT_TRUE(focus->progress());
    EXPECT_EQ(progress().stage, FocusStage::rest);
    EXPECT_TRUE(progress().waiting);
    // A waiting break has not used up any of its time while the machine slept; it keeps its full
    // five minutes until resumed.
    EXPECT_DOUBLE_EQ(progress().remaining, 300);
    EXPECT_EQ(focus->reading().value, QStringLiteral("5:00"));
    EXPECT_EQ(focus->reading().detail, QStringLiteral("Break · paused"));
}

TEST_F(FocusTransitions, PausingAfterTheDeadlineSettlesTheRoundThenPausesTheBreak)
{
    make();
    ASSERT_TRUE(focus->startCycle());
    clock.setWall(deadline().adding(30));
    // At 30 seconds past the deadline the round is over but not yet settled. The pause has to
    // settle it first, which tells the end and starts the break at this moment, and then stops
    // that break with its 300 seconds untouched. Pausing the round itself would leave it uncounted
    // with nothing remaining.
    focus->pause();
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(today().completed, 1);
    EXPECT_EQ(progress().stage, FocusStage::rest);
    EXPECT_TRUE(progress().paused());
    EXPECT_DOUBLE_EQ(progress().remaining, 300);
}

TEST_F(FocusTransitions, PausingCreditsUpToNowAndResumingCountsTheRestFromThen)
{
    make();
    ASSERT_TRUE(focus->startCycle());
    clock.advance(15 * 60);
    focus->pause();
    // 1500 seconds less the 900 that ran. The same 900 go to the journal at the pause, without
    // waiting for the round to end.
    EXPECT_DOUBLE_EQ(progress().remaining, 600);
    EXPECT_DOUBLE_EQ(today().seconds, 15 * 60);
    EXPECT_EQ(told.back(), std::nullopt);
    EXPECT_EQ(clock.pendingCount(), 0u) << "nothing is armed while paused";
    clock.advance(3600);
    focus->resume();
    EXPECT_EQ(deadline(), clock.now().adding(600));
    // The 600 seconds after the resume join the 900 credited earlier and make 1500; a credit
    // reckoned from the round's first start would add the hour in between.
    runOut();
    EXPECT_DOUBLE_EQ(today().seconds, 25 * 60) << "the pause is not focus";
}

TEST_F(FocusTransitions, NothingStartsWhileARunIsPausedOrWaiting)
{
    // Ways to hold a run that does not count down. Plain function pointers cannot capture, so the
    // controller and the clock are handed in.
    const std::pair<const char*, void (*)(FocusCycleController&, platform::clock::ManualClock&)> states[] = {
        {"paused", [](FocusCycleController& f, platform::clock::ManualClock&) { f.pause(); }},
        {"waiting for the break",
            [](FocusCycleController& f, platform::clock::ManualClock& c) {
                // Ten minutes late is past the grace, so the round is settled and its break waits.
                c.setWall(f.progress()->deadline->adding(600));
                f.reconcile();
            }},
        {"waiting for the next round",
            [](FocusCycleController& f, platform::clock::ManualClock& c) {
                // Runs the round out on time, which starts the break; skipping that break then
                // leaves round two waiting, as the default plan has no automatic rounds.
                c.advance(f.progress()->deadline->since(c.now()));
                f.skipBreak();
            }},
    };
    for (const auto& [what, enter] : states) {
        SCOPED_TRACE(what);
        defaults->remove(FocusCycleController::defaultKey);
        make();
        ASSERT_TRUE(focus->startCycle());
        enter(*focus, clock);
        // A copy of the whole saved state, so a refused start that touched the plan, the progress
        // or the journal would show.
        const auto before = focus->saved();
        // This local hides the fixture's list of the same name, which is why the list is reached
        // through `this`. Its length shows that a refusal notifies nobody.
        const auto told = this->told.size();
        EXPECT_FALSE(focus->startCycle());
        EXPECT_FALSE(focus->startSingle(clock.now().adding(600)));
        EXPECT_FALSE(focus->startTimer(5));
        EXPECT_EQ(focus->saved(), before);
        EXPECT_EQ(this->told.size(), told);
    }
}

TEST_F(FocusTransitions, SkippingABreakPreparesTheNextRoundAndDoesNothingInARound)
{
    struct Case {
        const char* what;
        bool automatic;
        void (*enter)(FocusCycleController&, platform::clock::ManualClock&);
        // Whether the round after the skipped break waits to be resumed. It follows the plan's
        // automatic flag, not the state the break was in.
        bool waits;
    };
    // Advancing by the time left until the deadline ends the round on time, so the break starts at
    // once.
    const auto runningBreak = [](FocusCycleController& f, platform::clock::ManualClock& c) {
        c.advance(f.progress()->deadline->since(c.now()));
    };
    const Case cases[] = {
        {"a running break", false, runningBreak, true},
        {"a running break, automatic", true, runningBreak, false},
        {"a paused break", false,
            [](FocusCycleController& f, platform::clock::ManualClock& c) {
                c.advance(f.progress()->deadline->since(c.now()));
                f.pause();
            },
            true},
        {"a waiting break", true,
            [](FocusCycleController& f, platform::clock::ManualClock& c) {
                // Sleeps until 600 seconds past the round's deadline, so the break waits even
                // under an automatic plan. Skipping it still starts the next round straight away.
                c.suspend(f.progress()->deadline->since(c.now()) + 600);
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults->remove(FocusCycleController::defaultKey);
        make();
        setPlan({25, 5, 4, c.automatic});
        ASSERT_TRUE(focus->startCycle());
        // Taken in the round, where skipping must leave the saved state equal to this copy.
        const auto inRound = focus->saved();
        focus->skipBreak();
        EXPECT_EQ(focus->saved(), inRound) << "nothing in a focus round";
        c.enter(*focus, clock);
        ASSERT_EQ(progress().stage, FocusStage::rest);
        focus->skipBreak();
        EXPECT_EQ(progress().stage, FocusStage::focus);
        EXPECT_EQ(progress().round, 2);
        EXPECT_EQ(progress().waiting, c.waits);
        // A running round has a deadline and a waiting one has none; both hold the full 25 minutes
        // as their remainder.
        EXPECT_EQ(progress().deadline.has_value(), !c.waits);
        EXPECT_DOUBLE_EQ(progress().remaining, 25 * 60);
    }
}

TEST_F(FocusTransitions, APlanIsStoredOnlyWhileIdleAndOnlyWhenValid)
{
    make();
    setPlan({50, 10, 6, true});
    EXPECT_EQ(focus->plan(), (FocusPlan{50, 10, 6, true}));
    EXPECT_TRUE(told.empty()) << "a plan is no change of the running state";
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->plan, focus->plan());
    // Refused for its 181 minutes, one past the limit; the earlier plan stays whole.
    setPlan({181, 10, 6, true});
    EXPECT_EQ(focus->plan().minutes, 50);
    ASSERT_TRUE(focus->startCycle());
    // This plan is valid and is refused because a cycle runs. The run keeps the six rounds it was
    // started with.
    setPlan({15, 5, 2, false});
    EXPECT_EQ(focus->plan().minutes, 50);
    EXPECT_EQ(progress().plan.rounds, 6);
}

TEST_F(FocusTransitions, ARoundEndingAtMidnightCountsOnTheDayItWasWorked)
{
    const CalendarContext calendar = CalendarContext::current();
    const QDate day = calendar.day(clock.now());
    // 25 minutes before the next midnight, so the round's deadline is exactly the first moment of
    // the new day. Starting from that day's own beginning also holds when the clocks change and a
    // day is not 24 hours long.
    clock.setWall(calendar.startOfDay(day.addDays(1)).adding(-25 * 60));
    make();
    ASSERT_TRUE(focus->startCycle());
    runOut();
    ASSERT_EQ(focus->journal().days.size(), 1u);
    // By now the clock reads the next day, so the day is looked up in the journal directly;
    // today() would ask for the wrong one.
    EXPECT_EQ(focus->journal().days.front().day, calendar.startOfDay(day));
    EXPECT_EQ(focus->journal().days.front().completed, 1);
}

TEST_F(FocusTransitions, APlainTimerNeverReachesTheJournal)
{
    make();
    ASSERT_TRUE(focus->startTimer(10));
    // A plain timer counts down like a single focus timer but opens no session and is not
    // focusing, and so has nothing to credit.
    EXPECT_FALSE(focus->session());
    EXPECT_FALSE(focus->isFocusing());
    runOut();
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_TRUE(focus->journal().days.empty());
}

TEST_F(FocusTransitions, AClockSetBackWaitsForTheDeadlineAgain)
{
    make();
    ASSERT_TRUE(focus->startCycle());
    const Date was = deadline();
    // The wall clock loses 600 seconds while the timer's own wait is unaffected. After 1500
    // seconds the timer fires with the wall clock at 900 seconds past the start, and the
    // controller must wait for the missing 600 instead of ending the round early.
    clock.setWall(clock.now().adding(-600));
    clock.advance(25 * 60); // the timer fires with the wall clock ten minutes short
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(progress().stage, FocusStage::focus);
    EXPECT_EQ(clock.pendingCount(), 1u) << "re-armed";
    // Advances the 600 seconds still missing on the wall clock, so the round ends at its original
    // deadline.
    clock.advance(was.since(clock.now()));
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(progress().stage, FocusStage::rest);
}

TEST_F(FocusTransitions, ARestartContinuesTheStoredRoundAndEndsItAtItsDeadline)
{
    make();
    setPlan({30, 5, 2, false});
    ASSERT_TRUE(focus->startCycle());
    // Ten of the thirty minutes pass before the restart, and the twenty advanced after it reach
    // the stored deadline.
    clock.advance(600);
    const auto before = focus->saved();
    make(); // the next start of the program
    EXPECT_EQ(focus->saved().progress, before.progress);
    EXPECT_EQ(focus->plan().minutes, 30);
    clock.advance(20 * 60);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(progress().stage, FocusStage::rest);
    // The journal receives the full 1800 seconds, including the 600 that ran before the restart.
    EXPECT_DOUBLE_EQ(today().seconds, 30 * 60);
    EXPECT_EQ(stored()->progress, focus->progress()) << "every change is stored";
}

TEST_F(FocusTransitions, AnActiveOlderSessionIsTakenOverOnceAndOnlyWhenNothingIsStored)
{
    // Writes a session under the older key: it began `startAgo` seconds before now and ends
    // `endIn` seconds after, so a negative `endIn` makes one that is already over.
    const auto legacy = [this](double startAgo, double endIn) {
        defaults->setData(FocusCycleController::defaultLegacyKey,
            encode(
                FocusSession{clock.now().adding(-startAgo), clock.now().adding(endIn), QStringLiteral("Work"), true}));
    };
    legacy(300, 900);
    make();
    ASSERT_TRUE(focus->progress());
    EXPECT_TRUE(progress().single);
    EXPECT_EQ(progress().name, QStringLiteral("Work"));
    EXPECT_TRUE(progress().keepAwake);
    EXPECT_EQ(deadline(), clock.now().adding(900));
    // While a deadline is set, this holds the whole length of the session, 300 seconds gone plus
    // 900 to come, and not the time left.
    EXPECT_DOUBLE_EQ(progress().remaining, 1200);
    EXPECT_FALSE(defaults->contains(FocusCycleController::defaultLegacyKey));
    EXPECT_TRUE(stored());

    // An expired one is not taken over and stays until the next store.
    defaults->remove(FocusCycleController::defaultKey);
    // Ended one second ago. The key of the newer store was removed just before, so expiry is the
    // sole reason it is not taken over.
    legacy(900, -1);
    make();
    EXPECT_FALSE(focus->progress());
    EXPECT_TRUE(defaults->contains(FocusCycleController::defaultLegacyKey));
    // The first start stores a record, and that store clears the older key as well.
    ASSERT_TRUE(focus->startTimer(1));
    EXPECT_FALSE(defaults->contains(FocusCycleController::defaultLegacyKey));

    // Anything stored under the key, even a record that does not decode, rules it out.
    test::ExpectedWarnings warned("vesk.focus");
    // Broken JSON still counts as something stored, so the older session is passed over although
    // it has 900 seconds left.
    defaults->setText(FocusCycleController::defaultKey, QStringLiteral("{"));
    legacy(300, 900);
    make();
    EXPECT_FALSE(focus->progress());
}

TEST_F(FocusTransitions, AStoredRecordThatDoesNotDecodeIsKeptAsideOnceAndReplacedByTheDefault)
{
    test::ExpectedWarnings warned("vesk.focus");
    const QByteArray bad = R"({"plan":{"minutes":50,"breakMinutes":10,"rounds":6,"automaticNextRound":true}})";
    defaults->setData(FocusCycleController::defaultKey, bad);
    make();
    EXPECT_EQ(focus->saved(), FocusCycleSaved());
    EXPECT_EQ(defaults->data(QStringLiteral("vesk-focus-cycle-v1-unreadable")), bad);
    EXPECT_EQ(defaults->data(FocusCycleController::defaultKey), bad) << "left until the next change";
    // The second start meets the same undecodable record, but the copy set aside already exists,
    // so it neither copies nor warns again.
    make();
    EXPECT_EQ(warned.count(), 1) << "copied and told once";
    ASSERT_TRUE(focus->startTimer(5));
    // Starting the timer writes a readable record over the bad one; the copy keeps the original
    // bytes.
    EXPECT_TRUE(stored());
    EXPECT_EQ(defaults->data(QStringLiteral("vesk-focus-cycle-v1-unreadable")), bad);
}

TEST_F(FocusTransitions, AnInvalidStoredPlanOrRunIsDroppedAtLoad)
{
    // `change` spoils one part of a valid record, and `keepsPlan` says whether the plan is
    // expected to survive the load.
    struct Case {
        const char* what;
        void (*change)(FocusCycleSaved&);
        bool keepsPlan;
    };
    const Case cases[] = {
        {"a deadline 30 hours out",
            [](FocusCycleSaved& s) { s.progress->deadline = s.progress->segmentStart->adding(30 * 3600); }, true},
        {"remaining -1",
            [](FocusCycleSaved& s) {
                s.progress->deadline.reset();
                s.progress->remaining = -1;
            },
            true},
        {"round 9 of 4", [](FocusCycleSaved& s) { s.progress->round = 9; }, true},
        {"a plan of 0 rounds", [](FocusCycleSaved& s) { s.plan.rounds = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults->remove(FocusCycleController::defaultKey);
        make();
        setPlan({50, 10, 4, false});
        ASSERT_TRUE(focus->startCycle());
        // A copy of a real running record, so apart from the spoiled part everything in it is what
        // the controller itself stores.
        FocusCycleSaved saved = focus->saved();
        // The controller is gone before its record is rewritten, and the make() below loads the
        // changed one as a new start would.
        focus.reset();
        c.change(saved);
        // With the run removed, the plan is the one invalid thing left in the record, so falling
        // back to the default plan can be put down to it.
        if (!c.keepsPlan)
            saved.progress.reset();
        defaults->setData(FocusCycleController::defaultKey, encode(saved));
        make();
        EXPECT_FALSE(focus->progress());
        EXPECT_EQ(focus->plan(), c.keepsPlan ? (FocusPlan{50, 10, 4, false}) : FocusPlan());
        // A dropped run must not leave its deadline timer behind.
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
}

TEST_F(FocusTransitions, EverySubscriberHearsTheChangesAndTheEnds)
{
    make();
    // These spies listen beside the fixture's own record of what it was told, so both have to hear
    // the same events.
    QSignalSpy changes(focus.get(), &FocusCycleController::changed);
    QSignalSpy ends(focus.get(), &FocusCycleController::segmentEnded);
    ASSERT_TRUE(focus->startSingle(clock.now().adding(60), QStringLiteral("Desk"), true));
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(told.back()->deskName, QStringLiteral("Desk"));
    clock.advance(60);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(ends.count(), 1);
    // One change for the start and one for the end; a single timer has no next segment that could
    // add a third.
    EXPECT_EQ(changes.count(), 2);
}
