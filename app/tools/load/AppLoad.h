#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vesk {

// One application's share of the processor and memory over the last interval.
struct AppLoad {
    QString id;                      // the application's desktop-file id
    QString name;                    // its name in the menus
    double cpu = 0;                  // percent, 100 being one logical processor fully busy; may pass 100
    std::uint64_t memory = 0;        // resident bytes of all its processes
    std::optional<std::int32_t> pid; // the process owning its window, else its oldest

    bool operator==(const AppLoad&) const = default;
};

} // namespace vesk
