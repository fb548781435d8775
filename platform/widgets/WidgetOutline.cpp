/*
 * Builds the rounded container path, in the coordinates of the rectangle it is given.
 */
#include "platform/widgets/WidgetOutline.h"

#include "platform/widgets/WidgetFamily.h"

namespace platform::widgets {

QPainterPath widgetOutline(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, containerRadius, containerRadius);
    return path;
}

} // namespace platform::widgets
