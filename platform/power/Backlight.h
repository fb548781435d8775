#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Services;
}

namespace platform::power {

// The built-in display's backlight. Main thread only.
class Backlight {
public:
    virtual ~Backlight() = default;

    // The level from 0 to 1; none without a readable built-in backlight.
    virtual std::optional<double> level() const = 0;
    // Sets the level (clamped to 0…1); false without a built-in backlight or when the write failed.
    virtual bool setLevel(double level) = 0;
};

// A backlight for tests: a level, or none, and writes that succeed or fail as told.
class SimulatedBacklight final : public Backlight {
public:
    std::optional<double> level() const override { return m_level; }
    bool setLevel(double level) override;

    void setReading(std::optional<double> level) { m_level = level; }
    void setWritable(bool writable) { m_writable = writable; }
    int writes() const { return m_writes; }

private:
    std::optional<double> m_level;
    bool m_writable = true;
    int m_writes = 0;
};

// The backlight the services select: simulated when TALLOWMERE_SIMULATE names "power", else the
// built-in panel under /sys/class/backlight, written through the login manager.
std::unique_ptr<Backlight> makeBacklight(const platform::Services& services);

} // namespace platform::power
