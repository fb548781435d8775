#pragma once

#include "shared/CalendarContext.h"
#include "widget/WidgetChassis.h"

#include <QDate>
#include <QString>

#include <vector>

class QPainter;

namespace vesk {

// The calendar widget's grid of days: the whole month of the entry's day or the one week holding
// it, starting on the calendar's first weekday, with the entry's day marked.
struct CalendarGrid {
    QDate today;
    bool month = false;
    QDate start;    // the first cell
    int offset = 0; // cells before the anchor in the first row
    int rows = 1;
    std::vector<QString> weekdays; // the narrow symbols of the seven columns

    static CalendarGrid make(QDate today, bool month, const CalendarContext& calendar);

    QDate cell(int row, int column) const { return start.addDays(7 * row + column); }
    // Neighbouring months keep their cells in the month grid but are not seen.
    double opacity(QDate day) const;

    double cellSide() const { return month ? 24 : 19; }
    double rowSpacing() const { return month ? 4 : 2; }
    double height() const;
    void paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const;
    // Where the day cell's centre lies when painted into `rect`.
    QPointF centre(const QRectF& rect, int row, int column) const;
};

} // namespace vesk
