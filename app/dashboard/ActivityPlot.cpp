/*
 * Turns a trace of dated values into a chart beside a fixed percent scale. New data enters through
 * setTrace(), which also renews the spoken description and asks for a repaint. When painting,
 * chart() takes the width that the scale leaves over, then gridLines() and points() place things
 * inside that area. Samples have to run from oldest to newest, since the last one is used as the
 * current value and as the right end of the time axis.
 */
#include "app/dashboard/ActivityPlot.h"

#include "shared/Measures.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk {

namespace {

const TextStyle scaleStyle{10, QFont::Normal, Fonts::Design::monospaced};

// From top to bottom; paintEvent() places each text by its index.
const std::array<QString, 3> scaleTexts{QStringLiteral("100%"), QStringLiteral("50%"), QStringLiteral("0%")};

} // namespace

ActivityPlot::ActivityPlot(ActivityTrace trace, QWidget* parent) : QWidget(parent), m_trace(std::move(trace))
{
    setObjectName(QStringLiteral("activity-plot"));
    setAccessibleName(QStringLiteral("Activity history"));
    setAccessibleDescription(accessibleValue(m_trace));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// An equal trace returns early, which spares the repaint and the description change.
void ActivityPlot::setTrace(ActivityTrace trace)
{
    if (trace == m_trace)
        return;
    m_trace = std::move(trace);
    setAccessibleDescription(accessibleValue(m_trace));
    update();
}

QString ActivityPlot::accessibleValue(const ActivityTrace& trace)
{
    if (trace.points.empty())
        return QStringLiteral("No samples");
    return QStringLiteral("Current utilization %1 percent").arg(Measures::percent(trace.points.back().value));
}

// The outer lines lie 1 inside the edges, so their strokes are not cut off. A height of 125 gives
// 1, 62.5 and 124.
std::array<double, 3> ActivityPlot::gridLines(double height)
{
    return {1, (height - 2) / 2 + 1, height - 1};
}

// Keeps 3 free on each side and flips y, so a value of 1 is near the top. In a width of 306 the
// newest sample lies at 303 and one half a window older at 153; a sample older than the window
// falls left of 3.
std::vector<QPointF> ActivityPlot::points(const ActivityTrace& trace, QSizeF size)
{
    std::vector<QPointF> placed;
    if (trace.points.empty())
        return placed;
    const Date newest = trace.points.back().date;
    placed.reserve(trace.points.size());
    for (const ActivityTrace::Point& point : trace.points) {
        const double age = newest.since(point.date);
        placed.emplace_back(
            (1 - age / ActivityTrace::window) * (size.width() - 6) + 3, (1 - point.value) * (size.height() - 6) + 3);
    }
    return placed;
}

// Measured from the texts, so the chart's width follows the font.
double ActivityPlot::scaleWidth() const
{
    double widest = 0;
    for (const QString& text : scaleTexts)
        widest = std::max(widest, FittedText(text, scaleStyle).width());
    return widest;
}

QRectF ActivityPlot::chart() const
{
    // On a plot narrower than the scale the width stops at 0 instead of turning negative.
    return QRectF(0, 0, std::max(0.0, width() - scaleGap - scaleWidth()), height());
}

void ActivityPlot::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    const QColor text = Finish::text(environment.scheme);
    const QRectF area = chart();
    const double w = area.width();
    const double h = area.height();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The scale, trailing-aligned, at the top, middle and bottom.
    const double scaleLeft = w + scaleGap;
    const double scaleRight = width();
    const QColor secondary = Finish::secondary(environment.scheme);
    for (std::size_t i = 0; i < scaleTexts.size(); ++i) {
        const FittedText label(scaleTexts[i], scaleStyle);
        const double lineHeight = label.height();
        // For a height of 125 and a line height of 13 the tops are 0, 56 and 112, so the outer
        // texts stay inside the plot.
        const double top = i == 0 ? 0 : (i == 1 ? (h - lineHeight) / 2 : h - lineHeight);
        label.draw(painter, QRectF(scaleLeft, top, scaleRight - scaleLeft, lineHeight), secondary,
            Qt::AlignRight | Qt::AlignVCenter);
    }

    QPen grid(Finish::line(environment.scheme), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    grid.setMiterLimit(10);
    // Qt counts dashes in pen widths; with a width of 1 that is 3 drawn and 4 left out.
    grid.setDashPattern({3, 4});
    grid.setDashOffset(0);
    painter.setPen(grid);
    for (const double y : gridLines(h))
        painter.drawLine(QPointF(0, y), QPointF(w, y));

    const std::vector<QPointF> placed = points(m_trace, area.size());
    // The scale and the grid are already drawn, so an empty trace still shows its frame.
    if (placed.empty())
        return;

    QPainterPath line(placed.front());
    for (std::size_t i = 1; i < placed.size(); ++i)
        line.lineTo(placed[i]);
    // Works on a copy: closing the area along the bottom must not add those edges to the line
    // stroked later.
    QPainterPath fill = line;
    fill.lineTo(placed.back().x(), h);
    fill.lineTo(placed.front().x(), h);
    fill.closeSubpath();
    fill.setFillRule(Qt::WindingFill);
    QLinearGradient shade(QPointF(0, 0), QPointF(0, h));
    QColor top = text;
    top.setAlphaF(0.22f);
    // The same colour at zero alpha, so the shade fades out without shifting its hue.
    QColor clear = text;
    clear.setAlphaF(0);
    shade.setColorAt(0, top);
    shade.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.fillPath(fill, shade);

    QPen stroke(text, 1.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    stroke.setMiterLimit(10);
    painter.strokePath(line, stroke);

    // Drawn last, so the dot covers the end of the line. With a single sample the line has no
    // length and the dot is what shows.
    const QRectF dot = Shapes::circle(placed.back(), 6);
    painter.setBrush(activeFill(environment.finish, environment.scheme));
    painter.setPen(QPen(text, 0.7));
    painter.drawEllipse(dot);
}

} // namespace vesk
