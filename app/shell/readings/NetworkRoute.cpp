#include "app/shell/readings/NetworkRoute.h"

#include <memory>

namespace vesk::NetworkRoute {

namespace {

// Only the first of the first path and the time-out may resume the caller. Both arrive on the main
// thread, so moving the pending continuation out is the whole hand-off.
struct OneShot {
    std::function<void(std::optional<Route>)> pending;
    std::unique_ptr<platform::network::PathMonitor> monitor;

    void resume(std::optional<Route> route)
    {
        auto continuation = std::move(pending);
        pending = nullptr;
        if (!continuation)
            return;
        // The caller wakes: the monitor stops, and lives on until the timer lets go of this object.
        if (monitor)
            monitor->cancel();
        continuation(std::move(route));
    }
};

} // namespace

void current(platform::network::Network& network, platform::clock::Clock& clock,
    std::function<void(std::optional<Route>)> done, double timeout)
{
    auto shot = std::make_shared<OneShot>();
    shot->pending = std::move(done);
    shot->monitor = network.makePathMonitor();
    std::weak_ptr<OneShot> weak = shot;
    // The timer is never cancelled; it runs out and finds nothing to resume.
    clock.after(timeout, [shot] { shot->resume(std::nullopt); });
    shot->monitor->start([weak](const platform::network::NetworkPath& path) {
        if (auto strong = weak.lock())
            strong->resume(Route::fromPath(path));
    });
}

} // namespace vesk::NetworkRoute
