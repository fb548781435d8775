#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Services;
}

namespace platform::power {

// Holds that keep the computer from suspending while the user is idle; the screen may still blank
// or lock. A hold lasts until released or until the process ends. Main thread only.
class PowerAssertions {
public:
    using ID = quint32;

    virtual ~PowerAssertions() = default;

    // Asks the desktop for a hold; `who` and `why` show in its lists of inhibitors. The hold's
    // identifier, never reused in this run, or none when nothing agreed.
    virtual std::optional<ID> create(const QString& who, const QString& why) = 0;
    // Ends a hold; an identifier that holds nothing (released already) is ignored.
    virtual void release(ID id) = 0;
};

// The backend TALLOWMERE_SIMULATE asks for ("power"), for the composition root.
std::unique_ptr<PowerAssertions> makePowerAssertions(const platform::Services& services);

} // namespace platform::power
