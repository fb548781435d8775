/*
 * Paints a month calendar by hand: title, a line of weekday letters and a grid of day numbers with
 * today marked. A single rebuild caches the moment, calendar, grid and title, first from the
 * constructor and then from the timeline, and asks for a new layout and repaint. Letters, numbers
 * and today's circle all take their places from one cell calculation, and the size hint adds up
 * the same heights, which matters because the vertical size policy is fixed to it.
 */
#include "app/panel/MonthTile.h"

#include "shared/TileDates.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

MonthTile::Metrics MonthTile::metrics(bool compact, bool dense)
{
    // The large size ignores dense. In the compact one, the second and third values scale with s:
    // 15 gives 12.3 and 13.8, 19 gives 15.58 and 17.48.
    if (!compact)
        return {34, 0.9 * 34, 0.92 * 34, 15, 12, 18, 8, 6};
    const double s = dense ? 15 : 19;
    return {s, 0.82 * s, 0.92 * s, dense ? 8.5 : 10, 8, 11, 3, 1};
}

MonthTile::MonthTile(platform::clock::Clock& clock, bool compact, bool dense, QWidget* parent)
    : QWidget(parent),
      m_compact(compact),
      m_dense(compact && dense),
      m_now(clock.now()),
      m_calendar(CalendarContext::current()),
      m_grid(m_now, m_calendar),
      m_timeline(clock, &TileTimeline::nextMinute, [this](Date now) { rebuild(now); })
{
    setObjectName(QStringLiteral("month-tile-content"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild(m_now);
}

void MonthTile::rebuild(Date now)
{
    m_now = now;
    // Renewed first, since the grid, the title and the accessible name all depend on it.
    m_calendar = CalendarContext::current();
    m_grid = MonthGrid(now, m_calendar);
    m_title = TileDates::format(now, "yMMMM", m_calendar);
    setAccessibleName(TileDates::format(now, "yMMMMEEEEd", m_calendar));
    // A new month can span a different number of weeks, which changes the height the layout must
    // give.
    updateGeometry();
    update();
}

double MonthTile::titleHeight() const
{
    return FittedText(m_title, {metrics(m_compact, m_dense).titleFont, QFont::DemiBold}).height();
}

double MonthTile::weekdayHeight() const
{
    // One sample letter sets the height for all columns, so the line does not vary with the
    // locale's symbols.
    return FittedText(QStringLiteral("M"), {metrics(m_compact, m_dense).weekdayFont, QFont::Medium}).height();
}

double MonthTile::gridTop() const
{
    return titleHeight() + metrics(m_compact, m_dense).stackSpacing;
}

QRectF MonthTile::cellRect(int row, int column) const
{
    const Metrics m = metrics(m_compact, m_dense);
    const double gridWidth = 7 * m.cell + 6 * m.gridSpacing;
    const double left = std::max(0.0, (width() - gridWidth) / 2);
    // Row 0 starts one grid gap below the weekday letters, and each further row adds a cell and a
    // gap. When the widget is too narrow to centre the grid, it starts at the left edge and runs
    // over on the right.
    const double top = gridTop() + weekdayHeight() + m.gridSpacing + row * (m.cellHeight + m.gridSpacing);
    return {left + column * (m.cell + m.gridSpacing), top, m.cell, m.cellHeight};
}

QSize MonthTile::sizeHint() const
{
    const Metrics m = metrics(m_compact, m_dense);
    const double gridWidth = 7 * m.cell + 6 * m.gridSpacing;
    const double titleWidth = FittedText(m_title, {m.titleFont, QFont::DemiBold}).width();
    const double rows = static_cast<double>(m_grid.weeks.size());
    // Each week counts the gap above it, which includes the one under the weekday letters and
    // leaves none below the last row.
    const double height = gridTop() + weekdayHeight() + rows * (m.gridSpacing + m.cellHeight);
    return {int(std::ceil(std::max(gridWidth, titleWidth))), int(std::ceil(height))};
}

void MonthTile::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    const Metrics m = metrics(m_compact, m_dense);
    const QColor text = Finish::text(environment.scheme);
    const QColor secondary = Finish::secondary(environment.scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const FittedText title(m_title, {m.titleFont, QFont::DemiBold});
    title.draw(painter, QRectF(0, 0, width(), titleHeight()), secondary, Qt::AlignLeft | Qt::AlignVCenter);

    const double weekdayTop = gridTop();
    for (int column = 0; column < 7 && column < int(m_grid.weekdaySymbols.size()); ++column) {
        // Only the horizontal place of the first row's cell is used, which lines each letter up
        // with its column.
        const QRectF slot = cellRect(0, column);
        const FittedText letter(m_grid.weekdaySymbols[std::size_t(column)], {m.weekdayFont, QFont::Medium});
        letter.draw(painter, QRectF(slot.left(), weekdayTop, m.cell, weekdayHeight()), secondary);
    }

    // Today comes from the moment the grid was built for, not from a fresh clock reading, so the
    // mark and the grid agree even if painting happens later.
    const QDate today = m_calendar.day(m_now);
    const Date startOfToday = m_calendar.startOfDay(today);
    for (std::size_t row = 0; row < m_grid.weeks.size(); ++row) {
        for (int column = 0; column < 7; ++column) {
            const std::optional<Date>& day = m_grid.weeks[row][std::size_t(column)];
            // An empty entry leaves its cell blank while the following days keep their columns.
            if (!day)
                continue;
            const QRectF cell = cellRect(int(row), column);
            const QDate date = m_calendar.day(*day);
            // Compared as calendar dates, so the time of day held in the entry does not matter.
            // The test comes before the one for past days, which is made against the start of
            // today.
            const bool isToday = date == today;
            QColor ink = text;
            if (isToday) {
                ink = activeInk(environment.finish, environment.scheme);
                painter.setPen(Qt::NoPen);
                painter.setBrush(activeFill(environment.finish, environment.scheme));
                painter.drawEllipse(cell.center(), m.circle / 2, m.circle / 2);
            } else if (*day < startOfToday) {
                ink = secondary;
                ink.setAlphaF(0.75f);
            }
            // The locale writes the number, so it appears in that locale's own digits.
            const FittedText number(
                m_calendar.locale.toString(date.day()), {m.dayFont, isToday ? QFont::Bold : QFont::Medium});
            number.draw(painter, cell, ink);
        }
    }
}

} // namespace vesk
