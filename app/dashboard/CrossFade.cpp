/*
 * Draws a still picture over its parent at an opacity that its owner sets step by step.
 */
#include "app/dashboard/CrossFade.h"

#include <QPainter>

namespace vesk {

CrossFade::CrossFade(QPixmap before, const QString& name, QWidget* parent)
    : QWidget(parent), m_before(std::move(before))
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Read once, so the parent must exist and later resizes are not followed.
    setGeometry(parent->rect());
}

void CrossFade::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void CrossFade::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(rect(), m_before);
}

} // namespace vesk
