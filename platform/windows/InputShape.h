#pragma once

#include <QPainterPath>
#include <QSizeF>

#include <functional>

class QWidget;

namespace platform::windows {

// Clicks outside `outline` of the window's size pass to whatever lies below, with or without a
// compositor; made again whenever the window is shown or resized. On X11 the window's input shape;
// elsewhere nothing changes.
void setInputOutline(QWidget& window, std::function<QPainterPath(const QSizeF&)> outline);

} // namespace platform::windows
