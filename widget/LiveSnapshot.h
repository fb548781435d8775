#pragma once

#include "app/shell/readings/Route.h"
#include "shared/Battery.h"
#include "shared/Capacity.h"
#include "shared/VeskSnapshot.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace vesk {

struct WidgetSources;

// The stored widget snapshot merged with the readings the extension takes itself: battery and
// startup disk always fresh, the network route unless the stored network reading is recent, the
// rest as stored. Always a whole snapshot, also without a file.
struct LiveSnapshot {
    // How long a stored network reading is preferred to the route just read.
    static constexpr double liveRefresh = 900;

    // Reads the stored snapshot, the battery and the startup disk on the executor, then waits up
    // to 0.8 s of continuous time for the route, and hands the merge dated `now` to `done` on the
    // main thread, exactly once.
    static void live(Date now, WidgetSources& sources, std::function<void(VeskSnapshot)> done);

    // The merge itself. A stored snapshot dated after `now` is not recent: a clock set back must
    // not keep an old network reading.
    static VeskSnapshot merge(Date now, const std::optional<VeskSnapshot>& stored,
        const std::optional<Battery>& battery, const std::optional<std::pair<QString, Capacity>>& disk,
        const std::optional<Route>& route);
};

} // namespace vesk
