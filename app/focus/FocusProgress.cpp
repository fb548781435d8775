#include "app/focus/FocusProgress.h"

#include "shared/Measures.h"

#include <algorithm>

namespace vesk {

double FocusProgress::length() const
{
    if (total && *total > 0)
        return *total;
    return static_cast<double>(stage == FocusStage::rest ? plan.breakMinutes : plan.minutes) * 60;
}

double FocusProgress::seconds(Date at) const
{
    return std::max(0.0, deadline ? deadline->since(at) : remaining);
}

double FocusProgress::fraction(Date at) const
{
    const double whole = length();
    if (!(whole > 0))
        return 0;
    return Measures::clamp(1 - seconds(at) / whole);
}

std::optional<FocusSession> FocusProgress::session() const
{
    if (stage != FocusStage::focus || isTimer() || !deadline || !segmentStart)
        return std::nullopt;
    auto made = FocusSession::until(*deadline, *segmentStart);
    if (!made)
        return std::nullopt;
    made->deskName = name;
    made->keepAwake = keepAwake;
    return made;
}

} // namespace vesk
