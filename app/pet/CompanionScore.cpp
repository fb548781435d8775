/*
 * Turns a route into a timed loop in which each walking step is followed by a standing pause, and
 * converts between times in that loop. make lays the beats end to end, and the other methods
 * depend on that order: travelling drops the pauses, while movingTime and phase go from score time
 * to walking time and back.
 */
#include "app/pet/CompanionScore.h"

#include <algorithm>
#include <cmath>

namespace vesk {

CompanionScore CompanionScore::make(const CompanionRoute& route, double speed, std::optional<PetDockEdge> dock)
{
    CompanionScore score;
    if (!(std::isfinite(speed) && speed > 0) || route.points.size() < 2)
        return score;
    double facing = 1, t = 0;
    int pauses = 0;
    for (std::size_t leg = 0; leg + 1 < route.points.size(); ++leg) {
        const Point a = route.points[leg], b = route.points[leg + 1];
        const Point d{b.x - a.x, b.y - a.y};
        // On a side edge the sprite walks along y, so facing follows d.y, negated on the left. A
        // leg with no movement along that axis keeps the previous facing.
        const double key = dock == PetDockEdge::left ? -d.y : dock == PetDockEdge::right ? d.y : d.x;
        if (key > 0)
            facing = 1;
        else if (key < 0)
            facing = -1;
        const double legTime = std::hypot(d.x, d.y) / speed;
        // Steps last at most 7 seconds until the cap of 12 is met: a 20-second leg gives 3 steps
        // of about 6.67 seconds. A zero-length leg still gets one step.
        const int steps = std::clamp(static_cast<int>(std::ceil(legTime / longestStep)), 1, 12);
        const double stepTime = legTime / steps;
        Point from = a;
        for (int i = 1; i <= steps; ++i) {
            const Point to{a.x + d.x * i / steps, a.y + d.y * i / steps};
            score.beats.push_back({from, to, t, stepTime, facing, CompanionPose::walk});
            const bool trick = pauses % 2 == 0;
            const double pause = trick ? trickPause : restPause;
            score.beats.push_back(
                {to, to, t + stepTime, pause, facing, trick ? CompanionPose::trick : CompanionPose::rest});
            ++pauses;
            t += stepTime + pause;
            from = to;
        }
    }
    score.duration = t;
    return score;
}

CompanionScore CompanionScore::travelling() const
{
    CompanionScore out;
    for (const Beat& beat : beats) {
        if (beat.pose != CompanionPose::walk)
            continue;
        Beat moved = beat;
        moved.start = out.duration;
        out.beats.push_back(moved);
        out.duration += beat.duration;
    }
    return out;
}

double CompanionScore::movingTime(double time) const
{
    if (!(duration > 0))
        return 0;
    const double t = std::fmod(std::max(time, 0.0), duration);
    double moved = 0;
    for (const Beat& beat : beats)
        if (beat.pose == CompanionPose::walk)
            moved += std::clamp(t - beat.start, 0.0, beat.duration);
    return moved;
}

double CompanionScore::phase(double movingTime) const
{
    double m = std::max(movingTime, 0.0);
    for (const Beat& beat : beats) {
        if (beat.pose != CompanionPose::walk)
            continue;
        // The test is strict, so walking that exactly fills one beat maps to the start of the next
        // walking beat, after the pause. Walking at or beyond the total falls through to 0.
        if (beat.duration > m)
            return beat.start + m;
        m -= beat.duration;
    }
    return 0;
}

} // namespace vesk
