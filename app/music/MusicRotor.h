#pragma once

namespace vesk {

// Where a spinning record stands: its speed approaches the target (18 degrees a second while
// playing, 0 when not) exponentially with time constant `response`, and the angle is the integral
// of that speed. Angles in degrees, times in seconds of the caller's clock.
struct MusicRotor {
    static constexpr double playingSpeed = 18;

    double phase = 0;     // angle at `changedAt`
    double speed = 0;     // degrees per second at `changedAt`
    double target = 0;    // the speed the record tends to
    double changedAt = 0; // time of the last change
    double response = 0.28;

    // Not reduced modulo 360; a time before the last change gives `phase`.
    double degrees(double t) const;
    double speedAt(double t) const;
    // Re-bases the model at `t` (the phase kept within one turn) and sets the new target.
    void setPlaying(bool playing, double t);
};

} // namespace vesk
