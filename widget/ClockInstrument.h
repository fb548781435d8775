#pragma once

#include "shared/CalendarContext.h"
#include "shared/design/FittedText.h"
#include "widget/ClockEntry.h"
#include "widget/WidgetChassis.h"

#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vesk {

// The clock's layout per family and its three text lines: the dial beside or above the digital
// time, and in the medium and large families the header, the date and the zone.
struct ClockInstrument {
    const ClockEntry& entry;
    CalendarContext calendar;

    // The dial's side for a content area: a share of the width and height by family, at least 1.
    static double dialSide(platform::widgets::WidgetFamily family, QSizeF area);

    QString digitalTime() const;
    QString dateLine() const;
    QString zoneLine() const;
    // What the face reads out: its texts, the header's title first where it shows one.
    QString accessibleText(platform::widgets::WidgetFamily family) const;

    // Where the dial goes in `area`, the content rectangle.
    QRectF dialRect(platform::widgets::WidgetFamily family, const QRectF& area) const;
    // Where the header goes in `area`; none in the small family. In the large family it leaves the
    // zone the width that line takes.
    std::optional<QRectF> headerRect(platform::widgets::WidgetFamily family, const QRectF& area) const;
    void paint(QPainter& painter, const QRectF& area, const WidgetLook& look) const;
    // `paint` in two layers: what stays from minute to minute (the dial's face, and the header
    // where `withHeader`), and over it what the time moves (the hands, the text lines, and the
    // header where `withHeader`). The header touches neither the hands nor the lines, so either
    // layer may hold it without a pixel changing.
    void paintStill(QPainter& painter, const QRectF& area, const WidgetLook& look, bool withHeader = true) const;
    void paintMoving(QPainter& painter, const QRectF& area, const WidgetLook& look, bool withHeader = false) const;
    // What `paintMoving` may draw on, with room for glyphs that reach past their line: a new minute
    // over the same still layer repaints only this.
    QRegion movingRegion(platform::widgets::WidgetFamily family, const QRectF& area) const;

    static TextStyle timeStyle(platform::widgets::WidgetFamily family);

    // Each line is formatted once for the instrument's life: a paint asks for the time four times.
    mutable std::optional<QString> formattedTime = {};
    mutable std::optional<QString> formattedDate = {};
    mutable std::optional<QString> formattedZone = {};
    mutable std::optional<double> zoneWidth = {};
    // Where the dial and the header go, for the family and area asked last: a paint and the
    // layer's key ask for them several times, and each asks the fonts for the lines' heights.
    struct Layout {
        platform::widgets::WidgetFamily family;
        QRectF area;
        QRectF dial;
        std::optional<QRectF> header;
    };
    mutable std::optional<Layout> layout = {};

private:
    double naturalZoneWidth() const;
    const Layout& layoutFor(platform::widgets::WidgetFamily family, const QRectF& area) const;
    QRectF placeDial(platform::widgets::WidgetFamily family, const QRectF& area) const;
    std::optional<QRectF> placeHeader(
        platform::widgets::WidgetFamily family, const QRectF& area, const QRectF& dial) const;
};

} // namespace vesk
