#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace platform::clock {

class ClockNotices;

// Tells `wallClockChanged` whenever the system's wall clock is set (by hand or by a time sync): a
// timerfd on CLOCK_REALTIME armed far ahead with TFD_TIMER_CANCEL_ON_SET is cancelled by every
// discontinuous change. Main thread only; silent when the descriptor cannot be made.
class WallClockWatch final : public QObject {
    Q_OBJECT

public:
    explicit WallClockWatch(ClockNotices& notices, QObject* parent = nullptr);
    ~WallClockWatch() override;

private:
    bool arm();
    void readable();

    ClockNotices& m_notices;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform::clock
