/*
 * A flat button whose content is painted by a function its owner hands in, dimmed while the button
 * is held.
 */
#include "app/bar/BarButtonStyle.h"

#include <QPainter>

namespace vesk {

BarButton::BarButton(Label label, QWidget* parent) : QAbstractButton(parent), m_label(std::move(label))
{
    setFocusPolicy(Qt::NoFocus);
}

void BarButton::setLabel(Label label)
{
    m_label = std::move(label);
    update();
}

void BarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(BarButtonStyle::opacity(isDown()));
    // Calling an empty function would throw; the clock tile passes one.
    if (m_label)
        m_label(painter, QRectF(rect()));
}

} // namespace vesk
