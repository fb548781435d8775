// The real clock's wake-ups beside Qt's own timer and one persistent timerfd, in one run. Each runs
// a chain of 2,000 waits of 1 ms on the event loop, the next asked for when the last fires; the
// figure is the process's CPU time per wake-up, the median of five chains taken in turn. The clock
// runs twice: alone, and with 50 later callbacks pending, as a program's clock has. Goal: the clock
// at most a QTimer's cost per wake.
#include "bench/Median.h"
#include "platform/clock/SystemClock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::clock::Handle;
using platform::clock::SystemClock;

constexpr int wakes = 2000;

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs `start` (which is handed the step to call on every wake; it says whether to wait again)
// until 2,000 wakes have come; the CPU microseconds per wake.
double perWake(const std::function<void(std::function<bool()>)>& start)
{
    QEventLoop loop;
    int left = wakes;
    const double before = processSeconds();
    start([&] {
        if (--left > 0)
            return true;
        loop.quit();
        return false;
    });
    loop.exec();
    return (processSeconds() - before) / wakes * 1e6;
}

double onTheClock(SystemClock& clock)
{
    std::function<void()> tick;
    return perWake([&](std::function<bool()> step) {
        tick = [&clock, &tick, step] {
            if (step())
                clock.after(0.001, tick);
        };
        clock.after(0.001, tick);
    });
}

double onAQTimer()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    return perWake([&timer](std::function<bool()> step) {
        QObject::connect(&timer, &QTimer::timeout, &timer, [&timer, step] {
            if (step())
                timer.start(1);
        });
        timer.start(1);
    });
}

double onOneTimerfd()
{
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    const auto arm = [fd] {
        itimerspec timing{};
        timing.it_value.tv_nsec = 1'000'000;
        ::timerfd_settime(fd, 0, &timing, nullptr);
    };
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    const double cost = perWake([&](std::function<bool()> step) {
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [fd, arm, step] {
            std::uint64_t expirations = 0;
            if (::read(fd, &expirations, sizeof expirations) != sizeof expirations)
                return;
            if (step())
                arm();
        });
        arm();
    });
    notifier.setEnabled(false);
    ::close(fd);
    return cost;
}

void BM_CpuPerWake(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "ClockBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    for (auto _ : state) {
        std::vector<double> clock, pending, qtimer, timerfd;
        for (int round = 0; round < 5; ++round) {
            {
                SystemClock alone;
                clock.push_back(onTheClock(alone));
            }
            {
                SystemClock busy;
                std::vector<Handle> later;
                for (int i = 0; i < 50; ++i)
                    later.push_back(busy.after(600 + i, [] {}));
                pending.push_back(onTheClock(busy));
                for (Handle& handle : later)
                    handle.cancel();
            }
            qtimer.push_back(onAQTimer());
            timerfd.push_back(onOneTimerfd());
        }
        state.counters["clock_us_per_wake"] = vesk::bench::median(clock);
        state.counters["clock_50_pending_us_per_wake"] = vesk::bench::median(pending);
        state.counters["qtimer_us_per_wake"] = vesk::bench::median(qtimer);
        state.counters["one_timerfd_us_per_wake"] = vesk::bench::median(timerfd);
        state.counters["clock_over_qtimer"] = vesk::bench::median(clock) / vesk::bench::median(qtimer);
        double load[3] = {};
        if (::getloadavg(load, 3) > 0)
            state.counters["load_average_1min"] = load[0];
    }
}
BENCHMARK(BM_CpuPerWake)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
