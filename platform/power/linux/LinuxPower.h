#pragma once

#include "platform/power/Power.h"

namespace platform::clock {
class Clock;
}

namespace platform::power {

// Power sources from <root>/sys/class/power_supply. Changes come from UPower's signals while the
// system bus carries UPower (only for the machine itself, root "/"), else from a light poll of the
// supplies' states every `pollInterval` seconds (every `barePollInterval` while the machine has none,
// so that a desktop without a battery is not woken every few seconds for nothing).
class LinuxPower final : public Power {
public:
    static constexpr double pollInterval = 5.0;
    static constexpr double barePollInterval = 60.0;

    explicit LinuxPower(clock::Clock& clock, QString root = QStringLiteral("/"));

    std::optional<std::vector<std::optional<Description>>> powerSources() const override;
    std::optional<QVariantMap> smartBattery() const override;
    std::unique_ptr<NotificationSource> notifications(std::function<void()> changed) override;

private:
    clock::Clock& m_clock;
    QString m_root;
};

} // namespace platform::power
