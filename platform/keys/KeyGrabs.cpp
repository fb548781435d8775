#include "platform/keys/KeyGrabs.h"

namespace platform::keys {

KeyGrabs::Grab KeyGrabs::grab(const Chord& chord)
{
    if (auto it = m_users.find(chord); it != m_users.end()) {
        ++it->second;
        return Grab::held;
    }
    const Grab result = take(chord);
    if (result == Grab::held)
        m_users.emplace(chord, 1);
    return result;
}

void KeyGrabs::release(const Chord& chord)
{
    const auto it = m_users.find(chord);
    if (it == m_users.end())
        return;
    if (--it->second > 0)
        return;
    m_users.erase(it);
    give(chord);
}

} // namespace platform::keys
