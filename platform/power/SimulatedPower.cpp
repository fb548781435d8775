/*
 * Keeps the change callbacks in a table shared between the simulated machine and the notification
 * sources it hands out. Each source refers to the table weakly and removes its own entry when
 * destroyed, so dropping a source ends its callbacks, and a source may outlive the machine.
 */
#include "platform/power/SimulatedPower.h"

namespace platform::power {

struct SimulatedPower::Subscribers {
    std::uint64_t next = 0;
    std::map<std::uint64_t, std::function<void()>> callbacks;
};

class SimulatedPower::Source final : public NotificationSource {
public:
    Source(std::weak_ptr<Subscribers> subscribers, std::uint64_t id) : m_subscribers(std::move(subscribers)), m_id(id)
    {}
    ~Source() override
    {
        if (auto subscribers = m_subscribers.lock())
            subscribers->callbacks.erase(m_id);
    }

private:
    std::weak_ptr<Subscribers> m_subscribers;
    std::uint64_t m_id;
};

SimulatedPower::SimulatedPower() : m_subscribers(std::make_shared<Subscribers>()) {}

SimulatedPower::~SimulatedPower() = default;

std::unique_ptr<NotificationSource> SimulatedPower::notifications(std::function<void()> changed)
{
    if (!m_notificationsAvailable)
        return nullptr;
    // Identifiers only grow, so the map's order is the order of subscription.
    const auto id = m_subscribers->next++;
    m_subscribers->callbacks.emplace(id, std::move(changed));
    ++m_sourcesMade;
    return std::make_unique<Source>(m_subscribers, id);
}

void SimulatedPower::fireChange()
{
    // A callback may drop its own source; walk a copy.
    const auto callbacks = m_subscribers->callbacks;
    // The lookup skips a callback whose source an earlier one dropped; one added during the walk
    // waits for the next change.
    for (const auto& [id, callback] : callbacks)
        if (m_subscribers->callbacks.count(id))
            callback();
}

std::size_t SimulatedPower::notificationCount() const
{
    return m_subscribers->callbacks.size();
}

} // namespace platform::power
