#pragma once

#include "shared/ActivityTrace.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

namespace vesk {

// The last minute of an activity value as a line over a shaded area, with a dot on the newest
// sample, three dashed grid lines and a "100%", "50%", "0%" scale on the right. The chart is
// anchored to the newest sample, not the clock, so a trace that stops growing stands still.
// Assistive tools read it as one element, "Activity history", with the newest value.
class ActivityPlot final : public QWidget {
    Q_OBJECT

public:
    static constexpr double scaleGap = 8;

    explicit ActivityPlot(ActivityTrace trace = {}, QWidget* parent = nullptr);

    const ActivityTrace& trace() const { return m_trace; }
    void setTrace(ActivityTrace trace);

    // "Current utilization N percent" for the newest sample, or "No samples".
    static QString accessibleValue(const ActivityTrace& trace);
    // The heights of the grid lines in a chart of height `height`.
    static std::array<double, 3> gridLines(double height);
    // Where each point of the trace lies in a chart of `size`, in the trace's order; values are not
    // held to 0...1 here.
    static std::vector<QPointF> points(const ActivityTrace& trace, QSizeF size);
    // The chart's part of the plot, left of the scale.
    QRectF chart() const;

    QSize sizeHint() const override { return {400, 125}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scaleWidth() const;

    ActivityTrace m_trace;
};

} // namespace vesk
