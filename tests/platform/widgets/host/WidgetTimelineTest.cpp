// One widget's timeline on the manual clock: swaps at the entries' dates, the reload policies,
// follow-ups, silent providers and clocks that jump.
#include "FakeProvider.h"
#include "platform/clock/ManualClock.h"
#include "platform/widgets/host/WidgetTimeline.h"
#include "tests/support/ExpectedWarnings.h"

#include <functional>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
using platform::widgets::ReloadPolicy;
using platform::widgets::WidgetTimeline;

namespace {

// Constructing the timeline already asks the provider, so each test starts with one open request
// and the placeholder showing. The timeline is declared after the clock and the provider it refers
// to and is therefore destroyed before them. It is optional so that a test can remove it early.
struct Fixture {
    platform::clock::ManualClock clock;
    FakeProvider provider;
    std::optional<WidgetTimeline> timeline;
    Date t0 = clock.now();

    Fixture() { timeline.emplace(provider, platform::widgets::TimelineContext{}, clock); }
    Date at(double seconds) const { return t0.adding(seconds); }
    // 61 minutes from t0, as the clock lays them out.
    std::vector<Date> hour() const
    {
        // Both ends are included: entry i lies at 60 * i seconds, from 0 to 3600, so its serial is
        // also its minute.
        std::vector<Date> minutes;
        for (int i = 0; i <= 60; ++i)
            minutes.push_back(at(60.0 * i));
        return minutes;
    }
    int shown() const { return serialOf(timeline->entry()); }
};

} // namespace

TEST(WidgetTimeline, ShowsThePlaceholderThenSwapsAtEachDate)
{
    Fixture f;
    EXPECT_EQ(f.shown(), -1);
    ASSERT_EQ(f.provider.requests.size(), 1u);
    // The spy starts after the placeholder is in place, so the three changes counted below are the
    // answer itself and the swaps at 40 and 100 seconds.
    QSignalSpy changes(&*f.timeline, &WidgetTimeline::entryChanged);
    // The first entry lies in the past, so it shows at once.
    f.provider.answer({f.at(-20), f.at(40), f.at(100)}, ReloadPolicy::never());
    EXPECT_EQ(f.shown(), 0);
    EXPECT_EQ(f.clock.pendingCount(), 1u); // one wait for the next instant, none per entry
    // The two steps close in on the date: at 39.9 seconds the old entry must still show, at 40 the
    // new one.
    f.clock.advance(39.9);
    EXPECT_EQ(f.shown(), 0);
    f.clock.advance(0.1);
    EXPECT_EQ(f.shown(), 1);
    f.clock.advance(60);
    EXPECT_EQ(f.shown(), 2);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(f.clock.pendingCount(), 0u);
    EXPECT_TRUE(f.provider.requests.empty());
}

TEST(WidgetTimeline, EntriesAllInTheFutureShowTheFirst)
{
    Fixture f;
    // With no entry due yet, the earliest one stands in for the present. Its own date at 30
    // seconds then changes nothing, and the next swap comes at 90.
    f.provider.answer({f.at(30), f.at(90)}, ReloadPolicy::never());
    EXPECT_EQ(f.shown(), 0);
    f.clock.advance(30);
    EXPECT_EQ(f.shown(), 0);
    f.clock.advance(60);
    EXPECT_EQ(f.shown(), 1);
}

TEST(WidgetTimeline, ReloadPolicies)
{
    struct Case {
        const char* name;
        std::function<ReloadPolicy(const Fixture&)> policy;
        double reloadsAt; // seconds after t0; negative: never
    };
    const Case cases[] = {
        {"at end asks once the last date has come", [](const Fixture&) { return ReloadPolicy::atEnd(); }, 120},
        {"after a date asks then", [](const Fixture& f) { return ReloadPolicy::after(f.at(75)); }, 75},
        {"after a date beyond the entries", [](const Fixture& f) { return ReloadPolicy::after(f.at(500)); }, 500},
        {"never asks no more", [](const Fixture&) { return ReloadPolicy::never(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectedWarnings unanswered("vesk.platform.widgets"); // the reload is left to fall silent
        Fixture f;
        f.provider.answer({f.at(0), f.at(60), f.at(120)}, c.policy(f));
        // The policy that doesn't reload is watched up to 1000 seconds. The others are checked
        // half a second before their moment and at it: for the end of the entries, no request at
        // 119.5 and one at 120.
        const double end = c.reloadsAt < 0 ? 1000 : c.reloadsAt;
        f.clock.advance(end - 0.5);
        EXPECT_TRUE(f.provider.requests.empty());
        f.clock.advance(0.5);
        EXPECT_EQ(f.provider.requests.size(), c.reloadsAt < 0 ? 0u : 1u);
        f.clock.advance(3600);
        EXPECT_LE(f.provider.requests.size(), 1u); // asked once, not again while the answer is due
    }
}

TEST(WidgetTimeline, ReloadsDuringABuildBecomeOneFollowUp)
{
    Fixture f;
    // The request made at construction is still open, so all three calls fall within a build and
    // must not reach the provider yet.
    f.timeline->reload();
    f.timeline->reload();
    f.timeline->reload();
    ASSERT_EQ(f.provider.requests.size(), 1u);
    // The fake takes the request off its list before calling back, so the one found afterwards was
    // added during the answer. Three reloads have become a single new request.
    f.provider.answer({f.at(0)}, ReloadPolicy::never(), 10);
    ASSERT_EQ(f.provider.requests.size(), 1u); // the follow-up
    EXPECT_EQ(f.shown(), 10);
    f.provider.answer({f.at(0)}, ReloadPolicy::never(), 20);
    EXPECT_EQ(f.shown(), 20);
    EXPECT_TRUE(f.provider.requests.empty());
}

TEST(WidgetTimeline, ASilentProviderKeepsTheOldTimelineAndItsLateAnswerIsDropped)
{
    Fixture f;
    f.provider.answer({f.at(0), f.at(600)}, ReloadPolicy::never(), 1);
    f.timeline->reload();
    ASSERT_EQ(f.provider.requests.size(), 1u);
    // Taking the request out keeps its callback for later, and clearing the list lets the next
    // reload's request stand alone in it.
    auto late = std::move(f.provider.requests.front());
    f.provider.requests.clear();
    {
        ExpectedWarnings warnings("vesk.platform.widgets");
        // Once the silence limit has passed, the build is given up with one warning and the entry
        // from the earlier answer stays.
        f.clock.advance(WidgetTimeline::silence);
        EXPECT_EQ(warnings.count(), 1);
    }
    EXPECT_FALSE(f.timeline->building());
    EXPECT_EQ(f.shown(), 1);
    // A reload now starts a fresh build, and the answer that came too late changes nothing.
    f.timeline->reload();
    platform::widgets::Timeline stale;
    stale.entries.push_back(std::make_shared<const NumberedEntry>(f.at(0), 99));
    // The late answer arrives while a newer build is open. It must neither show serial 99 nor
    // count as that build's answer, or the next answer with serial 5 would be dropped.
    late.done(stale);
    EXPECT_EQ(f.shown(), 1);
    f.provider.answer({f.at(0)}, ReloadPolicy::never(), 5);
    EXPECT_EQ(f.shown(), 5);
    // The first timeline had an entry with serial 2 at 600 seconds. Passing that date shows that
    // its swap went away when the timeline was replaced.
    f.clock.advance(600);
    EXPECT_EQ(f.shown(), 5);
}

TEST(WidgetTimeline, AnAnswerForARemovedWidgetGoesNowhere)
{
    Fixture f;
    auto request = std::move(f.provider.requests.front());
    f.provider.requests.clear();
    // The callback outlives the timeline here. Calling it must not touch the destroyed object, and
    // no wait of the removed widget may remain on the clock.
    f.timeline.reset();
    platform::widgets::Timeline timeline;
    timeline.entries.push_back(std::make_shared<const NumberedEntry>(f.at(0), 1));
    request.done(timeline);
    EXPECT_EQ(f.clock.pendingCount(), 0u);
}

TEST(WidgetTimeline, AWallClockThatJumpsAsksAgain)
{
    struct Case {
        const char* name;
        std::function<void(platform::clock::ManualClock&)> jump;
    };
    // The jump changes what the wall clock reads but not how long a wait still has to run. The
    // swap due after 60 seconds still fires then, with the wall reading 3540 seconds before t0 in
    // the first case.
    const Case cases[] = {
        {"set back an hour", [](platform::clock::ManualClock& c) { c.setWall(c.now().adding(-3600)); }},
        {"set forward a day", [](platform::clock::ManualClock& c) { c.setWall(c.now().adding(86400)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.provider.answer(f.hour(), ReloadPolicy::atEnd());
        f.clock.advance(30);
        c.jump(f.clock);
        EXPECT_TRUE(f.provider.requests.empty());
        // The next swap finds the wall clock elsewhere than it was due, and asks for a new hour.
        f.clock.advance(30);
        EXPECT_EQ(f.provider.requests.size(), 1u);
    }
}

TEST(WidgetTimeline, AfterASleepTheEntryOfTheWakingMinuteShows)
{
    ExpectedWarnings unanswered("vesk.platform.widgets");
    Fixture f;
    f.provider.answer(f.hour(), ReloadPolicy::atEnd());
    // 1230 seconds is twenty and a half minutes. Entry 20 is dated 1200 and entry 21 is dated
    // 1260, so 20 shows on waking and another 30 seconds bring 21, even though the new request is
    // still unanswered.
    f.clock.suspend(1230);
    EXPECT_EQ(f.shown(), 20);
    EXPECT_EQ(f.provider.requests.size(), 1u); // and the hour is asked again
    f.clock.advance(30);
    EXPECT_EQ(f.shown(), 21);
}
