#pragma once

#include "app/panel/TileTimeline.h"
#include "shared/CalendarContext.h"
#include "shared/DaysProgress.h"

#include <QWidget>

namespace vesk {

// How much of the month and the year is gone: a dot per day of the month, the month with the days
// left and, unless dense, a bar and percentage of the year. Rebuilt at every minute start.
class DaysLeftTile : public QWidget {
    Q_OBJECT

public:
    struct Metrics {
        double dot; // d, the dot diameter and column width
        double columnSpacing;
        double rowSpacing;
        double stackSpacing;
        double rowFont;
        double barHeight; // 0: no bar and no year text
        double yearFont;
    };
    static Metrics metrics(bool compact, bool dense);

    explicit DaysLeftTile(
        platform::clock::Clock& clock, bool compact = true, bool dense = false, QWidget* parent = nullptr);

    bool compact() const { return m_compact; }
    bool dense() const { return m_dense; }
    Date shown() const { return m_now; }
    const DaysProgress& progress() const { return m_progress; }

    // Where the dot of day `day` (1 …) and the year bar are drawn.
    QRectF dotRect(int day) const;
    QRectF barRect() const; // empty when dense
    QString monthText() const { return m_month; }
    QString leftText() const;
    QString yearText() const; // empty when dense

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(Date now);
    int rows() const;
    double dotsHeight() const;
    double rowHeight() const;
    double yearHeight() const;

    bool m_compact;
    bool m_dense;
    Date m_now;
    CalendarContext m_calendar;
    DaysProgress m_progress;
    QString m_month;
    QString m_year;
    TileTimeline m_timeline;
};

} // namespace vesk
