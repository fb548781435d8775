#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"

#include <QWidget>

#include <optional>

namespace vesk {

class InkText;
class VeskModel;

// The status strip under the page: "Reading instruments…" until the first full refresh, then
// "Updated" and its time of day as the locale writes hours and minutes; "On-device" at its end.
class DashboardFooter final : public QWidget {
    Q_OBJECT

public:
    explicit DashboardFooter(
        VeskModel& model, CalendarContext calendar = CalendarContext::current(), QWidget* parent = nullptr);

    // The texts in reading order, for tests and assistive tools.
    QString statusText() const;
    // The time of day of `date` as the footer writes it.
    static QString time(Date date, const CalendarContext& calendar);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    VeskModel& m_model;
    CalendarContext m_calendar;
    InkText* m_status = nullptr;
    InkText* m_time = nullptr;
};

} // namespace vesk
