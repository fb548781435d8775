#pragma once

#include "app/shell/readings/AudioState.h"
#include "shared/CalendarContext.h"
#include "shared/MusicSource.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}
namespace platform::network {
class Network;
}
namespace platform::performance {
class Performance;
}
namespace platform::power {
class Power;
}
namespace platform::volumes {
class Volumes;
}

namespace vesk {

// What the widgets' providers read from: the clock, the executor their synchronous reads run on,
// the machine's readers and the exchange files. Everything referred to outlives the providers.
struct WidgetSources {
    platform::clock::Clock& clock;
    platform::executor::Executor& executor;
    // The machine's readers, each made on its first ask, so that a host showing only clocks makes
    // none. Asked on the main thread; what they give may then be read on any.
    std::function<const platform::power::Power&()> power;
    std::function<const platform::volumes::Volumes&()> volumes;
    std::function<platform::network::Network&()> network;
    std::function<const platform::performance::Performance&()> performance;
    // The default output's sound state with the output list; blocks briefly, safe on any thread.
    std::function<AudioState()> sound;
    // Where the exchange file of this name lies; none without a container. Asked only when the
    // file is about to be read.
    std::function<std::optional<QString>(const QString& name)> exchangeFile;
    // The name the music widgets' header gives the chosen player; none when it is not installed.
    // Main thread.
    std::function<std::optional<QString>(MusicSource source)> playerName = [](MusicSource) {
        return std::optional<QString>();
    };
    // The user's calendar, for when the calendar widget's day turns.
    std::function<CalendarContext()> calendar = &CalendarContext::current;
};

namespace ExchangeFiles {
inline const QString snapshot = QStringLiteral("snapshot-v1.json");
inline const QString music = QStringLiteral("music-widget-v1.json");
inline const QString cacheScan = QStringLiteral("cache-scan-v1.json");
} // namespace ExchangeFiles

} // namespace vesk
