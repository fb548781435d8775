/*
 * Turns time into values: timings and keyframes are pure functions of elapsed seconds, and the
 * animator samples them and passes the results to callbacks. Runs without an interval share one
 * frame subscription, which exists only while such a run does. Runs with an interval use timers,
 * and the quick ones join a pace shared by all animators on the same clock. Callbacks may start or
 * cancel runs, so the loops work from collected ids and look each one up again before using it.
 */
#include "shared/design/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>

namespace vesk {

namespace {

constexpr double settleTolerance = 0.001;

// Paced runs quicker than `sharedPaceLimit` are sampled on one timer a clock, every whole number of
// its ticks: views that move at once (a turning record and a playing wave) then repaint in one pass
// of the window instead of each on a timer of its own.
constexpr double sharedPaceTick = 1.0 / 30;
constexpr double sharedPaceLimit = 0.1;

// Owned by the handles of its members: each handle's function holds a shared pointer, so the pace
// lives until the last handle lets go. The timer callback captures a plain `this`, which is why
// the destructor cancels it.
class SharedPace final : public std::enable_shared_from_this<SharedPace> {
public:
    explicit SharedPace(platform::clock::Clock& clock) : m_clock(clock) {}
    ~SharedPace() { m_next.cancel(); }

    // Runs `sample` on every `every`-th tick until the handle is cancelled.
    static platform::clock::Handle join(platform::clock::Clock& clock, int every, std::function<void()> sample)
    {
        std::shared_ptr<SharedPace> pace = of(clock);
        const std::uint64_t id = pace->m_nextId++;
        // Raises `every` to at least 1, since tick() takes a remainder by it.
        pace->m_members.emplace(id, Member{std::max(1, every), std::move(sample)});
        pace->schedule();
        return platform::clock::Handle(std::make_shared<std::function<void()>>([pace, id] {
            pace->m_members.erase(id);
            if (pace->m_members.empty())
                pace->m_next.cancel();
        }));
    }

private:
    struct Member {
        int every;
        std::function<void()> sample;
    };

    static std::shared_ptr<SharedPace> of(platform::clock::Clock& clock)
    {
        // Weak pointers keep this map from prolonging a pace's life. Expired entries are dropped
        // at each lookup, so the map does not collect clocks that are no longer in use.
        static std::map<platform::clock::Clock*, std::weak_ptr<SharedPace>> paces;
        std::erase_if(paces, [](const auto& entry) { return entry.second.expired(); });
        std::weak_ptr<SharedPace>& slot = paces[&clock];
        std::shared_ptr<SharedPace> pace = slot.lock();
        if (!pace) {
            pace = std::make_shared<SharedPace>(clock);
            slot = pace;
        }
        return pace;
    }

    void schedule()
    {
        // One pending timer serves all members, so joining while one is active does not add a
        // second.
        if (!m_members.empty() && !m_next.active())
            m_next = m_clock.after(sharedPaceTick, [this] { tick(); });
    }

    void tick()
    {
        // A sample may cancel the last handle, which holds this pace.
        const std::shared_ptr<SharedPace> self = shared_from_this();
        // The count belongs to the pace, not to a member, so members with equal `every` fall on
        // the same tick whenever they joined. One that joins at count 7 with `every` 3 is first
        // sampled at 9.
        ++m_ticks;
        std::vector<std::uint64_t> due;
        for (const auto& [id, member] : m_members)
            if (m_ticks % std::uint64_t(member.every) == 0)
                due.push_back(id);
        // A sample may add or erase members, which could invalidate an iterator held across the
        // call; an id cancelled by an earlier sample is simply skipped.
        for (const std::uint64_t id : due)
            if (const auto it = m_members.find(id); it != m_members.end()) {
                // Copied because the sample may cancel its own handle, which erases the member and
                // would destroy the function while it runs.
                const std::function<void()> sample = it->second.sample;
                sample();
            }
        schedule();
    }

    platform::clock::Clock& m_clock;
    std::map<std::uint64_t, Member> m_members;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_ticks = 0;
    platform::clock::Handle m_next;
};

double bezierAt(double a, double b, double t)
{
    // One coordinate of the cubic from 0 through a and b to 1.
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// Finds the curve parameter whose x coordinate matches, then returns y there. The halving relies
// on x rising with t, which holds while x1 and x2 lie within 0 to 1. For ease-in (0.42, 0, 1, 1)
// at x = 0.5, the first try t = 0.5 gives 0.6575, too far, so the next is 0.25.
double solveBezier(double x1, double y1, double x2, double y2, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 48; ++i) {
        const double value = bezierAt(x1, x2, t);
        if (std::abs(value - x) < 1e-7)
            break;
        (value < x ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    return bezierAt(y1, y2, t);
}

} // namespace

Timing::Timing(std::function<double(double)> progress, double duration)
    : m_progress(std::move(progress)), m_duration(duration)
{}

// Pins both ends, so the stored function is only called strictly between 0 and the duration. That
// keeps curve() and linear() from dividing by a zero duration, and makes a spring end at exactly
// 1.
double Timing::progress(double elapsed) const
{
    if (elapsed <= 0)
        return 0;
    if (elapsed >= m_duration)
        return 1;
    return m_progress(elapsed);
}

// Solves a damped spring released at rest, with a separate formula for damping below, at and above
// 1, because the general ones divide by zero at exactly 1. A smaller `response` gives a faster
// spring.
Timing Timing::spring(double response, double dampingFraction)
{
    const double omega = 2 * M_PI / std::max(response, 1e-3);
    const double zeta = std::max(dampingFraction, 0.0);
    std::function<double(double)> x;
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        x = [=](double t) {
            return 1
                - std::exp(-zeta * omega * t) * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
        };
    } else if (zeta == 1) {
        x = [=](double t) { return 1 - std::exp(-omega * t) * (1 + omega * t); };
    } else {
        const double root = std::sqrt(zeta * zeta - 1);
        const double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
        x = [=](double t) { return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1); };
    }
    // The settling time: the last moment the motion is farther than the tolerance from its end.
    double settle = 0;
    const double step = 1.0 / 600.0;
    // Scans the full 30 seconds instead of stopping at the first close value, because a bouncing
    // spring passes its end point several times. With response 0.5 and damping 1 the result is
    // about 0.735 s; an undamped spring is cut off near 30 s.
    for (double t = 0; t < 30; t += step)
        if (std::abs(1 - x(t)) > settleTolerance)
            settle = t + step;
    return Timing(x, settle);
}

Timing Timing::delayed(double seconds) const
{
    const double wait = std::max(seconds, 0.0);
    // Before the wait is over the inner time is negative or zero, for which progress() gives 0, so
    // the start value is held. The inner timing is copied and need not outlive the call.
    return Timing([inner = *this, wait](double t) { return inner.progress(t - wait); }, m_duration + wait);
}

Timing Timing::curve(double x1, double y1, double x2, double y2, double duration)
{
    const double d = std::max(duration, 0.0);
    return Timing([=](double t) { return solveBezier(x1, y1, x2, y2, t / d); }, d);
}

Timing Timing::linear(double duration)
{
    const double d = std::max(duration, 0.0);
    return Timing([=](double t) { return t / d; }, d);
}

Timing Timing::easeIn(double duration)
{
    return curve(0.42, 0, 1, 1, duration);
}
Timing Timing::easeOut(double duration)
{
    return curve(0, 0, 0.58, 1, duration);
}
Timing Timing::easeInOut(double duration)
{
    return curve(0.42, 0, 0.58, 1, duration);
}

Keyframes::Keyframes(std::vector<double> values, double duration, Mode mode, std::vector<double> keyTimes)
    : m_values(std::move(values)), m_times(std::move(keyTimes)), m_duration(std::max(duration, 0.0)), m_mode(mode)
{
    const std::size_t n = m_values.size();
    if (mode == Mode::paced && n > 1) {
        // Key times in proportion to the distance covered, so the speed is the same throughout.
        std::vector<double> distance(n, 0);
        for (std::size_t i = 1; i < n; ++i)
            distance[i] = distance[i - 1] + std::abs(m_values[i] - m_values[i - 1]);
        m_times.assign(n, 0);
        // Values 0, 10, 40 cover distances 0, 10, 40 and get times 0, 0.25, 1. When no value
        // changes there is no distance to divide by, and the times are spread evenly.
        for (std::size_t i = 0; i < n; ++i)
            m_times[i] = distance.back() > 0 ? distance[i] / distance.back() : double(i) / double(n - 1);
    } else if (m_times.size() != n) {
        // Replaces key times whose number does not match the values. Discrete steps divide by n so
        // that the last value is held as long as the others: four values start at 0, 0.25, 0.5 and
        // 0.75. Other modes divide by n - 1, so the last value falls on the end.
        m_times.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            m_times[i] = n > 1 ? (mode == Mode::discrete ? double(i) / double(n) : double(i) / double(n - 1)) : 0;
    }
}

double Keyframes::value(double elapsed) const
{
    if (m_values.empty())
        return 0;
    const std::size_t n = m_values.size();
    const double f = m_duration > 0 ? std::clamp(elapsed / m_duration, 0.0, 1.0) : 1.0;
    if (n == 1)
        return m_values.front();
    // The segment [i, i + 1] that holds f.
    std::size_t i = 0;
    // A time equal to f already belongs to the next segment, so at a boundary the later value
    // applies, and f = 1 reaches the last value when the times end at 1.
    while (i + 1 < n && m_times[i + 1] <= f)
        ++i;
    if (m_mode == Mode::discrete || i + 1 >= n)
        return m_values[i];
    const double span = m_times[i + 1] - m_times[i];
    const double u = span > 0 ? (f - m_times[i]) / span : 1.0;
    const double a = m_values[i], b = m_values[i + 1];
    if (m_mode != Mode::cubic)
        return a + (b - a) * u;
    // The cubic passes through a and b and takes its slopes from the neighbours. At either end the
    // missing neighbour is continued in a straight line, so two values alone give plain linear
    // motion.
    const double before = i > 0 ? m_values[i - 1] : a - (b - a);
    const double after = i + 2 < n ? m_values[i + 2] : b + (b - a);
    const double u2 = u * u, u3 = u2 * u;
    return 0.5
        * ((2 * a) + (-before + b) * u + (2 * before - 5 * a + 4 * b - after) * u2
            + (-before + 3 * a - 3 * b + after) * u3);
}

Animator::Animator(platform::clock::Clock& clock, std::function<bool()> reduceMotion)
    : m_clock(clock), m_reduceMotion(std::move(reduceMotion))
{}

Animator::~Animator()
{
    // The timer and frame callbacks capture this animator, so all of them must stop before it
    // goes.
    for (auto& entry : m_running)
        entry.second.pacer.cancel();
    m_frames.cancel();
}

int Animator::animate(double from, double to, Timing timing, Apply apply, Done done)
{
    return start([=](double t) { return from + (to - from) * timing.progress(t); }, timing.duration(), std::move(apply),
        std::move(done));
}

int Animator::play(Keyframes keyframes, Apply apply, Done done)
{
    const double duration = keyframes.duration();
    return start(
        [k = std::move(keyframes)](double t) { return k.value(t); }, duration, std::move(apply), std::move(done));
}

int Animator::repeat(Keyframes keyframes, Apply apply, double interval)
{
    const double duration = keyframes.duration();
    // An interval that is not finite, or is negative, becomes 0, which means sampling on every
    // frame.
    return start([k = std::move(keyframes)](double t) { return k.value(t); }, duration, std::move(apply), {}, true,
        std::isfinite(interval) ? std::max(interval, 0.0) : 0.0);
}

int Animator::start(
    std::function<double(double)> value, double duration, Apply apply, Done done, bool repeats, double interval)
{
    // With reduced motion nothing is registered: the value at the full duration is applied once,
    // `done` runs before this returns, and the result is 0 instead of an id. A repeating run shows
    // its last keyframe this way.
    if ((m_reduceMotion && m_reduceMotion()) || duration <= 0) {
        if (apply)
            apply(value(duration));
        if (done)
            done();
        return 0;
    }
    const int id = m_next++;
    // The first value is applied at once, before the run is registered, so the view does not wait
    // for a frame or timer to show it.
    if (apply)
        apply(value(0));
    m_running.emplace(id,
        Running{
            std::move(value), duration, m_clock.uptime(), std::move(apply), std::move(done), repeats, interval, {}});
    if (interval > 0)
        pace(id);
    else if (!m_frames.active())
        m_frames = m_clock.frames([this](double now) { frame(now); });
    return id;
}

void Animator::cancel(int id)
{
    if (auto it = m_running.find(id); it != m_running.end()) {
        it->second.pacer.cancel();
        m_running.erase(it);
    }
    dropFramesIfUnused();
}

void Animator::dropFramesIfUnused()
{
    if (std::none_of(m_running.begin(), m_running.end(), [](const auto& entry) { return entry.second.interval <= 0; }))
        m_frames.cancel();
}

void Animator::pace(int id)
{
    auto it = m_running.find(id);
    if (it == m_running.end())
        return;
    if (it->second.interval < sharedPaceLimit) {
        // Rounds to whole ticks of 1/30 s: an interval of 0.09 s is 2.7 ticks and becomes 3, or
        // 0.1 s. The value itself is taken from the clock's uptime, so rounding changes how often
        // a run is sampled but not its speed.
        const int every = int(std::lround(it->second.interval / sharedPaceTick));
        it->second.pacer = SharedPace::join(m_clock, every, [this, id] { step(id, m_clock.uptime()); });
        return;
    }
    // A single-shot timer that is set again after each step. If the step's callback cancels the
    // run, the following pace() finds no entry and the chain ends.
    it->second.pacer = m_clock.after(it->second.interval, [this, id] {
        step(id, m_clock.uptime());
        pace(id);
    });
}

void Animator::frame(double now)
{
    std::vector<int> ids;
    for (const auto& entry : m_running)
        if (entry.second.interval <= 0)
            ids.push_back(entry.first);
    for (int id : ids)
        step(id, now);
    dropFramesIfUnused();
}

void Animator::step(int id, double now)
{
    auto it = m_running.find(id);
    if (it == m_running.end())
        return;
    const double elapsed = now - it->second.start;
    const bool finished = !it->second.repeats && elapsed >= it->second.duration;
    // A repeating run wraps: with a duration of 2 s, 5 s elapsed samples at 1 s. A single run
    // stops at its duration, so a late frame cannot overshoot the end. start() has already ruled
    // out a zero duration for the remainder.
    const double value = it->second.repeats ? it->second.value(std::fmod(std::max(elapsed, 0.0), it->second.duration))
                                            : it->second.value(std::min(elapsed, it->second.duration));
    // The callbacks are taken out and a finished run is erased before either is called. Either may
    // cancel this id or start new runs, so the iterator must not be used after this point. The
    // final value is applied before `done`.
    Apply apply = it->second.apply;
    Done done = finished ? std::move(it->second.done) : Done{};
    if (finished)
        m_running.erase(it);
    if (apply)
        apply(value);
    if (done)
        done();
}

} // namespace vesk
