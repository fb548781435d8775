/*
 * Flips an in-memory flag; only attempts to turn on are counted, refused ones included.
 */
#include "platform/power/SimulatedKeepAwake.h"

namespace platform::power {

void SimulatedKeepAwake::toggle()
{
    if (m_active) {
        m_active = false;
        return;
    }
    ++m_requests;
    m_active = !m_refuses;
}

} // namespace platform::power
