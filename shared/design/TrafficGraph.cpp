/*
 * Paints recent traffic rates as two lines over a grid. The widget keeps its own list of rates; a
 * changed list schedules a repaint, and painting works out the scale anew from the rates held.
 * With fewer than two rates the grid stands alone.
 */
#include "shared/design/TrafficGraph.h"

#include "shared/design/Accessibility.h"
#include "shared/design/Finish.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

TrafficGraph::TrafficGraph(std::vector<TrafficRate> points, double height, QWidget* parent)
    : QWidget(parent), m_points(std::move(points))
{
    setFixedHeight(int(std::lround(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideFromAccessibility(*this);
}

void TrafficGraph::setPoints(std::vector<TrafficRate> points)
{
    if (points == m_points)
        return;
    m_points = std::move(points);
    update();
}

QSize TrafficGraph::sizeHint() const
{
    return QSize(240, height());
}

void TrafficGraph::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    const double w = width(), h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(Finish::line(scheme), 1));
    for (int i = 0; i < 4; ++i) {
        // The lines stay a point inside the edges: at a height of 78 they lie at 1, 26.3, 51.7 and
        // 77.
        const double y = 1 + i * (h - 2) / 3;
        painter.drawLine(QPointF(0, y), QPointF(w, y));
    }
    const std::size_t n = m_points.size();
    if (n < 2)
        return;

    // Starting at 1 avoids a division by zero when the rates are all zero, and keeps rates below 1
    // from filling the whole height.
    double peak = 1;
    for (const TrafficRate& rate : m_points)
        peak = std::max({peak, rate.down, rate.up});
    auto line = [&](double TrafficRate::*field) {
        QPainterPath path;
        for (std::size_t i = 0; i < n; ++i) {
            // Short lists leave the left side empty: two rates sit at 43/44 and 44/44 of the
            // width. Beyond 45 rates the oldest get a negative x and fall outside the widget.
            const double x = (double(i) + slotCount - double(n)) * w / (slotCount - 1);
            // The peak lands at y = 2 and zero at h - 2, which leaves room for half of the
            // 1.8-point stroke.
            const double y = 2 + (1 - m_points[i].*field / peak) * (h - 4);
            if (i == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        return path;
    };
    QPen up(Finish::secondary(scheme), 1.8, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    up.setMiterLimit(10);
    // Dashes are given in points, the pen counts them in widths.
    up.setDashPattern({4 / 1.8, 4 / 1.8});
    painter.strokePath(line(&TrafficRate::up), up);
    QPen down(Finish::text(scheme), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    down.setMiterLimit(10);
    painter.strokePath(line(&TrafficRate::down), down);
}

} // namespace vesk
