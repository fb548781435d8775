/*
 * Turns inotify events on a folder into the zone notice. The socket notifier calls readable() from
 * the event loop, which drains the queue, looks for the one file name and tells at most once per
 * call.
 */
#include "platform/clock/linux/TimeZoneWatch.h"

#include "platform/clock/ClockNotices.h"

#include <QFile>
#include <QSocketNotifier>

#include <cstring>
#include <ctime>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform::clock {

TimeZoneWatch::TimeZoneWatch(const QString& folder, ClockNotices& notices, QObject* parent)
    : QObject(parent), m_notices(notices), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    // On failure no notifier is made, so the object stays silent and the destructor closes the
    // descriptor.
    if (::inotify_add_watch(
            m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR)
        < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TimeZoneWatch::readable);
}

TimeZoneWatch::~TimeZoneWatch()
{
    // The notifier goes first, as it must not outlive its descriptor.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void TimeZoneWatch::readable()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    // Reads until the non-blocking descriptor has nothing left, so a burst of events gives one
    // notice.
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strcmp(event->name, "localtime") == 0)
                changed = true;
            // Records vary in length: the header plus the name with its padding.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (!changed)
        return;
    // The C library keeps the zone it read until told to read it again.
    ::tzset();
    emit m_notices.timeZoneChanged();
}

} // namespace platform::clock
