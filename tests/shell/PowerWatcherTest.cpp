/*
 * Feeds a PowerWatcher scripted battery readings and checks which notices it emits and which
 * widget reloads it requests. Machine holds the simulated clock, power source and widget centre
 * together with the watcher built on them. A test puts a reading in place, starts the watcher,
 * then fires changes and compares the recorded notices and requests. The clock moves only when a
 * test moves it, so the 120-second spacing of reloads can be tested to the second.
 */
#include "app/shell/PowerWatcher.h"
#include "platform/clock/ManualClock.h"
#include "platform/power/SimulatedPower.h"
#include "platform/widgets/SimulatedWidgetCenter.h"

#include <gtest/gtest.h>

namespace key = platform::power::key;
using namespace vesk;

namespace {

// A battery that tests move between states and charges.
class Machine {
public:
    // The reading is in place before any start, so a test that sets nothing else begins from a
    // battery at 80 percent.
    Machine() : watcher(power, widgets, clock) { set("Battery Power", 80); }

    // Replaces the whole source list but fires no change, so a call before the start picks the
    // charge that later deltas are counted from. change() does the same and then fires.
    void set(const char* source, int percent, bool charging = false)
    {
        power.setSources(std::vector<std::optional<platform::power::Description>>{
            platform::power::Description{{key::transportType, "Internal"}, {key::currentCapacity, percent},
                {key::maxCapacity, 100}, {key::isCharging, charging}, {key::powerSourceState, source}}});
    }
    void change(const char* source, int percent, bool charging = false)
    {
        set(source, percent, charging);
        power.fireChange();
    }

    // The three backends stand before the watcher because it is constructed from them, and members
    // are destroyed in reverse order, so they also outlive it.
    platform::clock::ManualClock clock;
    platform::power::SimulatedPower power;
    platform::widgets::SimulatedWidgetCenter widgets;
    PowerWatcher watcher;
    std::vector<NotchActivity> notices;

    // Connects the recorder too, so a second call would record each notice twice. Tests that start
    // again call watcher.start() directly.
    void start()
    {
        watcher.start();
        QObject::connect(
            &watcher, &PowerWatcher::noticed, [this](const NotchActivity& notice) { notices.push_back(notice); });
    }
};

const QStringList reload = {"vesk.power", "vesk.overview"};

} // namespace

TEST(PowerWatcher, StartsOnceWithoutNoticeOrReload)
{
    Machine m;
    m.start();
    m.watcher.start();
    EXPECT_TRUE(m.watcher.started());
    EXPECT_EQ(m.power.sourcesMade(), 1u);
    EXPECT_TRUE(m.notices.empty());
    EXPECT_TRUE(m.widgets.requests().isEmpty());
}

TEST(PowerWatcher, AFailedInstallationLeavesItUnstartedUntilAnotherTry)
{
    Machine m;
    m.power.setNotificationsAvailable(false);
    m.start();
    EXPECT_FALSE(m.watcher.started());
    m.power.setNotificationsAvailable(true);
    // The recorder was connected by the failed start above, so the retry needs only the watcher
    // itself.
    m.watcher.start();
    EXPECT_TRUE(m.watcher.started());
    m.change("AC Power", 81, true);
    ASSERT_EQ(m.notices.size(), 1u);
}

TEST(PowerWatcher, PluggingInNoticesAndReloadsAtOnce)
{
    Machine m;
    m.start();
    m.change("Battery Power", 86); // a large delta: reload (the last reload is in the distant past)
    ASSERT_EQ(m.widgets.requests(), reload);
    m.widgets.clear();
    // Ten seconds and an unchanged charge of 86 rule out both the delta and the spacing as the
    // cause of the next reload.
    m.clock.advance(10);
    m.change("AC Power", 86, true);
    ASSERT_EQ(m.notices.size(), 1u);
    EXPECT_EQ(m.notices[0].title, QStringLiteral("Charging"));
    EXPECT_EQ(m.notices[0].gauge, NotchActivity::Gauge::battery(86, true));
    // A changed state reloads even within 120 seconds of the last reload.
    EXPECT_EQ(m.widgets.requests(), reload);
}

TEST(PowerWatcher, ChargeDeltasCountFromTheLastReload)
{
    Machine m;
    m.set("Battery Power", 24);
    m.start();
    m.change("Battery Power", 21);
    m.change("Battery Power", 20);
    // The low-battery notice comes with no reload: 24 to 20 is a delta of 4.
    ASSERT_EQ(m.notices.size(), 1u);
    EXPECT_EQ(m.notices[0].title, QStringLiteral("Low battery"));
    EXPECT_TRUE(m.widgets.requests().isEmpty());

    m.change("Battery Power", 19); // delta 5 from 24, and the last reload is long past
    EXPECT_EQ(m.widgets.requests(), reload);
    m.widgets.clear();

    m.clock.advance(100);
    m.change("Battery Power", 14); // delta 5, only 100 seconds later
    EXPECT_TRUE(m.widgets.requests().isEmpty());
    m.clock.advance(20);
    // The refused reading did not move the base: 19 to 14 is still 5, and 100 + 20 seconds reaches
    // the limit of 120 exactly.
    m.change("Battery Power", 14); // still counted from 19, now 120 seconds on
    EXPECT_EQ(m.widgets.requests(), reload);
}

TEST(PowerWatcher, AClockSetBackDoesNotHoldReloadsOff)
{
    Machine m;
    m.set("Battery Power", 60);
    m.start();
    m.change("Battery Power", 50);
    m.widgets.clear();
    // The clock now stands an hour before the last reload, so the elapsed time is negative. The
    // drop from 50 to 44 must reload all the same.
    m.clock.setWall(m.clock.now().adding(-3600));
    m.change("Battery Power", 44);
    EXPECT_EQ(m.widgets.requests(), reload);
}

TEST(PowerWatcher, ADesktopWithoutBatteryStaysQuiet)
{
    Machine m;
    m.power.setSources(std::vector<std::optional<platform::power::Description>>{});
    m.start();
    for (int i = 0; i < 3; ++i) {
        // Each round is longer than the 120-second spacing, so the silence cannot come from that
        // limit.
        m.clock.advance(200);
        m.power.fireChange();
    }
    EXPECT_TRUE(m.notices.empty());
    EXPECT_TRUE(m.widgets.requests().isEmpty());
    // A battery appearing is a state change.
    m.change("AC Power", 100);
    EXPECT_EQ(m.widgets.requests(), reload);
}

TEST(PowerWatcher, NoticesWithoutACallbackAreDropped)
{
    Machine m;
    // Started without Machine::start(), so nothing is connected to the signal. The reload goes out
    // regardless of listeners.
    m.watcher.start();
    m.change("AC Power", 80, true);
    EXPECT_TRUE(m.notices.empty());
    EXPECT_EQ(m.widgets.requests(), reload);
}
