#pragma once

#include <QPainterPath>
#include <QRectF>

namespace platform::widgets {

// The rounded container a widget is drawn in; outside it the desktop shows and takes the clicks.
QPainterPath widgetOutline(const QRectF& rect);

} // namespace platform::widgets
