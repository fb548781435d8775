#pragma once

#include "shared/Geometry.h"

#include <QPointF>
#include <QRectF>

namespace platform::screens {

// The conversions between the programs' global y-up points (origin at the bottom-left of the primary
// screen) and the two top-left spaces: Qt's global space, where windows are placed, and the display
// space (origin at the top-left of the primary screen, y down) of window lists and pointer events.
// Both follow from where the primary screen lies in Qt's space.
class Space {
public:
    Space() = default;
    // The primary screen's geometry in Qt's global space.
    explicit Space(const QRectF& primaryInQt) : m_primary(primaryInQt) {}

    QRectF primaryInQt() const { return m_primary; }

    vesk::Point fromQt(QPointF point) const;
    vesk::Rect fromQt(const QRectF& rect) const;
    QPointF toQt(vesk::Point point) const;
    QRectF toQt(const vesk::Rect& rect) const;

    vesk::Point fromDisplaySpace(QPointF point) const;
    vesk::Rect fromDisplaySpace(const QRectF& rect) const;
    QPointF toDisplaySpace(vesk::Point point) const;
    QRectF toDisplaySpace(const vesk::Rect& rect) const;

    bool operator==(const Space&) const = default;

private:
    QRectF m_primary;
};

} // namespace platform::screens
