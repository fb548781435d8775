/*
 * Keeps its three times by hand and runs callbacks synchronously inside advance() and suspend().
 * Timers wait in a map sorted by deadline, so the first entry is the next due, while frame runs
 * share one next time on uptime. advance() hops from one due moment to the next, so callbacks see
 * the clocks standing at that moment.
 */
#include "platform/clock/ManualClock.h"

#include "platform/clock/ClockNotices.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace platform::clock {

ManualClock::ManualClock(vesk::Date start) : m_wall(start) {}

Handle ManualClock::after(double seconds, std::function<void()> fn)
{
    // A negative delay counts as zero, and the rising order keeps equal deadlines apart as keys.
    const Key key{m_continuous + std::max(0.0, seconds), m_order++};
    auto cancel = std::make_shared<std::function<void()>>([this, key] { m_timers.erase(key); });
    m_timers.emplace(key, Timer{std::move(fn), cancel});
    return Handle(cancel);
}

Handle ManualClock::frames(std::function<void(double)> fn)
{
    const std::uint64_t id = m_order++;
    // The first run starts the frame rhythm; later ones join it.
    if (m_frames.empty())
        m_nextFrame = m_uptime + frameInterval;
    m_frames.emplace(id, std::move(fn));
    return Handle(std::make_shared<std::function<void()>>([this, id] { m_frames.erase(id); }));
}

void ManualClock::fireDue(double continuousLimit)
{
    while (!m_timers.empty() && m_timers.begin()->first.due <= continuousLimit) {
        // Taken out before it runs, so the callback may add or cancel timers; one added already
        // due runs in this loop too.
        auto node = m_timers.extract(m_timers.begin());
        *node.mapped().cancel = nullptr;
        node.mapped().fn();
    }
}

void ManualClock::advance(double seconds)
{
    const double target = m_continuous + std::max(0.0, seconds);
    for (;;) {
        const double nextTimer =
            m_timers.empty() ? std::numeric_limits<double>::infinity() : m_timers.begin()->first.due;
        // Frames are scheduled on uptime, which moves together with continuous time here.
        const double nextFrame =
            m_frames.empty() ? std::numeric_limits<double>::infinity() : m_continuous + (m_nextFrame - m_uptime);
        const double next = std::min(nextTimer, nextFrame);
        if (next > target)
            break;
        const double step = std::max(0.0, next - m_continuous);
        m_continuous += step;
        m_uptime += step;
        m_wall = m_wall.adding(step);
        // At a tie the frame goes first and the timer follows on the next turn.
        if (nextFrame <= nextTimer) {
            m_nextFrame += frameInterval;
            std::vector<std::uint64_t> ids;
            for (const auto& entry : m_frames)
                ids.push_back(entry.first);
            // A frame callback may cancel others; those no longer run.
            for (auto id : ids)
                if (auto it = m_frames.find(id); it != m_frames.end()) {
                    // Copied, since a run that cancels itself erases this entry.
                    auto fn = it->second;
                    fn(m_uptime);
                }
        } else {
            fireDue(m_continuous);
        }
    }
    // With one frame run just asked for, advance(0.04) stops near 0.0167 and 0.0333, leaving about
    // 0.0067 here.
    const double rest = target - m_continuous;
    m_continuous += rest;
    m_uptime += rest;
    m_wall = m_wall.adding(rest);
}

void ManualClock::setWall(vesk::Date date)
{
    m_wall = date;
    emit notices().wallClockChanged();
}

void ManualClock::changeTimeZone()
{
    emit notices().timeZoneChanged();
}

void ManualClock::suspend(double seconds)
{
    const double step = std::max(0.0, seconds);
    m_continuous += step;
    m_wall = m_wall.adding(step);
    fireDue(m_continuous);
}

} // namespace platform::clock
