// The monitoring loop: when it runs, its generations, the full refresh, route changes, traffic and
// CPU/GPU sampling, and the Desktop Bar's metering.
#include "tests/shell/model/ModelFixture.h"

#include "app/panel/PanelServices.h"
#include "app/shell/readings/SystemReadings.h"

#include <QSignalSpy>
#include <QUrl>

using namespace vesk;
using namespace platform::network;
using vesk::test::ModelFixture;

namespace {

// A path over a single interface, whose type is also the only entry in the path's list of types.
NetworkPath path(const QString& name, InterfaceType type, PathStatus status = PathStatus::satisfied)
{
    return NetworkPath{status, {NetworkInterface{name, type}}, {type}};
}

// The maximum is 100, so the current capacity is the percentage the model should show.
platform::power::Description internalBattery(int percent)
{
    using namespace platform::power;
    return {{key::transportType, internalTransport}, {key::currentCapacity, percent}, {key::maxCapacity, 100},
        {key::isCharging, false}, {key::powerSourceState, batteryPower}};
}

} // namespace

// Prepares one volume, a battery at 80 percent and two network interfaces before making the model.
// The loop is still off afterwards; each test starts it in its own way.
class Monitoring : public ModelFixture {
protected:
    void SetUp() override
    {
        volumes.addVolume(
            QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("Startup"), 1000, 400, true});
        power.setSources(std::vector<std::optional<platform::power::Description>>{internalBattery(80)});
        network.setInterface(QStringLiteral("wlan0"), 3, LinkCounters{1000, 500});
        network.setInterface(QStringLiteral("eth0"), 4, LinkCounters{0, 0});
        network.setWifiInterfaces({WiFiInterfaceState{QStringLiteral("wlan0"), -55, -90, 300, 36}});
        make();
    }

    // Posts a path and lets the model handle it. Tests that need the update to be still on its way
    // call network.postPath themselves.
    void postRoute(const NetworkPath& next)
    {
        network.postPath(next);
        settle();
    }

    // Repeats the interface number given in SetUp, 3 for wlan0 and 4 for anything else, so that
    // only the counters change.
    void setCounters(const QString& name, std::uint64_t received, std::uint64_t sent)
    {
        network.setInterface(name, name == QStringLiteral("wlan0") ? 3 : 4, LinkCounters{received, sent});
    }
};

// Dashboard and panel share a loop that stops when the last of them goes. Each start makes its own
// network monitor, and an update from an earlier one must not reach the new loop.
TEST_F(Monitoring, OneLoopServesDashboardAndPanelAndEachNewLoopIsANewGeneration)
{
    widgets.clear();
    model->setDashboardActive(true);
    model->setQuickPanelVisible(true, {Module::audio});
    settle();
    EXPECT_TRUE(model->monitoring());
    // Two reasons to run but one monitor: switching the panel on must not start a second loop.
    EXPECT_EQ(network.monitorsMade(), 1u);
    ASSERT_TRUE(model->lastUpdate()) << "the first full refresh runs before the first sleep";

    model->setQuickPanelVisible(false, {});
    EXPECT_TRUE(model->monitoring());
    model->setDashboardActive(false);
    EXPECT_FALSE(model->monitoring());
    EXPECT_EQ(network.runningMonitors(), 0u);
    EXPECT_EQ(widgets.requests(), QStringList{Widgets::all}) << "the refresh published, switching off wrote no change";

    // An update of the old loop's monitor that arrives after a new loop started is void.
    model->setDashboardActive(true);
    settle();
    // There is no settle after this, so the update is still under way when the loop is stopped and
    // started again.
    network.postPath(path(QStringLiteral("wlan0"), InterfaceType::wifi));
    model->setDashboardActive(false);
    model->setDashboardActive(true);
    settle();
    // One monitor for each of the three starts. Since the route is still empty, the late update
    // was dropped.
    EXPECT_EQ(network.monitorsMade(), 3u);
    EXPECT_EQ(model->route(), std::nullopt);

    postRoute(path(QStringLiteral("wlan0"), InterfaceType::wifi));
    ASSERT_TRUE(model->route());
    EXPECT_EQ(model->route()->interface, QStringLiteral("wlan0"));
}

// The music services follow the player exactly as long as the loop runs, no matter which of the
// two keeps it running.
TEST_F(Monitoring, ThePlayersNoticesAreFollowedWhileTheLoopRuns)
{
    PanelMusicServices& music = model->services().music();
    EXPECT_FALSE(music.loopFollowsPlayer());
    model->setQuickPanelVisible(true, {Module::audio});
    settle();
    EXPECT_TRUE(music.loopFollowsPlayer());
    // The dashboard comes on before the panel goes, so the loop is not without a reason to run at
    // any point.
    model->setDashboardActive(true);
    model->setQuickPanelVisible(false, {});
    EXPECT_TRUE(music.loopFollowsPlayer()) << "the dashboard keeps the loop";
    model->setDashboardActive(false);
    EXPECT_FALSE(music.loopFollowsPlayer());
}

// Sound reads are due 1, 6, 11 and so on seconds after the start. Each change of the device must
// stay unseen until the next of these.
TEST_F(Monitoring, TheFirstSoundReadComesOneSecondAfterTheRefreshAndThenEveryFiveSeconds)
{
    const auto speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    startLoop();
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.5f);

    audio.setProperty(speakers, platform::audio::address::virtualMainVolume, 0.6f, true);
    // Stops just short of the first read; the remaining hundredth of a second then triggers it.
    advance(0.99);
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.5f);
    advance(0.01);
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.6f);

    audio.setProperty(speakers, platform::audio::address::virtualMainVolume, 0.7f, true);
    // These ticks are seconds 2 to 5 after the start; the read at second 6 then brings 0.7.
    for (int tick = 0; tick < 4; ++tick)
        advance(1);
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.6f);
    advance(1);
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.7f);
}

// The regular sound reads at seconds 1 and 6 must be skipped while a volume write is pending. Mute
// is the marker: it is changed on the device and may only show up once the writer is done.
TEST_F(Monitoring, SoundReadsWaitWhileAVolumeWriteIsInFlight)
{
    const auto speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    startLoop();
    model->setVolume(0.9);
    executor.turn();
    audio.setProperty(speakers, platform::audio::address::mute, quint32(1), true);
    // Moves the clock and takes turns by hand instead of calling advance(), so that the queued
    // write doesn't run.
    for (int tick = 0; tick < 9; ++tick) { // the full refresh at 10 seconds reads whatever runs
        clock.advance(1);
        executor.turn(); // the write itself stays queued
    }
    EXPECT_EQ(model->audio().muted, false);
    settle();
    advance(VeskModel::volumeWritePause);
    EXPECT_EQ(model->audio().muted, true) << "the writer's end reads the state";
}

// A refresh is due ten seconds after the last one, or at once when the last one seems to lie in
// the future.
TEST_F(Monitoring, AFullRefreshRunsEveryTenSecondsAlsoAfterTheClockWasSetBack)
{
    startLoop();
    const Date first = *model->lastUpdate();
    advance(9);
    EXPECT_EQ(model->lastUpdate(), first);
    advance(1);
    EXPECT_EQ(model->lastUpdate(), first.adding(10));

    // The last refresh now lies almost an hour ahead. Waiting for ten seconds to pass since then
    // would hold up refreshes for over an hour, so the next tick has to refresh.
    clock.setWall(clock.now().adding(-3600));
    advance(1);
    ASSERT_TRUE(model->lastUpdate());
    EXPECT_EQ(*model->lastUpdate(), clock.now()) << "a clock set back counts as elapsed";
    EXPECT_EQ(model->reading(Module::storage), SystemReadings::storage(QStringLiteral("Startup"), Capacity{1000, 400}));
    EXPECT_EQ(model->battery()->percent, 80);
}

// Three route changes in turn: the first route, the same interface with another list of types, and
// another interface. Only the last may drop the history, but the earlier ones must bring the next
// refresh forward.
TEST_F(Monitoring, ARouteChangeClearsTrafficOnlyForAnotherInterfaceOrStatusAndForcesARefresh)
{
    model->select(Module::network);
    startLoop();
    postRoute(path(QStringLiteral("wlan0"), InterfaceType::wifi));
    // The radio is read by the refresh and not when the route arrives, so nothing is known until
    // the next tick.
    EXPECT_EQ(model->wifi(), std::nullopt);
    advance(1);
    ASSERT_TRUE(model->wifi()) << "the tick after the route change refreshed and read the radio";
    EXPECT_EQ(model->wifi()->rssi, -55);
    // The tick above took the counters as a starting point, so these three ticks give one rate
    // each.
    for (int tick = 1; tick <= 3; ++tick) {
        setCounters(QStringLiteral("wlan0"), 1000 + tick * 1000, 500);
        advance(1);
    }
    EXPECT_EQ(model->traffic().size(), 3u);
    const Date before = *model->lastUpdate();

    // Same interface and status, another transport text: the history stays, a refresh follows.
    postRoute(NetworkPath{PathStatus::satisfied, {{QStringLiteral("wlan0"), InterfaceType::wifi}},
        {InterfaceType::wifi, InterfaceType::other}});
    EXPECT_EQ(model->traffic().size(), 3u);
    setCounters(QStringLiteral("wlan0"), 5000, 500);
    // Only a few seconds have passed since the last refresh. One on this very tick must come from
    // the route change and not from the ten-second rhythm.
    advance(1);
    EXPECT_EQ(model->lastUpdate(), clock.now());
    EXPECT_NE(model->lastUpdate(), before);

    postRoute(path(QStringLiteral("eth0"), InterfaceType::wiredEthernet));
    // Checked without another tick: history and radio go as soon as the new route is handled.
    EXPECT_TRUE(model->traffic().empty());
    EXPECT_EQ(model->wifi(), std::nullopt);
    EXPECT_EQ(model->reading(Module::network), SystemReadings::network(model->route(), std::nullopt));
}

// Places a route change between the start of a refresh and the arrival of its result. Battery and
// volumes from that result are still used, but its radio values belong to the old route and must
// not be.
TEST_F(Monitoring, ARouteChangeDuringARefreshKeepsItsWifiAndRefreshesAgain)
{
    startLoop();
    postRoute(path(QStringLiteral("wlan0"), InterfaceType::wifi));
    advance(1);
    ASSERT_TRUE(model->wifi());
    power.setSources(std::vector<std::optional<platform::power::Description>>{internalBattery(55)});
    volumes.addVolume(
        QStringLiteral("/media/disk"), platform::volumes::VolumeValues{QStringLiteral("Disk"), 10, 5, true});
    network.setWifiInterfaces({WiFiInterfaceState{QStringLiteral("wlan0"), -40, -90, 300, 36}});

    advance(10); // the refresh's off-main read is queued
    clock.advance(10);
    // Starts the refresh but leaves its read queued, which the check of pending() below confirms.
    executor.turn();
    ASSERT_GT(executor.pending(), 0u);
    // The interface is the same but the status differs, which is enough to clear the radio.
    network.postPath(path(QStringLiteral("wlan0"), InterfaceType::wifi, PathStatus::requiresConnection));
    // The order is the point here: this turn handles the route change, drain() then does the read,
    // and the last turn delivers a result that is already out of date.
    executor.turn();
    executor.drain();
    executor.turn();
    EXPECT_EQ(model->battery()->percent, 55);
    EXPECT_EQ(model->volumes().size(), 2u);
    EXPECT_EQ(model->wifi(), std::nullopt) << "cleared by the route change, not filled by the refresh";

    const Date stamp = *model->lastUpdate();
    // One second is far less than the usual ten, so this refresh was asked for by the route
    // change.
    advance(1);
    EXPECT_GT(*model->lastUpdate(), stamp) << "the next tick refreshes again";
}

// Covers the limit of the history, a gap too long to give a rate, and the clearing when network is
// hidden.
TEST_F(Monitoring, TrafficKeepsFortyFiveRatesAndALongGapEmptiesIt)
{
    model->setQuickPanelVisible(true, {Module::network});
    settle();
    postRoute(path(QStringLiteral("eth0"), InterfaceType::wiredEthernet));
    // Each tick receives 100 bytes more than the one before, so every rate tells its tick.
    std::uint64_t received = 0;
    // The first tick only sets the starting point, so 47 ticks give 46 rates, from 200 at tick 2
    // to 4700 at tick 47. With room for 45, the 200 drops out and 300 becomes the oldest.
    for (int tick = 1; tick <= 47; ++tick) {
        received += tick * 100;
        setCounters(QStringLiteral("eth0"), received, tick * 10);
        advance(1);
    }
    ASSERT_EQ(model->traffic().size(), VeskModel::trafficLimit);
    EXPECT_DOUBLE_EQ(model->traffic().front().down, 300) << "the 46th rate pushed out the oldest";
    EXPECT_DOUBLE_EQ(model->traffic().back().down, 4700);

    // A tick held past 8 seconds by a slow full refresh gives no rate.
    for (int tick = 0; tick < 10 && executor.pending() == 0; ++tick) {
        received += 100;
        setCounters(QStringLiteral("eth0"), received, 0);
        clock.advance(1);
        executor.turn();
    }
    ASSERT_GT(executor.pending(), 0u) << "the full refresh is reading";
    ASSERT_FALSE(model->traffic().empty());
    // Nine seconds pass while the refresh is open, one more than the longest gap that still gives
    // a rate.
    clock.advance(9);
    settle();
    received += 100;
    setCounters(QStringLiteral("eth0"), received, 0);
    advance(1);
    EXPECT_TRUE(model->traffic().empty());
    // The tick after the gap emptied the history but kept its counters, so one more tick already
    // gives a rate.
    received += 100;
    setCounters(QStringLiteral("eth0"), received, 0);
    advance(1);
    EXPECT_EQ(model->traffic().size(), 1u) << "sampling starts afresh";

    // Hiding the panel removes the last view of the network, so the history goes. After it
    // reopens, one tick sets the starting point and the next gives the first rate.
    model->setQuickPanelVisible(false, {});
    EXPECT_TRUE(model->traffic().empty());
    model->setQuickPanelVisible(true, {Module::network});
    settle();
    setCounters(QStringLiteral("eth0"), 10000, 1000);
    advance(1);
    setCounters(QStringLiteral("eth0"), 10100, 1000);
    advance(1);
    EXPECT_EQ(model->traffic().size(), 1u);
    model->select(Module::audio);
    EXPECT_EQ(model->traffic().size(), 1u) << "the open panel shows the network";
}

// While the history is a lone zero, further zeros are not added. Once traffic has moved, zeros
// count again, because the line has to scroll.
TEST_F(Monitoring, AnIdleLineOfZerosStaysAsItIsUntilTrafficMoves)
{
    model->setQuickPanelVisible(true, {Module::network});
    settle();
    postRoute(path(QStringLiteral("eth0"), InterfaceType::wiredEthernet));
    setCounters(QStringLiteral("eth0"), 5000, 100);
    // The first tick takes the counters as the starting point and the second finds them unchanged,
    // which gives the single zero rate.
    advance(1);
    advance(1);
    ASSERT_EQ(model->traffic(), std::vector<TrafficRate>{TrafficRate{}});
    QSignalSpy changed(model.get(), &VeskModel::trafficChanged);
    for (int tick = 0; tick < 5; ++tick)
        advance(1);
    EXPECT_EQ(changed.count(), 0) << "nothing moved, so nothing is drawn anew";
    EXPECT_EQ(model->traffic().size(), 1u);

    // The first rate after the idle stretch is over the last second, not over the whole stretch.
    setCounters(QStringLiteral("eth0"), 6000, 150);
    advance(1);
    // 6000 - 5000 gives 1000 and 150 - 100 gives 50, both over one second. Spread over the six
    // seconds since the zero was recorded, the first would be only about 167. Idle ticks must
    // therefore still keep their time and counters.
    EXPECT_EQ(model->traffic(), (std::vector<TrafficRate>{TrafficRate{}, TrafficRate{1000, 50}}));
    // Zeros after traffic scroll it along as before.
    for (int tick = 0; tick < 3; ++tick)
        advance(1);
    // The zero, the moving rate and three new zeros.
    ASSERT_EQ(model->traffic().size(), 5u);
    EXPECT_EQ(model->traffic().back(), TrafficRate{});
    EXPECT_EQ(model->traffic()[1], (TrafficRate{1000, 50}));
}

// A CPU load is the difference between two readings and so needs two ticks, while the GPU's is
// read directly. Neither is sampled unless it is shown.
TEST_F(Monitoring, CpuNeedsTwoTicksAndGpuOneForTheModulesShown)
{
    performance.setAccelerators(
        std::vector<std::optional<QVariantMap>>{QVariantMap{{platform::performance::deviceUtilizationKey, 30}}});
    model->select(Module::cpu);
    startLoop();
    performance.addTicks({10, 10, 80, 0});
    advance(1);
    EXPECT_FALSE(model->performance().contains(Module::cpu)) << "the first tick only keeps the ticks";
    EXPECT_FALSE(model->performance().contains(Module::gpu)) << "not shown";
    performance.addTicks({20, 20, 60, 0});
    advance(1);
    ASSERT_TRUE(model->performance().contains(Module::cpu));
    // The first two of the four numbers add up to 40 out of 100, hence 0.4.
    EXPECT_DOUBLE_EQ(model->performance().at(Module::cpu).fraction.value_or(-1), 0.4);
    EXPECT_EQ(model->activityTraces().at(Module::cpu).points.size(), 1u);

    // As a dial, the GPU is shown once overview is selected, and a single tick is then enough for
    // its reading.
    model->selectOverviewDial(Module::gpu, 0);
    model->select(Module::overview);
    advance(1);
    EXPECT_TRUE(model->performance().contains(Module::gpu));
    EXPECT_EQ(model->reading(Module::gpu), model->performance().at(Module::gpu));
}

// The pick is dropped by a refresh that no longer finds the volume, and the current volume falls
// back to the remaining one, or to none when the list is empty.
TEST_F(Monitoring, APickedVolumeThatIsGoneIsForgotten)
{
    volumes.addVolume(
        QStringLiteral("/media/disk"), platform::volumes::VolumeValues{QStringLiteral("Disk"), 10, 5, true});
    model->refresh();
    settle();
    EXPECT_EQ(model->volume()->title, QStringLiteral("Startup"));
    model->selectVolume(model->volumes().at(1).url);
    EXPECT_EQ(model->volume()->title, QStringLiteral("Disk"));

    // Clears the simulated volumes and adds back only the first, so the picked one is missing from
    // the next refresh.
    volumes.clear();
    volumes.addVolume(QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("Startup"), 1000, 400, true});
    model->refresh();
    settle();
    EXPECT_EQ(model->pickedVolume(), std::nullopt);
    EXPECT_EQ(model->volume()->title, QStringLiteral("Startup"));

    volumes.clear();
    model->refresh();
    settle();
    EXPECT_EQ(model->volume(), std::nullopt);
}

// The bar reads for itself only when one of its modules needs it and the main loop isn't running.
TEST_F(Monitoring, TheBarMetersOnlyPowerMusicOrSmartAndOnlyWhileTheLoopIsOff)
{
    model->setDesktopBarModules({DesktopBarModule::apps, DesktopBarModule::clock, DesktopBarModule::sound});
    EXPECT_FALSE(model->barMetering());

    model->setDesktopBarModules({DesktopBarModule::power});
    settle();
    EXPECT_EQ(model->battery()->percent, 80) << "the first pass runs at once";
    power.setSources(std::vector<std::optional<platform::power::Description>>{internalBattery(70)});
    // One second short of the 30-second pass: the new 70 percent must not show yet.
    advance(29);
    EXPECT_EQ(model->battery()->percent, 80);
    advance(1);
    EXPECT_EQ(model->battery()->percent, 70);

    model->setDesktopBarModules({DesktopBarModule::music});
    power.setSources(std::vector<std::optional<platform::power::Description>>{internalBattery(60)});
    // Two whole intervals pass, so a battery pass would have brought the 60 by now.
    advance(60);
    EXPECT_EQ(model->battery()->percent, 70) << "music alone reads no battery";

    model->setDesktopBarModules({DesktopBarModule::smart});
    model->setQuickPanelVisible(true, {Module::audio});
    advance(0);
    // The loop is off again before the battery changes to 50, so that value can only have been
    // read by the bar's own metering after it resumed.
    model->setQuickPanelVisible(false, {});
    power.setSources(std::vector<std::optional<platform::power::Description>>{internalBattery(50)});
    advance(4);
    EXPECT_EQ(model->battery()->percent, 50);
}
