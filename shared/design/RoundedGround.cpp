/*
 * Fills the widget's whole rectangle with one shape, looking the colour up at each paint so that
 * it follows the current scheme.
 */
#include "shared/design/RoundedGround.h"

#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

RoundedGround::RoundedGround(Role role, double radius, QWidget* parent)
    : QWidget(parent), m_role(role), m_radius(radius)
{}

void RoundedGround::setWash(double opacity)
{
    // Kept for any role, but color() reads it just for the ink wash.
    m_wash = opacity;
    update();
}

QColor RoundedGround::color() const
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    switch (m_role) {
    case Role::base:
        return Finish::base(scheme);
    case Role::surface:
        return Finish::surface(scheme);
    case Role::hover:
        return Finish::hover(scheme);
    case Role::inkWash:
        break;
    }
    QColor wash = Finish::text(scheme);
    wash.setAlphaF(float(m_wash));
    return wash;
}

void RoundedGround::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Infinity must be caught here: continuousRoundedRect would clamp it to half the shorter side
    // and draw superellipse ends instead of circular ones.
    painter.fillPath(
        std::isinf(m_radius) ? Shapes::capsule(bounds) : Shapes::continuousRoundedRect(bounds, m_radius), color());
}

} // namespace vesk
