/*
 * Boils window state, widget visibility and clipping down to one yes or no. Events, scrolling and
 * window changes only queue an evaluation, which reads everything afresh and hands the answer to
 * report(); a closing window goes to report() directly. rewire() also runs before each evaluation,
 * because an ancestor can move to another window or scroll area without this widget getting a
 * ParentChange event.
 */
#include "app/music/MusicWindowVisibility.h"

#include "app/desktop-music/DesktopMusicWindow.h"
#include "platform/windows/Windows.h"
#include "shared/design/Accessibility.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace vesk {

MusicWindowVisibility::MusicWindowVisibility(platform::windows::Windows& windows, bool visible, QWidget* parent)
    : QWidget(parent), m_windows(windows), m_visible(visible)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(*this);
    connect(&windows, &platform::windows::Windows::visibilityChanged, this, [this](QWidget* window) {
        // The null test matters because m_window is null while no host is found, and a null
        // argument would then match.
        if (window && window == m_window)
            scheduleUpdate();
    });
    connect(&windows, &platform::windows::Windows::closing, this, [this](QWidget* window) {
        if (window && window == m_window)
            report(false);
    });
    follow();
}

bool MusicWindowVisibility::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        follow();
        break;
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        scheduleUpdate();
        break;
    default:
        break;
    }
    return handled;
}

void MusicWindowVisibility::follow()
{
    rewire();
    scheduleUpdate();
}

void MusicWindowVisibility::rewire()
{
    // Listens to the window and scroll area it now sits in, and to no other.
    QWidget* window = parentWidget() ? DesktopMusicWindow::hostOf(*this) : nullptr;
    if (window != m_window) {
        m_window = window;
        if (window)
            m_windows.watchVisibility(*window);
    }
    QAbstractScrollArea* area = nullptr;
    // Stops at the nearest enclosing scroll area; outer ones are not listened to.
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(w);
    if (area != m_scrollArea) {
        // Without this the former area would go on queueing evaluations. The pointer is null if
        // that area has been destroyed, and then nothing is left to disconnect.
        if (m_scrollArea) {
            m_scrollArea->horizontalScrollBar()->disconnect(this);
            m_scrollArea->verticalScrollBar()->disconnect(this);
        }
        m_scrollArea = area;
        if (area) {
            connect(
                area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &MusicWindowVisibility::scheduleUpdate);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &MusicWindowVisibility::scheduleUpdate);
        }
    }
}

void MusicWindowVisibility::scheduleUpdate()
{
    if (m_pending)
        return;
    m_pending = true;
    // Never inside a layout pass or an event handler: once the loop turns. Qt's queue, not the
    // Executor's: the geometry read must follow the layout events Qt posted in this same turn.
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a trigger raised while the answer is being reported queues
        // another evaluation.
        m_pending = false;
        evaluate();
    });
}

void MusicWindowVisibility::evaluate()
{
    rewire();
    const bool seen = m_window && m_windows.isSeen(*m_window) && isVisible() && !clipped().isEmpty();
    report(seen);
}

void MusicWindowVisibility::report(bool visible)
{
    // Sent before m_visible changes, so a slot that calls visible() here still gets the previous
    // answer.
    emit reported(visible);
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible);
}

// Cuts the rectangle to each parent in turn up to the window, then shifts it back by the summed
// offsets. A 100 by 50 probe at (0, -30) in a 200 by 200 parent is cut to (0, 0, 100, 20) there,
// which is (0, 30, 100, 20) in its own coordinates.
QRect MusicWindowVisibility::clipped() const
{
    QRect r = rect();
    QPoint offset;
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget() && !r.isEmpty(); w = w->parentWidget()) {
        offset += w->pos();
        r = r.translated(w->pos()) & w->parentWidget()->rect();
    }
    return r.translated(-offset);
}

} // namespace vesk
