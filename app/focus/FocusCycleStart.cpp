#include "app/focus/FocusCycleController.h"

namespace vesk {

bool FocusCycleController::startCycle()
{
    // No plan is stored yet, so a cycle follows the default plan.
    const FocusPlan plan;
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

} // namespace vesk
