/*
 * Begins a focus cycle or a single timer for the controller. Both refuse while progress exists,
 * fill a fresh FocusProgress from one clock reading, store it and only then call changed().
 */
#include "app/focus/FocusCycleController.h"

namespace vesk {

bool FocusCycleController::startCycle()
{
    const FocusPlan plan = this->plan();
    if (m_progress || !plan.valid())
        return false;
    const Date now = m_clock.now();
    FocusProgress progress;
    progress.plan = plan;
    progress.remaining = double(plan.minutes) * 60;
    progress.deadline = now.adding(progress.remaining);
    progress.segmentStart = now;
    m_progress = std::move(progress);
    changed();
    return true;
}

FocusPlan FocusCycleController::plan() const
{
    // No plan is stored yet, so a cycle follows the default plan.
    return FocusPlan();
}

bool FocusCycleController::startTimer(int minutes)
{
    if (m_progress || minutes < 1 || minutes > 180)
        return false;
    const Date now = m_clock.now();
    // A 25 minute timer gets 25 * 60 = 1500 seconds as remaining and total, and a deadline 1500
    // seconds after now; the deadline and segmentStart share one reading, so they differ by that
    // length.
    const double length = double(minutes) * 60;
    FocusProgress progress;
    progress.plan = {minutes, 5, 1, false};
    progress.remaining = length;
    progress.deadline = now.adding(length);
    progress.segmentStart = now;
    progress.name = QStringLiteral("Timer");
    progress.single = true;
    progress.timer = true;
    progress.total = length;
    m_progress = std::move(progress);
    changed();
    return true;
}

} // namespace vesk
