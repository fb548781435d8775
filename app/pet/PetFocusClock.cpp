#include "app/pet/PetFocusClock.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

PetFocusClock::PetFocusClock(platform::clock::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

PetFocusClock::~PetFocusClock()
{
    m_task.cancel();
}

void PetFocusClock::observe(const std::optional<FocusSession>& session)
{
    m_task.cancel();
    m_task = {};
    m_session = session;
    // A session ending before it starts is no session to wait for.
    if (!session || !(m_clock.now() < session->end) || session->end < session->start)
        return;
    QPointer self(this);
    const FocusSession watched = *session;
    m_task = m_clock.after(std::max(0.0, watched.end.since(m_clock.now())), [self, watched] {
        if (!self || self->m_session != watched)
            return;
        self->m_task = {};
        // The wall clock may lag the continuous one (set back by the user): wait again.
        if (self->m_clock.now() < watched.end)
            self->observe(watched);
        else
            emit self->completed(watched);
    });
}

} // namespace vesk
