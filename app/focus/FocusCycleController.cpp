#include "app/focus/FocusCycleController.h"

#include "shared/Measures.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

FocusCycleController::FocusCycleController(platform::clock::Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock)
{
}

FocusCycleController::~FocusCycleController()
{
    m_deadlineTask.cancel();
}

std::optional<FocusSession> FocusCycleController::session() const
{
    if (!m_progress)
        return std::nullopt;
    return FocusSession{m_progress->segmentStart, m_progress->deadline, m_progress->name, m_progress->keepAwake};
}

bool FocusCycleController::startSingle(Date end, const std::optional<QString>& name, bool keepAwake)
{
    const Date now = m_clock.now();
    const double length = end.since(now);
    if (m_progress || !(length > 0 && length <= FocusSession::longest))
        return false;
    m_progress = Progress{now, end, length, name, keepAwake};
    changed();
    return true;
}

void FocusCycleController::stop()
{
    if (!m_progress)
        return;
    m_progress.reset();
    changed();
}

InstrumentReading FocusCycleController::reading() const
{
    if (!m_progress)
        return {QStringLiteral("—"), QStringLiteral("Ready"), std::nullopt, {}};
    const Date now = m_clock.now();
    const double left = std::max(0.0, m_progress->deadline.since(now));
    const double fraction = Measures::clamp(1 - left / m_progress->total);
    // A single focus timer is a cycle of one round.
    return {time(left), QStringLiteral("Focus · round 1 of 1"), fraction, {}};
}

QString FocusCycleController::time(double seconds)
{
    const double up = seconds < 1 ? 0 : std::ceil(seconds);
    const auto whole = static_cast<long long>(up);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

void FocusCycleController::changed()
{
    armDeadline();
    if (onChange)
        onChange(session());
}

void FocusCycleController::armDeadline()
{
    m_deadlineTask.cancel();
    if (!m_progress)
        return;
    QPointer<FocusCycleController> self(this);
    const double wait = std::max(0.0, m_progress->deadline.since(m_clock.now()));
    m_deadlineTask = m_clock.after(wait, [self] {
        if (self)
            self->reconcile();
    });
}

void FocusCycleController::reconcile()
{
    if (!m_progress)
        return;
    if (m_clock.now() < m_progress->deadline) {
        armDeadline(); // the wall clock was set back meanwhile
        return;
    }
    m_progress.reset();
    changed();
}

} // namespace vesk
