#include "app/desk/DeskSessions.h"

#include <algorithm>

namespace vesk {

DeskSessions::DeskSessions(platform::clock::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void DeskSessions::applyPower(const std::optional<FocusSession>& session)
{
    m_keptAwakeUntil.reset();
    m_notice.reset();
    const Date now = m_clock.now();
    if (!session || !session->isActive(now) || !session->keepAwake.value_or(false))
        return;
    const double timeout = std::max(1.0, session->end.since(now));
    m_keptAwakeUntil = now.adding(timeout);
}

} // namespace vesk
