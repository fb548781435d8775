/*
 * Lays out and paints a seven-column grid of days around one date. make() settles the first cell,
 * the row count and the column symbols once, and the other methods derive dates, positions and
 * visibility from those values. height(), centre() and paint() count the weekday line and the row
 * spacing alike, so a change to one must be carried to the others.
 */
#include "widget/CalendarGrid.h"

#include "shared/design/FittedText.h"

#include <QPainter>

namespace vesk {

namespace {

TextStyle weekdayStyle()
{
    return TextStyle{10, QFont::DemiBold, Fonts::Design::standard, 0, 1};
}

double weekdayHeight()
{
    return FittedText(QStringLiteral("M"), weekdayStyle()).height();
}

} // namespace

CalendarGrid CalendarGrid::make(QDate today, bool month, const CalendarContext& calendar)
{
    CalendarGrid grid;
    grid.today = today;
    grid.month = month;
    // With an anchor on weekday 6 and a first weekday of 1, the offset is (6 - 1 + 7) % 7 = 5, so
    // the grid starts five days before the anchor. A 31-day month then needs (5 + 31 + 6) / 7 = 6
    // rows. Adding 7 keeps the remainder from going negative.
    const QDate anchor = month ? QDate(today.year(), today.month(), 1) : today;
    // The difference of weekdays mod 7 does not depend on where the numbering starts.
    grid.offset = (anchor.dayOfWeek() - int(calendar.firstWeekday) + 7) % 7;
    grid.start = anchor.addDays(-grid.offset);
    grid.rows = month ? (grid.offset + today.daysInMonth() + 6) / 7 : 1;
    // The symbols come from the dates of the first row, so they follow the columns whatever the
    // first weekday is.
    for (int i = 0; i < 7; ++i)
        grid.weekdays.push_back(
            calendar.locale.standaloneDayName(grid.start.addDays(i).dayOfWeek(), QLocale::NarrowFormat));
    return grid;
}

double CalendarGrid::opacity(QDate day) const
{
    // A week that crosses into another month shows all seven days.
    if (!month)
        return 1;
    return day.year() == today.year() && day.month() == today.month() ? 1 : 0;
}

double CalendarGrid::height() const
{
    // Each row brings one spacing, the first row's lying below the weekday line: five month rows
    // add 5 * (4 + 24) = 140.
    return weekdayHeight() + rows * (rowSpacing() + cellSide());
}

QPointF CalendarGrid::centre(const QRectF& rect, int row, int column) const
{
    const double width = rect.width() / 7;
    const double top = rect.top() + weekdayHeight() + rowSpacing() + row * (cellSide() + rowSpacing());
    return {rect.left() + width * (column + 0.5), top + cellSide() / 2};
}

void CalendarGrid::paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = rect.width() / 7;
    for (int i = 0; i < 7; ++i)
        FittedText(weekdays[std::size_t(i)], weekdayStyle())
            .draw(painter, QRectF(rect.left() + width * i, rect.top(), width, weekdayHeight()), look.secondary());
    const double side = cellSide();
    const TextStyle plain{month ? 12.0 : 10.0, QFont::Normal, Fonts::Design::standard, 0, 1};
    TextStyle bold = plain;
    bold.weight = QFont::Bold;
    const QColor todayText = look.scheme == ColorScheme::dark ? QColor(Qt::black) : QColor(Qt::white);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 7; ++column) {
            const QDate day = cell(row, column);
            const double seen = opacity(day);
            if (seen <= 0)
                continue;
            painter.setOpacity(seen);
            const QPointF at = centre(rect, row, column);
            // The square keeps the cell's side even where the column is wider, so today's mark
            // stays a circle.
            const QRectF square(at.x() - side / 2, at.y() - side / 2, side, side);
            const bool isToday = day == today;
            if (isToday) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(look.palette().accent());
                painter.drawEllipse(square);
            }
            FittedText(QString::number(day.day()), isToday ? bold : plain)
                .draw(painter, square, isToday ? todayText : look.primary());
        }
    painter.restore();
}

} // namespace vesk
