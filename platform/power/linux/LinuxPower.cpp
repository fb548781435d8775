#include "platform/power/linux/LinuxPower.h"

#include "platform/clock/Clock.h"
#include "platform/power/linux/PowerSupplyTree.h"
#include "platform/power/linux/UPowerWatch.h"

namespace platform::power {

namespace {

// Watches through UPower when it is on the bus, otherwise polls; switches as UPower comes and goes.
class LinuxNotificationSource final : public NotificationSource {
public:
    LinuxNotificationSource(clock::Clock& clock, QString root, bool useBus, std::function<void()> changed)
        : m_clock(clock), m_tree(std::move(root)), m_changed(std::move(changed))
    {
        m_fingerprint = currentFingerprint();
        if (useBus)
            m_watch =
                std::make_unique<UPowerWatch>([this] { coalesce(); }, [this](bool present) { setBusPresent(present); });
        if (!m_watch || !m_watch->present())
            schedulePoll();
    }

    ~LinuxNotificationSource() override
    {
        m_poll.cancel();
        m_burst.cancel();
    }

private:
    QString currentFingerprint() const
    {
        const auto supplies = m_tree.supplies();
        return supplies ? PowerSupplyTree::fingerprint(*supplies) : QString();
    }

    void setBusPresent(bool present)
    {
        if (present) {
            m_poll.cancel();
        } else if (!m_poll.active()) {
            m_fingerprint = currentFingerprint();
            schedulePoll();
        }
    }

    void schedulePoll()
    {
        // An empty fingerprint: no supplies, or none readable.
        const double interval = m_fingerprint.isEmpty() ? LinuxPower::barePollInterval : LinuxPower::pollInterval;
        m_poll = m_clock.after(interval, [this] {
            m_poll = {};
            const QString now = currentFingerprint();
            const bool changed = now != m_fingerprint;
            m_fingerprint = now;
            schedulePoll();
            if (changed)
                m_changed();
        });
    }

    // UPower sends a burst of property changes per event (battery, adapter, display device).
    // A handle stays active after it fired, so each callback clears its own.
    void coalesce()
    {
        if (m_burst.active())
            return;
        m_burst = m_clock.after(0.25, [this] {
            m_burst = {};
            m_fingerprint = currentFingerprint();
            m_changed();
        });
    }

    clock::Clock& m_clock;
    PowerSupplyTree m_tree;
    std::function<void()> m_changed;
    QString m_fingerprint;
    std::unique_ptr<UPowerWatch> m_watch;
    clock::Handle m_poll;
    clock::Handle m_burst;
};

} // namespace

LinuxPower::LinuxPower(clock::Clock& clock, QString root) : m_clock(clock), m_root(std::move(root)) {}

std::optional<std::vector<std::optional<Description>>> LinuxPower::powerSources() const
{
    const auto supplies = PowerSupplyTree(m_root).supplies();
    if (!supplies)
        return std::nullopt;
    return PowerSupplyTree::descriptions(*supplies);
}

std::optional<QVariantMap> LinuxPower::smartBattery() const
{
    const auto supplies = PowerSupplyTree(m_root).supplies();
    if (!supplies)
        return std::nullopt;
    return PowerSupplyTree::smartBattery(*supplies);
}

std::unique_ptr<NotificationSource> LinuxPower::notifications(std::function<void()> changed)
{
    // UPower describes this machine only; a fixture root is watched by polling.
    const bool useBus = m_root == u"/";
    return std::make_unique<LinuxNotificationSource>(m_clock, m_root, useBus, std::move(changed));
}

} // namespace platform::power
