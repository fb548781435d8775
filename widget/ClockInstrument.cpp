/*
 * Places a clock's dial, header and text lines for each widget family and paints them in two
 * layers, still first and moving over it. The dial and header rectangles come from layoutFor;
 * paintMoving and movingRegion stack the other lines from them with the same gaps, so a spacing
 * changed in one place must change in the others. Texts, the zone's width and the last layout are
 * filled on first use in mutable fields, so even const calls write to the instance and two threads
 * must not share one without a lock.
 */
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

// The smaller of the two shares wins, so the dial stays a square that fits both ways. A small area
// of 130 by 130 allows 110.5 by width and 100.1 by height and gives 100.1; the floor of 1 keeps an
// empty area from giving a zero side.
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

// The first call formats and later ones return the kept text, so entry and calendar must be final
// before any line is asked for: changing them afterwards does not format again. The date and zone
// lines work the same way.
QString ClockInstrument::digitalTime() const
{
    if (!formattedTime)
        formattedTime = TileDates::format(entry.date, "jmm", calendar);
    return *formattedTime;
}

QString ClockInstrument::dateLine() const
{
    if (!formattedDate)
        formattedDate = TileDates::format(entry.date, "EEEdMMM", calendar);
    return *formattedDate;
}

QString ClockInstrument::zoneLine() const
{
    if (!formattedZone)
        formattedZone = TileDates::format(entry.date, "z", calendar);
    return *formattedZone;
}

QString ClockInstrument::accessibleText(WidgetFamily family) const
{
    if (family == WidgetFamily::small)
        return digitalTime();
    return QStringList{header().title, digitalTime(), dateLine(), zoneLine()}.join(QStringLiteral(", "));
}

// Holds one layout only: asking for another family or area overwrites it, and a reference returned
// earlier then shows the new values.
const ClockInstrument::Layout& ClockInstrument::layoutFor(WidgetFamily family, const QRectF& area) const
{
    if (!layout || layout->family != family || layout->area != area) {
        const QRectF dial = placeDial(family, area);
        // The dial is passed on to placeHeader because asking dialRect for it there would come
        // back here before the layout is stored, and never end.
        layout = Layout{family, area, dial, placeHeader(family, area, dial)};
    }
    return *layout;
}

QRectF ClockInstrument::dialRect(WidgetFamily family, const QRectF& area) const
{
    return layoutFor(family, area).dial;
}

std::optional<QRectF> ClockInstrument::headerRect(WidgetFamily family, const QRectF& area) const
{
    return layoutFor(family, area).header;
}

QRectF ClockInstrument::placeDial(WidgetFamily family, const QRectF& area) const
{
    const double side = dialSide(family, area.size());
    switch (family) {
    case WidgetFamily::small: {
        // Dial, a gap of 4 and the time are centred as one block. With a side of 100 and a time 18
        // high the block is 122, so in an area 130 high the dial starts 4 down and the time 108
        // down. The same 4 stands in paintMoving and movingRegion.
        const double total = side + 4 + FittedText(digitalTime(), timeStyle(family)).height();
        return {area.center().x() - side / 2, area.center().y() - total / 2, side, side};
    }
    case WidgetFamily::medium:
        return {area.left(), area.center().y() - side / 2, side, side};
    case WidgetFamily::large:
        break;
    }
    // The large dial is centred between the header and the time line, not in the whole area. With
    // a header of 20 and a time of 36 in a height of 300, the space runs from 25 to 259 and the
    // centre lies at 142.
    const double top = area.top() + header().height() + columnSpacing;
    const double bottom = area.bottom() - FittedText(digitalTime(), timeStyle(family)).height() - columnSpacing;
    return {area.center().x() - side / 2, (top + bottom) / 2 - side / 2, side, side};
}

double ClockInstrument::naturalZoneWidth() const
{
    if (!zoneWidth)
        zoneWidth = FittedText(zoneLine(), zoneStyle).width();
    return *zoneWidth;
}

std::optional<QRectF> ClockInstrument::placeHeader(WidgetFamily family, const QRectF& area, const QRectF& dial) const
{
    const WidgetHeader head = header();
    switch (family) {
    case WidgetFamily::small:
        return std::nullopt;
    case WidgetFamily::medium: {
        const double x = dial.right() + mediumSpacing;
        // An area too narrow for anything beside the dial gives a width of 0, not a negative one.
        const double width = std::max(0.0, area.right() - x);
        // The header heads a column of four lines with three gaps, centred as a whole, so its top
        // depends on the heights of the lines below it. Heights of 20, 34, 15 and 13 make 97 with
        // the gaps, which starts 16.5 down in an area 130 high.
        const double total = head.height() + FittedText(digitalTime(), timeStyle(family)).height()
            + FittedText(dateLine(), dateStyle).height() + FittedText(zoneLine(), zoneStyle).height()
            + 3 * columnSpacing;
        return QRectF(x, area.center().y() - total / 2, width, head.height());
    }
    case WidgetFamily::large:
        break;
    }
    const QRectF top(area.left(), area.top(), area.width(), head.height());
    // This local hides the member of the same name, which keeps the uncapped width. In an area 300
    // wide a zone of 40 leaves the header 252 after the gap of 8; a zone of 200 counts as 150 and
    // leaves 142.
    const double zoneWidth = std::min(naturalZoneWidth(), area.width() / 2);
    return top.adjusted(0, 0, -zoneWidth - 8, 0);
}

void ClockInstrument::paint(QPainter& painter, const QRectF& area, const WidgetLook& look) const
{
    paintStill(painter, area, look);
    paintMoving(painter, area, look);
}

void ClockInstrument::paintStill(QPainter& painter, const QRectF& area, const WidgetLook& look, bool withHeader) const
{
    const WidgetFamily family = look.environment.family;
    const QRectF dial = dialRect(family, area);
    // The dial draws from the origin, so the painter is moved to its corner and restored before
    // the header, whose rectangle is in the area's own coordinates.
    painter.save();
    painter.translate(dial.topLeft());
    ClockDial{entry.date, look.palette()}.paintFace(painter, dial.width());
    painter.restore();
    if (const auto head = headerRect(family, area); head && withHeader)
        header().paint(painter, *head, look);
}

void ClockInstrument::paintMoving(QPainter& painter, const QRectF& area, const WidgetLook& look, bool withHeader) const
{
    const WidgetFamily family = look.environment.family;
    const WidgetPalette palette = look.palette();
    const QRectF dial = dialRect(family, area);
    painter.save();
    painter.translate(dial.topLeft());
    ClockDial{entry.date, palette}.paintHands(painter, dial.width(), calendar);
    painter.restore();
    // Off by default here and on by default in paintStill, so paint draws the header once. A
    // caller that splits the layers must turn it on in one of them.
    if (const auto head = headerRect(family, area); head && withHeader)
        header().paint(painter, *head, look);

    const FittedText time(digitalTime(), timeStyle(family));
    if (family == WidgetFamily::small) {
        time.draw(painter, QRectF(area.left(), dial.bottom() + 4, area.width(), time.height()), look.foreground);
        return;
    }
    const FittedText date(dateLine(), dateStyle);
    const FittedText zone(zoneLine(), zoneStyle);
    switch (family) {
    // Handled by the return above; the case only keeps the switch complete.
    case WidgetFamily::small:
        return;
    case WidgetFamily::medium: {
        // Safe to dereference only because placeHeader returns nothing for the small family alone.
        const QRectF head = *headerRect(family, area);
        const double x = head.left();
        const double width = head.width();
        double y = head.top();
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
    const QRectF top(area.left(), area.top(), area.width(), header().height());
    zone.draw(painter, top, palette.secondary(), Qt::AlignRight | Qt::AlignVCenter);
    // The time and the date share one baseline at the bottom.
    const double baseline = area.bottom() - time.descent();
    // The date takes at most half the width and the time gets the rest less a gap of 8: in 300, a
    // date of 90 leaves the time 202.
    const double dateWidth = std::min(date.width(), area.width() / 2);
    time.drawAtBaseline(painter, area.left(), baseline, area.width() - dateWidth - 8, look.foreground);
    date.drawAtBaseline(painter, area.right() - dateWidth, baseline, dateWidth, palette.secondary());
}

// Repeats the rectangles of paintMoving without the header, so it fits a repaint whose header lies
// in the still layer. A line moved there must move here too, or its old pixels stay on screen.
QRegion ClockInstrument::movingRegion(WidgetFamily family, const QRectF& area) const
{
    // Glyphs may reach past their line's ascent and descent (accents, tails), and anti-aliasing a
    // pixel past any edge.
    constexpr double reach = 4;
    const QRectF dial = dialRect(family, area);
    QRegion region(dial.adjusted(-2, -2, 2, 2).toAlignedRect());
    const FittedText time(digitalTime(), timeStyle(family));
    const auto add = [&](const QRectF& rect) { region += rect.adjusted(-reach, -reach, reach, reach).toAlignedRect(); };
    switch (family) {
    case WidgetFamily::small:
        add(QRectF(area.left(), dial.bottom() + 4, area.width(), time.height()));
        return region;
    case WidgetFamily::medium: {
        const QRectF head = *headerRect(family, area);
        const FittedText date(dateLine(), dateStyle);
        const FittedText zone(zoneLine(), zoneStyle);
        // One strip from the header's bottom covers the three lines and the gap above each.
        add(QRectF(head.left(), head.bottom(), head.width(),
            time.height() + date.height() + zone.height() + 3 * columnSpacing));
        return region;
    }
    case WidgetFamily::large:
        break;
    }
    const double top = area.top();
    // Capped at the full width, not at half as in placeHeader, because paintMoving draws the zone
    // into the whole top line.
    const double zoneWidth = std::min(naturalZoneWidth(), area.width());
    add(QRectF(area.right() - zoneWidth, top, zoneWidth, header().height()));
    const FittedText date(dateLine(), dateStyle);
    const double baseline = area.bottom() - time.descent();
    // Time and date differ in size but share a baseline, so the strip takes the larger reach on
    // either side of it.
    const double ascent = std::max(time.ascent(), date.ascent());
    const double descent = std::max(time.descent(), date.descent());
    add(QRectF(area.left(), baseline - ascent, area.width(), ascent + descent));
    return region;
}

} // namespace vesk
