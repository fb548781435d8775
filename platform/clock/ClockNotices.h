#pragma once

#include <QObject>

namespace platform::clock {

// What changes the wall clock or the local time other than time passing: the date set by hand or
// by a time sync, and the system's time zone. Main thread only.
class ClockNotices final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void wallClockChanged();
    void timeZoneChanged();
};

} // namespace platform::clock
