/*
 * Shows month and year progress in a widget that lays itself out and paints by hand, with no child
 * widgets. One rebuild step takes a moment, rereads the calendar and refreshes the cached progress
 * and texts; the constructor runs it once and the timeline calls it afterwards. Painting and size
 * calculation only read that cache plus the metrics table. The dots hang from the top edge while
 * the month row, bar and year text are placed up from the bottom, so the size hint and the paint
 * code must count the same heights and gaps.
 */
#include "app/panel/DaysLeftTile.h"

#include "shared/TileDates.h"
#include "shared/Measures.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {

// Least gap between the month name and the days left; sizeHint adds it and paintEvent takes it off
// the month's width.
constexpr double monthRowGap = 4;

// Used both to measure and to draw the month row, so the sizes reserved for it match what is
// painted.
TextStyle rowStyle(double size)
{
    return {size, QFont::DemiBold, Fonts::Design::monospaced};
}

} // namespace

// The values follow the field order of Metrics, and as they are all doubles, a reordered field
// would compile and silently swap sizes. Dense sets the bar height to 0 in both sizes, and in the
// compact one it also shrinks the dots from 15 to 13.
DaysLeftTile::Metrics DaysLeftTile::metrics(bool compact, bool dense)
{
    if (!compact)
        return {22, 9, 9, 14, 15, dense ? 0.0 : 5.0, 13};
    return {dense ? 13.0 : 15.0, 6, 5, 6, 10, dense ? 0.0 : 3.0, 9};
}

// Members are initialised in the order the header declares them: m_progress needs m_now and
// m_calendar before it. m_timeline comes last, so the fields its callback writes already exist,
// and they outlive it on destruction.
DaysLeftTile::DaysLeftTile(platform::clock::Clock& clock, bool compact, bool dense, QWidget* parent)
    : QWidget(parent),
      m_compact(compact),
      m_dense(dense),
      m_now(clock.now()),
      m_calendar(CalendarContext::current()),
      m_progress(m_now, m_calendar),
      m_timeline(clock, &TileTimeline::nextMinute, [this](Date now) { rebuild(now); })
{
    setObjectName(QStringLiteral("days-tile-content"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild(m_now);
}

void DaysLeftTile::rebuild(Date now)
{
    m_now = now;
    // The calendar must be renewed before the progress and the texts, which are all derived from
    // it.
    m_calendar = CalendarContext::current();
    m_progress = DaysProgress(now, m_calendar);
    m_month = TileDates::format(now, "MMMM", m_calendar);
    m_year = TileDates::format(now, "y", m_calendar);
    const int percent = Measures::percent(m_progress.yearFraction());
    setAccessibleName(
        QStringLiteral("%1 days left this month, %2 percent of the year").arg(m_progress.monthLeft()).arg(percent));
    // The size hint depends on the month's name and its number of dot rows, so the layout has to
    // ask again as well as repaint.
    updateGeometry();
    update();
}

QString DaysLeftTile::leftText() const
{
    const int left = m_progress.monthLeft();
    return left == 1 ? QStringLiteral("1 day left") : QStringLiteral("%1 days left").arg(left);
}

QString DaysLeftTile::yearText() const
{
    // Tests the bar height rather than m_dense, so the metrics table alone decides whether the
    // year part exists.
    if (metrics(m_compact, m_dense).barHeight == 0)
        return {};
    return QStringLiteral("%1% of %2").arg(Measures::percent(m_progress.yearFraction())).arg(m_year);
}

int DaysLeftTile::rows() const
{
    // Rounds up to whole rows of seven: 28 days give 34 / 7 = 4, 29 give 35 / 7 = 5 and 31 give 37
    // / 7 = 5. A count of zero or less gives 0.
    return (std::max(0, m_progress.daysInMonth) + 6) / 7;
}

double DaysLeftTile::dotsHeight() const
{
    const Metrics m = metrics(m_compact, m_dense);
    // Gaps lie only between rows, so five compact rows take 5 * 15 + 4 * 5 = 95. Without the zero
    // case, no rows would yield a negative height.
    return rows() == 0 ? 0 : rows() * m.dot + (rows() - 1) * m.rowSpacing;
}

double DaysLeftTile::rowHeight() const
{
    return FittedText(m_month, rowStyle(metrics(m_compact, m_dense).rowFont)).height();
}

double DaysLeftTile::yearHeight() const
{
    return FittedText(yearText(), {metrics(m_compact, m_dense).yearFont}).height();
}

// Days run on in sevens from day 1, without regard to weekdays. In the compact, not dense size,
// day 10 has index 9, so column 2 and row 1: 42 right of the grid's left edge and 20 down. The
// grid is centred, but starts at 0 when the widget is narrower than it.
QRectF DaysLeftTile::dotRect(int day) const
{
    const Metrics m = metrics(m_compact, m_dense);
    const double gridWidth = 7 * m.dot + 6 * m.columnSpacing;
    const double left = std::max(0.0, (width() - gridWidth) / 2);
    const int index = day - 1;
    return {left + (index % 7) * (m.dot + m.columnSpacing), (index / 7) * (m.dot + m.rowSpacing), m.dot, m.dot};
}

QRectF DaysLeftTile::barRect() const
{
    const Metrics m = metrics(m_compact, m_dense);
    if (m.barHeight == 0)
        return {};
    // The bar and the year text sit at the bottom; the flexible space above them takes any extra.
    const double top = height() - yearHeight() - m.stackSpacing - m.barHeight;
    return {0, top, double(width()), m.barHeight};
}

QSize DaysLeftTile::sizeHint() const
{
    const Metrics m = metrics(m_compact, m_dense);
    const double gridWidth = 7 * m.dot + 6 * m.columnSpacing;
    const FittedText month(m_month, rowStyle(m.rowFont));
    const FittedText left(leftText(), rowStyle(m.rowFont));
    const double rowWidth = month.width() + monthRowGap + left.width();
    // Dots, the flexible space and the month row, each with the stack's spacing between them.
    double height = dotsHeight() + 2 * m.stackSpacing + rowHeight();
    // Two gaps: one between the month row and the bar, one between the bar and the year text.
    if (m.barHeight > 0)
        height += 2 * m.stackSpacing + m.barHeight + yearHeight();
    return {int(std::ceil(std::max(gridWidth, rowWidth))), int(std::ceil(height))};
}

void DaysLeftTile::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    const Metrics m = metrics(m_compact, m_dense);
    const QColor text = Finish::text(environment.scheme);
    const QColor secondary = Finish::secondary(environment.scheme);
    const QColor fill = activeFill(environment.finish, environment.scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QColor later = secondary;
    later.setAlphaF(0.28f);
    for (int day = 1; day <= m_progress.daysInMonth; ++day) {
        // Days gone by take the text colour, today the active fill, and days to come the faded
        // secondary colour.
        painter.setBrush(day < m_progress.dayOfMonth ? text : day == m_progress.dayOfMonth ? fill : later);
        painter.drawEllipse(dotRect(day));
    }

    // The same sum that sizeHint adds for the year part; if the two differ, the month row lands on
    // the dots or the bar.
    const double yearBlock = m.barHeight > 0 ? 2 * m.stackSpacing + m.barHeight + yearHeight() : 0;
    const double rowTop = height() - yearBlock - rowHeight();
    const FittedText month(m_month, rowStyle(m.rowFont));
    const FittedText left(leftText(), rowStyle(m.rowFont));
    // Both texts share this baseline. The days left get their full width at the right edge, and
    // the month takes what remains, so in a narrow tile it is the month that gives way.
    const double baseline = rowTop + month.ascent();
    left.drawAtBaseline(painter, width() - left.width(), baseline, left.width(), secondary);
    month.drawAtBaseline(painter, 0, baseline, std::max(0.0, width() - left.width() - monthRowGap), secondary);

    if (m.barHeight == 0)
        return;
    const QRectF bar = barRect();
    QColor track = secondary;
    track.setAlphaF(0.25f);
    // Set again because the painter has been through text drawing since the first time, and the
    // bar must have no outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    const QRectF filled(
        bar.left(), bar.top(), bar.width() * std::clamp(m_progress.yearFraction(), 0.0, 1.0), bar.height());
    painter.setBrush(fill);
    // Early in the year the filled part can be narrower than the bar is high, so the horizontal
    // radius is held to half its width.
    painter.drawRoundedRect(filled, std::min(filled.width(), filled.height()) / 2, filled.height() / 2);
    const FittedText year(yearText(), {m.yearFont});
    year.drawAtBaseline(painter, 0, bar.bottom() + m.stackSpacing + year.ascent(), width(), secondary);
}

} // namespace vesk
