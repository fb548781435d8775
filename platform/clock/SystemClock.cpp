#include "platform/clock/SystemClock.h"

#include "platform/clock/linux/TimeZoneWatch.h"
#include "platform/clock/linux/WallClockWatch.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <vector>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform::clock {

namespace {

double read(clockid_t id)
{
    timespec ts{};
    ::clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

constexpr int frameMilliseconds = 16;

} // namespace

SystemClock::SystemClock() = default;

SystemClock::~SystemClock() = default;

ClockNotices& SystemClock::notices()
{
    ClockNotices& notices = Clock::notices();
    if (!m_wallWatch) {
        m_wallWatch = std::make_unique<WallClockWatch>(notices);
        m_zoneWatch = std::make_unique<TimeZoneWatch>(QStringLiteral("/etc"), notices);
    }
    return notices;
}

vesk::Date SystemClock::now() const
{
    return vesk::Date::now();
}
double SystemClock::continuous() const
{
    return read(CLOCK_BOOTTIME);
}
double SystemClock::uptime() const
{
    return read(CLOCK_MONOTONIC);
}

// Handles of pending callbacks, in deadline order (equal deadlines in the order they were asked for),
// behind one timerfd armed to the first of them.
struct SystemClock::Timers {
    struct Key {
        std::int64_t due; // CLOCK_BOOTTIME nanoseconds
        std::uint64_t order;
        auto operator<=>(const Key&) const = default;
    };
    struct Timer {
        std::function<void()> fn;
        std::shared_ptr<std::function<void()>> cancel; // cleared when it fires, so the handle reads inactive
    };

    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<Key, Timer> queue;
    std::uint64_t next = 0;
    // The deadline the descriptor is set to: 0 while disarmed, `expired` once it went off and
    // nothing has set it since (it then reads ready until it is set).
    static constexpr std::int64_t expired = -1;
    std::int64_t armed = 0;

    ~Timers()
    {
        if (notifier) {
            notifier->setEnabled(false);
            // It may be the sender of the signal being handled right now.
            notifier.release()->deleteLater();
        }
        if (fd >= 0)
            ::close(fd);
    }

    void arm(std::int64_t due)
    {
        if (due == armed)
            return;
        itimerspec timing{};
        // A zero value disarms; a deadline already past fires at once. Either way the expiry count
        // starts again from zero, so the descriptor is never read.
        timing.it_value.tv_sec = static_cast<time_t>(due / 1'000'000'000);
        timing.it_value.tv_nsec = static_cast<long>(due % 1'000'000'000);
        ::timerfd_settime(fd, due ? TFD_TIMER_ABSTIME : 0, &timing, nullptr);
        armed = due;
    }

    void rearm() { arm(queue.empty() ? 0 : queue.begin()->first.due); }

    void fire()
    {
        armed = expired;
        const std::int64_t now = nanoseconds();
        // Callbacks asked for while these run wait for the next turn of the event loop.
        const std::uint64_t asked = next;
        while (!queue.empty() && queue.begin()->first.due <= now && queue.begin()->first.order < asked) {
            auto node = queue.extract(queue.begin());
            *node.mapped().cancel = nullptr;
            node.mapped().fn();
        }
        rearm();
    }

    static std::int64_t nanoseconds()
    {
        timespec ts{};
        ::clock_gettime(CLOCK_BOOTTIME, &ts);
        return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
};

Handle SystemClock::after(double seconds, std::function<void()> fn)
{
    if (!m_timers) {
        m_timers = std::make_shared<Timers>();
        m_timers->fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_timers->fd >= 0) {
            m_timers->notifier = std::make_unique<QSocketNotifier>(m_timers->fd, QSocketNotifier::Read);
            QObject::connect(m_timers->notifier.get(), &QSocketNotifier::activated, m_timers->notifier.get(),
                [weak = std::weak_ptr<Timers>(m_timers)] {
                    // Held while the callbacks run, one of which may end the clock.
                    if (auto timers = weak.lock())
                        timers->fire();
                });
        }
    }
    auto cancel = std::make_shared<std::function<void()>>();
    if (m_timers->fd < 0) {
        // Without a descriptor the event loop's own timer is the fallback.
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, cancel, fn = std::move(fn)] {
            *cancel = nullptr;
            timer->deleteLater();
            fn();
        });
        *cancel = [timer] { timer->deleteLater(); };
        timer->start(static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000)));
        return Handle(cancel);
    }

    Timers& timers = *m_timers;
    const Timers::Key key{
        Timers::nanoseconds() + static_cast<std::int64_t>(std::ceil(std::max(0.0, seconds) * 1e9)), timers.next++};
    timers.queue.emplace(key, Timers::Timer{std::move(fn), cancel});
    *cancel = [weak = std::weak_ptr<Timers>(m_timers), key] {
        // The descriptor stays armed: waking once with nothing due costs less than setting it twice.
        if (auto timers = weak.lock())
            timers->queue.erase(key);
    };
    if (timers.queue.begin()->first == key)
        timers.arm(key.due);
    return Handle(cancel);
}

struct SystemClock::Ticker {
    QTimer timer;
    std::map<std::uint64_t, std::function<void(double)>> runs;
    std::uint64_t next = 0;
};

Handle SystemClock::frames(std::function<void(double)> fn)
{
    if (!m_ticker) {
        m_ticker = std::make_shared<Ticker>();
        m_ticker->timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker->timer, &QTimer::timeout, &m_ticker->timer, [this, ticker = m_ticker.get()] {
            const double at = uptime();
            std::vector<std::uint64_t> ids;
            for (const auto& run : ticker->runs)
                ids.push_back(run.first);
            // A run may cancel others (or itself); those no longer run.
            for (std::uint64_t id : ids)
                if (auto it = ticker->runs.find(id); it != ticker->runs.end()) {
                    auto run = it->second;
                    run(at);
                }
        });
    }
    const std::uint64_t id = m_ticker->next++;
    m_ticker->runs.emplace(id, std::move(fn));
    if (!m_ticker->timer.isActive())
        m_ticker->timer.start(frameMilliseconds);
    return Handle(std::make_shared<std::function<void()>>([weak = std::weak_ptr<Ticker>(m_ticker), id] {
        if (auto ticker = weak.lock()) {
            ticker->runs.erase(id);
            if (ticker->runs.empty())
                ticker->timer.stop();
        }
    }));
}

} // namespace platform::clock
