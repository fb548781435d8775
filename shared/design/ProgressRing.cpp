/*
 * Paints a still three-quarter arc in a fixed square, in the scheme's colour at paint time.
 */
#include "shared/design/ProgressRing.h"

#include "shared/design/Finish.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

namespace vesk {

ProgressRing::ProgressRing(const QString& label, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(label);
    setFixedSize(16, 16);
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Finish::secondary(ViewEnvironment::of(this).scheme), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Angles are sixteenths of a degree and negative spans run clockwise, so the arc goes from
    // twelve to nine o'clock. The inset of 2 leaves room for the pen's outer half.
    painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
}

} // namespace vesk
