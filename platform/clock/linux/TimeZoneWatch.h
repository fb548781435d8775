#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace platform::clock {

class ClockNotices;

// Tells `timeZoneChanged` when the system's zone file "localtime" in `folder` (/etc) is created,
// moved in or rewritten. The folder is watched, not the file: the entry is usually a link replaced
// whole, which a watch on the link itself never sees. Main thread only; silent when the folder
// cannot be watched.
class TimeZoneWatch final : public QObject {
    Q_OBJECT

public:
    TimeZoneWatch(const QString& folder, ClockNotices& notices, QObject* parent = nullptr);
    ~TimeZoneWatch() override;

private:
    void readable();

    ClockNotices& m_notices;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform::clock
