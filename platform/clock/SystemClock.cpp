#include "platform/clock/SystemClock.h"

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

Handle SystemClock::after(double seconds, std::function<void()> fn)
{
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    auto cancel = std::make_shared<std::function<void()>>();
    if (fd < 0) {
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

    const double wait = std::max(seconds, 1e-9); // a zero value would disarm the timer
    itimerspec timing{};
    timing.it_value.tv_sec = static_cast<time_t>(wait);
    timing.it_value.tv_nsec = static_cast<long>((wait - std::floor(wait)) * 1e9);
    if (timing.it_value.tv_sec == 0 && timing.it_value.tv_nsec == 0)
        timing.it_value.tv_nsec = 1;
    ::timerfd_settime(fd, 0, &timing, nullptr);

    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    auto release = [notifier, fd] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
    };
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [cancel, release, fd, fn = std::move(fn)] {
        uint64_t expirations = 0;
        if (::read(fd, &expirations, sizeof expirations) != sizeof expirations)
            return;
        if (!*cancel)
            return;
        *cancel = nullptr;
        release();
        fn();
    });
    *cancel = release;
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
