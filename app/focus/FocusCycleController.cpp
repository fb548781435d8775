#include "app/focus/FocusCycleController.h"

#include "shared/Measures.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

FocusCycleController::FocusCycleController(platform::clock::Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock)
{}

FocusCycleController::~FocusCycleController()
{
    m_deadlineTask.cancel();
}

std::optional<FocusSession> FocusCycleController::session() const
{
    return m_progress ? m_progress->session() : std::nullopt;
}

bool FocusCycleController::startSingle(Date end, const std::optional<QString>& name, bool keepAwake)
{
    const Date now = m_clock.now();
    const double length = end.since(now);
    if (m_progress || !(length > 0 && length <= FocusSession::longest))
        return false;
    FocusProgress progress;
    progress.plan = FocusPlan{25, 5, 1, false};
    progress.deadline = end;
    progress.segmentStart = now;
    progress.remaining = length;
    progress.name = name;
    progress.keepAwake = keepAwake;
    progress.single = true;
    progress.total = length;
    m_progress = std::move(progress);
    changed();
    return true;
}

void FocusCycleController::stop()
{
    reconcile();
    if (!m_progress)
        return;
    m_progress.reset();
    changed();
}

void FocusCycleController::pause()
{
    reconcile();
    if (!m_progress || !m_progress->deadline)
        return;
    m_progress->remaining = std::max(0.0, m_progress->deadline->since(m_clock.now()));
    m_progress->deadline.reset();
    m_progress->segmentStart.reset();
    changed();
}

void FocusCycleController::resume()
{
    if (!m_progress || m_progress->deadline || !(m_progress->remaining > 0))
        return;
    const Date now = m_clock.now();
    m_progress->deadline = now.adding(m_progress->remaining);
    m_progress->segmentStart = now;
    m_progress->waiting = false;
    changed();
}

InstrumentReading FocusCycleController::reading() const
{
    if (!m_progress)
        return {QStringLiteral("—"), QStringLiteral("Ready"), std::nullopt, {}};
    const Date now = m_clock.now();
    QString detail;
    if (m_progress->isTimer())
        detail = QStringLiteral("Timer");
    else if (m_progress->stage == FocusStage::rest)
        detail = QStringLiteral("Break");
    else
        detail = QStringLiteral("Focus · round %1 of %2").arg(m_progress->round).arg(m_progress->plan.rounds);
    if (!m_progress->deadline)
        detail += QStringLiteral(" · paused");
    return {time(m_progress->seconds(now)), detail, m_progress->fraction(now), {}};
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
    emit progressChanged();
    if (onChange)
        onChange(session());
}

void FocusCycleController::armDeadline()
{
    m_deadlineTask.cancel();
    if (!m_progress || !m_progress->deadline)
        return;
    QPointer<FocusCycleController> self(this);
    const double wait = std::max(0.0, m_progress->deadline->since(m_clock.now()));
    m_deadlineTask = m_clock.after(wait, [self] {
        if (self)
            self->reconcile();
    });
}

void FocusCycleController::reconcile()
{
    if (!m_progress || !m_progress->deadline)
        return;
    const Date now = m_clock.now();
    if (now < *m_progress->deadline) {
        armDeadline(); // the wall clock was set back meanwhile
        return;
    }
    const FocusProgress ended = *m_progress;
    // Only single focus timers run so far, and they end with their one segment. The state moves on
    // before the callback runs, so a callback that starts or stops a timer is not undone here.
    m_progress.reset();
    if (now.since(*ended.deadline) <= grace && onSegmentEnd)
        onSegmentEnd(ended);
    changed();
}

} // namespace vesk
