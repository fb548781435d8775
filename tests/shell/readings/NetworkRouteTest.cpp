/*
 * Drives NetworkRoute::current with a simulated network and a hand-moved clock, so that a path
 * event and the time-out can come in either order. The callback given to a call stores its answer;
 * the cases then check that one answer arrives, that the monitor behind it stops, and that a later
 * event or clock step adds nothing.
 */
#include "app/shell/readings/NetworkRoute.h"
#include "platform/clock/ManualClock.h"
#include "platform/network/SimulatedNetwork.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::network::InterfaceType;
using platform::network::NetworkPath;
using platform::network::PathStatus;

namespace {
const NetworkPath wifiPath{PathStatus::satisfied, {{"wlan0", InterfaceType::wifi}}, {InterfaceType::wifi}};
const NetworkPath offlinePath{PathStatus::unsatisfied, {}, {}};
} // namespace

TEST(NetworkRoute, TheFirstPathWinsAndLaterEventsDoNothing)
{
    platform::clock::ManualClock clock;
    platform::network::SimulatedNetwork network;
    std::vector<std::optional<Route>> answers;
    NetworkRoute::current(network, clock, [&](std::optional<Route> route) { answers.push_back(route); });
    EXPECT_EQ(network.runningMonitors(), 1u);
    EXPECT_TRUE(answers.empty());

    network.postPath(wifiPath);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], Route::fromPath(wifiPath));
    // The caller woke: its monitor stopped, and the timer finds nothing to resume.
    EXPECT_EQ(network.runningMonitors(), 0u);
    network.postPath(offlinePath);
    clock.advance(NetworkRoute::defaultTimeout);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(NetworkRoute, TheTimeOutAnswersWithNoRoute)
{
    platform::clock::ManualClock clock;
    platform::network::SimulatedNetwork network;
    std::vector<std::optional<Route>> answers;
    NetworkRoute::current(network, clock, [&](std::optional<Route> route) { answers.push_back(route); });
    // One millisecond short of the limit must still be silent; the next step reaches it.
    clock.advance(NetworkRoute::defaultTimeout - 0.001);
    EXPECT_TRUE(answers.empty());
    clock.advance(0.001);
    ASSERT_EQ(answers.size(), 1u);
    // The callback did run, but with an empty optional: no route is an answer of its own.
    EXPECT_FALSE(answers[0].has_value());
    EXPECT_EQ(network.runningMonitors(), 0u);
    network.postPath(wifiPath);
    EXPECT_EQ(answers.size(), 1u);
}

TEST(NetworkRoute, EachCallHasItsOwnMonitorAndTimeOut)
{
    platform::clock::ManualClock clock;
    platform::network::SimulatedNetwork network;
    std::optional<Route> quick;
    bool slowAnswered = false;
    std::optional<Route> slow;
    NetworkRoute::current(
        network, clock, [&](std::optional<Route> route) { quick = route; }, 0.2);
    clock.advance(0.2);
    // slowAnswered tells an empty answer from no answer, which slow alone cannot.
    NetworkRoute::current(network, clock, [&](std::optional<Route> route) {
        slowAnswered = true;
        slow = route;
    });
    // The first call ended at 0.2 seconds, before this path. Were its monitor still running, the
    // offline route would land in quick.
    network.postPath(offlinePath);
    EXPECT_FALSE(quick.has_value());
    EXPECT_TRUE(slowAnswered);
    EXPECT_EQ(slow, Route::fromPath(offlinePath));
    EXPECT_EQ(network.monitorsMade(), 2u);
}
