#include "platform/screens/Space.h"

namespace platform::screens {

// The y-up origin sits on the primary screen's bottom-left corner, which in Qt's space is
// (left, top + height); x only shifts, y flips around that line.

vesk::Point Space::fromQt(QPointF point) const
{
    return {point.x() - m_primary.left(), m_primary.bottom() - point.y()};
}

vesk::Rect Space::fromQt(const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    return vesk::Rect::make(r.left() - m_primary.left(), m_primary.bottom() - r.bottom(), r.width(), r.height());
}

QPointF Space::toQt(vesk::Point point) const
{
    return {point.x + m_primary.left(), m_primary.bottom() - point.y};
}

QRectF Space::toQt(const vesk::Rect& rect) const
{
    return {rect.minX() + m_primary.left(), m_primary.bottom() - rect.maxY(), rect.width(), rect.height()};
}

vesk::Point Space::fromDisplaySpace(QPointF point) const
{
    return fromQt(point + m_primary.topLeft());
}

vesk::Rect Space::fromDisplaySpace(const QRectF& rect) const
{
    return fromQt(rect.translated(m_primary.topLeft()));
}

QPointF Space::toDisplaySpace(vesk::Point point) const
{
    return toQt(point) - m_primary.topLeft();
}

QRectF Space::toDisplaySpace(const vesk::Rect& rect) const
{
    return toQt(rect).translated(-m_primary.topLeft());
}

} // namespace platform::screens
