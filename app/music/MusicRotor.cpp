/*
 * Computes a record's angle and speed in closed form from the last change, so no frame-by-frame
 * stepping is needed.
 */
#include "app/music/MusicRotor.h"

#include <algorithm>
#include <cmath>

namespace vesk {

double MusicRotor::degrees(double t) const
{
    const double dt = std::max(t - changedAt, 0.0);
    return phase + target * dt + (speed - target) * response * (1 - std::exp(-dt / response));
}

double MusicRotor::speedAt(double t) const
{
    const double dt = std::max(t - changedAt, 0.0);
    return (speed - target) * std::exp(-dt / response) + target;
}

void MusicRotor::setPlaying(bool playing, double t)
{
    // The angle depends on the old speed, so it is read before `speed` is overwritten; both then
    // carry on without a jump.
    const double angle = degrees(t);
    speed = speedAt(t);
    phase = std::fmod(angle, 360.0);
    target = playing ? playingSpeed : 0;
    changedAt = t;
}

} // namespace vesk
