/*
 * Works out how far a focus run has got and converts it to and from JSON. With a deadline, the
 * seconds left are counted down to it; without one, they are the stored remaining. Both fraction
 * and session build on that state, and session gives nothing while the run is paused or waiting.
 * fromJson checks no limits, so valid has to be asked before a run read back is continued.
 */
#include "app/focus/FocusProgress.h"

#include "shared/Measures.h"

#include <algorithm>
#include <cmath>

namespace vesk {

void FocusPlan::toJson(json::Object& obj) const
{
    json::put(obj, "minutes", minutes);
    json::put(obj, "breakMinutes", breakMinutes);
    json::put(obj, "rounds", rounds);
    json::put(obj, "automaticNextRound", automaticNextRound);
}

FocusPlan FocusPlan::fromJson(const json::Object& obj)
{
    // Filled by position, so the order must follow the fields: the first three share a type, and a
    // swap would still compile.
    return FocusPlan{json::req<std::int64_t>(obj, "minutes"), json::req<std::int64_t>(obj, "breakMinutes"),
        json::req<std::int64_t>(obj, "rounds"), json::req<bool>(obj, "automaticNextRound")};
}

double FocusProgress::length() const
{
    // A total of 0 or less counts as none. A 25 minute plan then gives 25 * 60 = 1500 seconds, and
    // a 5 minute break 300.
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
    // With 375 of 1500 seconds left this is 1 - 0.25 = 0.75. More time left than the length would
    // give a negative share, which is clamped.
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

bool FocusProgress::valid() const
{
    if (!plan.valid() || round < 1 || round > plan.rounds)
        return false;
    // NaN would slip through both range comparisons, so isfinite has to catch it.
    if (!std::isfinite(remaining) || remaining < 0 || remaining > FocusSession::longest)
        return false;
    if (!deadline)
        return true;
    if (!segmentStart)
        return false;
    // The present time plays no part here: a run whose deadline has passed is still valid.
    const double span = deadline->since(*segmentStart);
    return span > 0 && span <= FocusSession::longest;
}

void FocusProgress::toJson(json::Object& obj) const
{
    json::put(obj, "id", id);
    json::put(obj, "plan", plan);
    json::put(obj, "stage", stage);
    json::put(obj, "round", round);
    json::put(obj, "deadline", deadline);
    json::put(obj, "segmentStart", segmentStart);
    json::put(obj, "remaining", remaining);
    json::put(obj, "waiting", waiting);
    json::put(obj, "name", name);
    json::put(obj, "keepAwake", keepAwake);
    json::put(obj, "single", single);
    json::put(obj, "timer", timer);
    json::put(obj, "total", total);
}

FocusProgress FocusProgress::fromJson(const json::Object& obj)
{
    FocusProgress p;
    p.id = json::req<QUuid>(obj, "id");
    p.plan = json::req<FocusPlan>(obj, "plan");
    p.stage = json::req<FocusStage>(obj, "stage");
    p.round = json::req<std::int64_t>(obj, "round");
    p.deadline = json::opt<Date>(obj, "deadline");
    p.segmentStart = json::opt<Date>(obj, "segmentStart");
    p.remaining = json::req<double>(obj, "remaining");
    p.waiting = json::req<bool>(obj, "waiting");
    p.name = json::opt<QString>(obj, "name");
    p.keepAwake = json::req<bool>(obj, "keepAwake");
    p.single = json::req<bool>(obj, "single");
    p.timer = json::opt<bool>(obj, "timer");
    p.total = json::opt<double>(obj, "total");
    return p;
}

} // namespace vesk
