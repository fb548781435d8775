#pragma once

#include "platform/clock/Clock.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vesk {

// How an animation moves from its start (0) to its end (1) over elapsed seconds. Springs may pass
// the end and come back; curves stay within 0 and 1.
class Timing {
public:
    // A spring that settles in about `response` seconds; `dampingFraction` 1 is critical damping.
    static Timing spring(double response = 0.55, double dampingFraction = 0.825);
    static Timing linear(double duration);
    static Timing easeIn(double duration);
    static Timing easeOut(double duration);
    static Timing easeInOut(double duration);
    // A cubic Bézier from (0, 0) to (1, 1) with the two control points given.
    static Timing curve(double x1, double y1, double x2, double y2, double duration);
    // The same motion held at its start for `seconds` first.
    Timing delayed(double seconds) const;

    double progress(double elapsed) const;
    // When the motion is over: the curve's duration, or when a spring stays within 0.1 % of its end.
    double duration() const { return m_duration; }

private:
    Timing(std::function<double(double)> progress, double duration);
    std::function<double(double)> m_progress;
    double m_duration;
};

// Values at key times over a duration.
class Keyframes {
public:
    enum class Mode {
        linear,   // straight between neighbouring values
        discrete, // each value holds until the next key time
        cubic,    // a smooth Catmull-Rom curve through the values
        paced,    // straight, at one speed over the whole run (key times are ignored)
    };

    // `keyTimes` are fractions of the duration, one per value, rising from 0 to 1; empty spaces the
    // values evenly.
    Keyframes(std::vector<double> values, double duration, Mode mode = Mode::linear, std::vector<double> keyTimes = {});

    double value(double elapsed) const;
    double duration() const { return m_duration; }

private:
    std::vector<double> m_values;
    std::vector<double> m_times;
    double m_duration;
    Mode m_mode;
};

// Runs animations on the clock's display frames. Under reduce motion nothing moves: every animation
// applies its end value at once and finishes.
class Animator {
public:
    using Apply = std::function<void(double)>;
    using Done = std::function<void()>;

    Animator(platform::clock::Clock& clock, std::function<bool()> reduceMotion = {});
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Moves a value from `from` to `to`; returns an id for `cancel`, or 0 when it finished at once.
    int animate(double from, double to, Timing timing, Apply apply, Done done = {});
    int play(Keyframes keyframes, Apply apply, Done done = {});
    // Plays the keyframes over and over until cancelled; the loop restarts at the first value. Under
    // reduce motion (or with no duration) it applies the last value once and returns 0. With an
    // `interval` the loop is sampled every `interval` seconds instead of every display frame: a slow
    // motion whose visible change comes seldom need not wake the program sixty times a second.
    // Intervals under 0.1 s are rounded to whole ticks of one shared 1/30-s timer, so quick loops
    // are sampled, and repaint, together.
    int repeat(Keyframes keyframes, Apply apply, double interval = 0);
    // Stops an animation where it is; its done handler does not run.
    void cancel(int id);
    bool isRunning(int id) const { return m_running.count(id) != 0; }
    bool idle() const { return m_running.empty(); }

private:
    struct Running {
        std::function<double(double)> value; // by elapsed seconds
        double duration;
        double start;
        Apply apply;
        Done done;
        bool repeats = false;
        double interval = 0; // above 0: sampled on its own timer, not on the frames
        platform::clock::Handle pacer;
    };
    int start(std::function<double(double)> value, double duration, Apply apply, Done done, bool repeats = false,
        double interval = 0);
    void frame(double now);
    void step(int id, double now);
    void pace(int id);
    void dropFramesIfUnused();

    platform::clock::Clock& m_clock;
    std::function<bool()> m_reduceMotion;
    std::map<int, Running> m_running;
    platform::clock::Handle m_frames;
    int m_next = 1;
};

} // namespace vesk
