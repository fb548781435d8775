#pragma once

#include "platform/power/Power.h"

#include <map>

namespace platform::power {

// A scripted machine: tests set the sources and the smart battery, then fire a change.
class SimulatedPower final : public Power {
public:
    SimulatedPower();
    ~SimulatedPower() override;

    std::optional<std::vector<std::optional<Description>>> powerSources() const override { return m_sources; }
    std::optional<QVariantMap> smartBattery() const override { return m_smartBattery; }
    std::unique_ptr<NotificationSource> notifications(std::function<void()> changed) override;

    void setSources(std::optional<std::vector<std::optional<Description>>> sources) { m_sources = std::move(sources); }
    void setSmartBattery(std::optional<QVariantMap> entry) { m_smartBattery = std::move(entry); }
    // Whether a notification source can be made (true by default).
    void setNotificationsAvailable(bool available) { m_notificationsAvailable = available; }

    // Calls every live notification callback, as a power-source change would.
    void fireChange();
    std::size_t notificationCount() const;
    std::size_t sourcesMade() const { return m_sourcesMade; }

private:
    class Source;
    struct Subscribers;

    std::optional<std::vector<std::optional<Description>>> m_sources;
    std::optional<QVariantMap> m_smartBattery;
    bool m_notificationsAvailable = true;
    std::size_t m_sourcesMade = 0;
    std::shared_ptr<Subscribers> m_subscribers;
};

} // namespace platform::power
