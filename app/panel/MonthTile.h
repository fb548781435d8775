#pragma once

#include "app/panel/TileTimeline.h"
#include "shared/CalendarContext.h"
#include "shared/MonthGrid.h"

#include <QWidget>

namespace vesk {

// The current month as a small grid: the month and year, the weekday letters and the day
// numbers, today in a filled circle and the days past dimmed. Rebuilt at every minute start.
class MonthTile : public QWidget {
    Q_OBJECT

public:
    struct Metrics {
        double cell; // s, the cell width
        double cellHeight;
        double circle; // today's circle diameter
        double dayFont;
        double weekdayFont;
        double titleFont;
        double stackSpacing;
        double gridSpacing; // across and down
    };
    static Metrics metrics(bool compact, bool dense);

    explicit MonthTile(
        platform::clock::Clock& clock, bool compact = true, bool dense = false, QWidget* parent = nullptr);

    bool compact() const { return m_compact; }
    bool dense() const { return m_dense; }
    // The moment shown: the last timeline entry.
    Date shown() const { return m_now; }
    // The frame of the grid slot in week `row` and weekday `column`.
    QRectF cellRect(int row, int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(Date now);
    double titleHeight() const;
    double weekdayHeight() const;
    double gridTop() const;

    bool m_compact;
    bool m_dense;
    Date m_now;
    CalendarContext m_calendar;
    MonthGrid m_grid;
    QString m_title;
    TileTimeline m_timeline;
};

} // namespace vesk
