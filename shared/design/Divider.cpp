/*
 * Paints a strip one pixel high, looking up the line colour at each paint, so a scheme change
 * needs only a repaint.
 */
#include "shared/design/Divider.h"

#include "shared/design/Finish.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

namespace vesk {

Divider::Divider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Finish::line(ViewEnvironment::of(this).scheme));
}

} // namespace vesk
