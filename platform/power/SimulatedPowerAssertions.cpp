/*
 * Grants numbered holds from a map; identifiers start at 1 and are not reused, so releasing one
 * twice counts as stale and ends no other hold.
 */
#include "platform/power/SimulatedPowerAssertions.h"

namespace platform::power {

std::optional<PowerAssertions::ID> SimulatedPowerAssertions::create(const QString& who, const QString& why)
{
    if (m_refuses)
        return std::nullopt;
    const ID id = m_next++;
    m_held.emplace(id, std::pair(who, why));
    return id;
}

void SimulatedPowerAssertions::release(ID id)
{
    if (m_held.erase(id) == 0)
        ++m_staleReleases;
}

} // namespace platform::power
