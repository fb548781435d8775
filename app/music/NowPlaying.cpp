/*
 * Works out the position to show from one reading, and compares two readings without regard to
 * when they were sampled.
 */
#include "app/music/NowPlaying.h"

#include "platform/clock/Clock.h"

#include <algorithm>

namespace vesk {

double NowPlaying::position(const platform::clock::Clock& clock) const
{
    return position(clock.continuous());
}

double NowPlaying::position(double continuousNow) const
{
    if (!duration || !sampledAt)
        return elapsed;
    const double passed = continuousNow - *sampledAt;
    // With 170 of 180 seconds read at 1000, the result is 175 at 1005 and 180 at 1020.
    if (isPlaying && passed >= 0)
        return std::min(elapsed + passed, *duration);
    return std::min(elapsed, *duration);
}

bool NowPlaying::sameTrackAndState(const NowPlaying& other) const
{
    NowPlaying aligned = other;
    aligned.elapsed = elapsed;
    aligned.sampledAt = sampledAt;
    return aligned == *this;
}

} // namespace vesk
