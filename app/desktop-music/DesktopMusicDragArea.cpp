/*
 * Moves the host window by hand: a left press stores the pointer and the window's corner in
 * m_start, moves place the window from that pair, and the release clears it and reports a changed
 * corner.
 */
#include "app/desktop-music/DesktopMusicDragArea.h"

#include "app/desktop-music/DesktopMusicWindow.h"

#include <QMouseEvent>

namespace vesk {

DesktopMusicDragArea::DesktopMusicDragArea(std::function<void()> onEnded, QWidget* parent)
    : QWidget(parent), m_onEnded(std::move(onEnded))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DesktopMusicDragArea::mousePressEvent(QMouseEvent* event)
{
    QWidget* window = DesktopMusicWindow::hostOf(*this);
    if (!window || event->button() != Qt::LeftButton)
        return;
    m_start = Start{event->globalPosition(), window->geometry().topLeft()};
    event->accept();
}

void DesktopMusicDragArea::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* window = DesktopMusicWindow::hostOf(*this);
    if (!window || !m_start)
        return;
    const QPointF moved = event->globalPosition() - m_start->pointer;
    // Measured from the press, so rounding does not add up: origin (400, 300) with the pointer 10
    // right and 5 up gives (410, 295).
    window->move(m_start->origin + moved.toPoint());
}

void DesktopMusicDragArea::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_start)
        return;
    QWidget* window = DesktopMusicWindow::hostOf(*this);
    // Without a host window the drag counts as moved.
    const bool moved = !window || window->geometry().topLeft() != m_start->origin;
    m_start.reset();
    if (moved && m_onEnded)
        m_onEnded();
}

} // namespace vesk
