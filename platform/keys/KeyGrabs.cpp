/*
 * Counts the users of each chord, so the backend sees one take for the first grab and one give for
 * the last release.
 */
#include "platform/keys/KeyGrabs.h"

#include "platform/keys/SimulatedKeyGrabs.h"
#include "platform/keys/linux/X11KeyGrabs.h"
#include "platform/services/Services.h"

namespace platform::keys {

KeyGrabs::Grab KeyGrabs::grab(const Chord& chord)
{
    if (auto it = m_users.find(chord); it != m_users.end()) {
        ++it->second;
        return Grab::held;
    }
    const Grab result = take(chord);
    // A failed take leaves no entry, so the next grab asks the backend again.
    if (result == Grab::held)
        m_users.emplace(chord, 1);
    return result;
}

void KeyGrabs::release(const Chord& chord)
{
    const auto it = m_users.find(chord);
    if (it == m_users.end())
        return;
    // After two grabs, the first release lowers 2 to 1 and stops here.
    if (--it->second > 0)
        return;
    m_users.erase(it);
    give(chord);
}

std::unique_ptr<KeyGrabs> makeKeyGrabs(const platform::Services& services)
{
    if (services.simulates(Area::keys))
        return std::make_unique<SimulatedKeyGrabs>();
    return std::make_unique<X11KeyGrabs>();
}

} // namespace platform::keys
