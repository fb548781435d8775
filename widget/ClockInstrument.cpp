#include "widget/ClockInstrument.h"

#include "shared/TileDates.h"
#include "widget/ClockDial.h"
#include "widget/WidgetHeader.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

using platform::widgets::WidgetFamily;

namespace {

const TextStyle dateStyle{12, QFont::Medium, Fonts::Design::standard, 0, 0.75};
const TextStyle zoneStyle{10, QFont::DemiBold, Fonts::Design::monospaced, 0, 0.8};
constexpr double mediumSpacing = 16;
constexpr double columnSpacing = 5;

WidgetHeader header()
{
    return {QStringLiteral("Clock"), QStringLiteral("clock")};
}

} // namespace

double ClockInstrument::dialSide(WidgetFamily family, QSizeF area)
{
    const double widthLimit = (family == WidgetFamily::medium ? 0.43 : 0.85) * area.width();
    const double heightFactor = family == WidgetFamily::small ? 0.77 : family == WidgetFamily::medium ? 0.96 : 0.66;
    return std::max(std::min(widthLimit, area.height() * heightFactor), 1.0);
}

TextStyle ClockInstrument::timeStyle(WidgetFamily family)
{
    const double size = family == WidgetFamily::small ? 15 : family == WidgetFamily::medium ? 29 : 30;
    return TextStyle{size, QFont::DemiBold, Fonts::Design::rounded, -0.8, 0.65};
}

QString ClockInstrument::digitalTime() const
{
    return TileDates::format(entry.date, "jmm", calendar);
}

QString ClockInstrument::dateLine() const
{
    return TileDates::format(entry.date, "EEEdMMM", calendar);
}

QString ClockInstrument::zoneLine() const
{
    return TileDates::format(entry.date, "z", calendar);
}

QString ClockInstrument::accessibleText(WidgetFamily family) const
{
    if (family == WidgetFamily::small)
        return digitalTime();
    return QStringList{header().title, digitalTime(), dateLine(), zoneLine()}.join(QStringLiteral(", "));
}

QRectF ClockInstrument::dialRect(WidgetFamily family, const QRectF& area) const
{
    const double side = dialSide(family, area.size());
    switch (family) {
    case WidgetFamily::small: {
        const double total = side + 4 + FittedText(digitalTime(), timeStyle(family)).height();
        return {area.center().x() - side / 2, area.center().y() - total / 2, side, side};
    }
    case WidgetFamily::medium:
        return {area.left(), area.center().y() - side / 2, side, side};
    case WidgetFamily::large:
        break;
    }
    const double top = area.top() + header().height() + columnSpacing;
    const double bottom = area.bottom() - FittedText(digitalTime(), timeStyle(family)).height() - columnSpacing;
    return {area.center().x() - side / 2, (top + bottom) / 2 - side / 2, side, side};
}

void ClockInstrument::paint(QPainter& painter, const QRectF& area, const WidgetLook& look) const
{
    paintStill(painter, area, look);
    paintMoving(painter, area, look);
}

void ClockInstrument::paintStill(QPainter& painter, const QRectF& area, const WidgetLook& look) const
{
    const QRectF dial = dialRect(look.environment.family, area);
    painter.save();
    painter.translate(dial.topLeft());
    ClockDial{entry.date, look.palette()}.paintFace(painter, dial.width());
    painter.restore();
}

void ClockInstrument::paintMoving(QPainter& painter, const QRectF& area, const WidgetLook& look) const
{
    const WidgetFamily family = look.environment.family;
    const WidgetPalette palette = look.palette();
    const QRectF dial = dialRect(family, area);
    painter.save();
    painter.translate(dial.topLeft());
    ClockDial{entry.date, palette}.paintHands(painter, dial.width(), calendar);
    painter.restore();

    const FittedText time(digitalTime(), timeStyle(family));
    const FittedText date(dateLine(), dateStyle);
    const FittedText zone(zoneLine(), zoneStyle);
    switch (family) {
    case WidgetFamily::small:
        time.draw(painter, QRectF(area.left(), dial.bottom() + 4, area.width(), time.height()), look.foreground);
        return;
    case WidgetFamily::medium: {
        const double x = dial.right() + mediumSpacing;
        const double width = std::max(0.0, area.right() - x);
        const WidgetHeader head = header();
        const double total = head.height() + time.height() + date.height() + zone.height() + 3 * columnSpacing;
        double y = area.center().y() - total / 2;
        head.paint(painter, QRectF(x, y, width, head.height()), look);
        y += head.height() + columnSpacing;
        time.draw(painter, QRectF(x, y, width, time.height()), look.foreground, Qt::AlignLeft | Qt::AlignVCenter);
        y += time.height() + columnSpacing;
        date.draw(painter, QRectF(x, y, width, date.height()), palette.secondary(), Qt::AlignLeft | Qt::AlignVCenter);
        y += date.height() + columnSpacing;
        zone.draw(painter, QRectF(x, y, width, zone.height()), palette.secondary(), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    case WidgetFamily::large:
        break;
    }
    const WidgetHeader head = header();
    const QRectF top(area.left(), area.top(), area.width(), head.height());
    const double zoneWidth = std::min(zone.width(), area.width() / 2);
    head.paint(painter, top.adjusted(0, 0, -zoneWidth - 8, 0), look);
    zone.draw(painter, top, palette.secondary(), Qt::AlignRight | Qt::AlignVCenter);
    // The time and the date share one baseline at the bottom.
    const double baseline = area.bottom() - time.descent();
    const double dateWidth = std::min(date.width(), area.width() / 2);
    time.drawAtBaseline(painter, area.left(), baseline, area.width() - dateWidth - 8, look.foreground);
    date.drawAtBaseline(painter, area.right() - dateWidth, baseline, dateWidth, palette.secondary());
}

} // namespace vesk
