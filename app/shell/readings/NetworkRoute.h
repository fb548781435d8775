#pragma once

#include "app/shell/readings/Route.h"
#include "platform/clock/Clock.h"
#include "platform/network/Network.h"

#include <functional>
#include <optional>

namespace vesk::NetworkRoute {

inline constexpr double defaultTimeout = 0.8;

// Hands `done` the first path the network reports as a route, or nothing when `timeout` seconds
// of continuous time pass first; `done` is called exactly once, on the main thread.
void current(platform::network::Network& network, platform::clock::Clock& clock,
    std::function<void(std::optional<Route>)> done, double timeout = defaultTimeout);

} // namespace vesk::NetworkRoute
