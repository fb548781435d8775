#pragma once

#include "app/bar/BarTile.h"

namespace vesk {

class BarButton;
class BarClock;
class FittedLabel;

// The clock module: the drawn clock, the weekday with the day, and the time, on one button that
// opens the calendar. It changes when its minute schedule hands it a new date.
class BarClockTile final : public BarTile {
    Q_OBJECT

public:
    explicit BarClockTile(BarTileContext context, QWidget* parent = nullptr);

    void setScheduleDate(Date date) override;

    BarButton* button() const { return m_button; }
    QString dayText() const;
    QString timeText() const;

protected:
    void relayout() override;

private:
    BarButton* m_button = nullptr;
    BarClock* m_clock = nullptr;
    FittedLabel* m_day = nullptr;
    FittedLabel* m_time = nullptr;
};

} // namespace vesk
