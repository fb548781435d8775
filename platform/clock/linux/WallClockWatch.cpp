/*
 * Turns a cancelled timerfd into the wall clock notice. The constructor arms it and makes a
 * notifier only if that worked; each wake-up then goes through readable(), which reads, arms again
 * and tells.
 */
#include "platform/clock/linux/WallClockWatch.h"

#include "platform/clock/ClockNotices.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform::clock {

WallClockWatch::WallClockWatch(ClockNotices& notices, QObject* parent)
    : QObject(parent), m_notices(notices), m_fd(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd < 0 || !arm())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &WallClockWatch::readable);
}

WallClockWatch::~WallClockWatch()
{
    // The notifier must be gone before its descriptor is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

// An absolute deadline no clock reaches: only a change of the clock ends the wait.
bool WallClockWatch::arm()
{
    itimerspec far{};
    far.it_value.tv_sec = INT_MAX;
    return ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
}

void WallClockWatch::readable()
{
    std::uint64_t expirations = 0;
    // A set clock makes the read fail with ECANCELED; a plain expiry or another error tells
    // nothing. The result is kept before arm() can alter errno.
    const bool cancelled = ::read(m_fd, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
    arm();
    if (cancelled)
        emit m_notices.wallClockChanged();
}

} // namespace platform::clock
