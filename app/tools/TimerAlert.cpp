/*
 * Turns an ended segment into a symbol and title; timers are settled first, before stage or rounds
 * count.
 */
#include "app/tools/TimerAlert.h"

#include <algorithm>

namespace vesk {

std::pair<QString, QString> TimerAlert::notice(const FocusProgress& ended)
{
    if (ended.isTimer())
        return {QStringLiteral("timer"), QStringLiteral("Time’s up")};
    // Ending the break after round 2 of 4 announces round 3; the cap keeps it within the plan.
    if (ended.stage == FocusStage::rest)
        return {QStringLiteral("brain.head.profile"),
            QStringLiteral("Break over · round %1").arg(std::min(ended.round + 1, ended.plan.rounds))};
    if (!ended.single && ended.round < ended.plan.rounds)
        return {QStringLiteral("cup.and.saucer.fill"), QStringLiteral("Break · %1 min").arg(ended.plan.breakMinutes)};
    return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Focus done")};
}

} // namespace vesk
