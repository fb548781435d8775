// Whether a window can be seen, from the widget's and its native window's events.
#include "platform/windows/Windows.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform::windows {

void Windows::watchVisibility(QWidget& window)
{
    if (m_watched.count(&window) == 0) {
        m_watched.emplace(&window, &window);
        window.installEventFilter(this);
        connect(&window, &QObject::destroyed, this, [this, key = &window] {
            std::erase_if(m_watched, [key](const auto& entry) { return entry.first == key || !entry.second; });
        });
    }
    watchHandle(window);
}

void Windows::watchHandle(QWidget& window)
{
    // Expose events reach the native window, not the widget; Qt makes that window on the first show.
    QWindow* handle = window.windowHandle();
    if (!handle || m_watched.count(handle) != 0)
        return;
    m_watched.emplace(handle, &window);
    handle->installEventFilter(this);
    connect(handle, &QObject::destroyed, this, [this, key = handle] { m_watched.erase(key); });
}

bool Windows::isSeen(const QWidget& window) const
{
    const QWindow* handle = window.windowHandle();
    return window.isVisible() && !window.isMinimized() && handle && handle->isExposed();
}

bool Windows::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = m_watched.find(watched);
    if (it == m_watched.end() || !it->second)
        return QObject::eventFilter(watched, event);
    QWidget* window = it->second;
    switch (event->type()) {
    case QEvent::Show:
        watchHandle(*window);
        emit visibilityChanged(window);
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        emit visibilityChanged(window);
        break;
    case QEvent::Expose:
        // The native window's exposed state is already updated when the event arrives.
        if (watched != window)
            emit visibilityChanged(window);
        break;
    case QEvent::Close:
        if (watched == window)
            emit closing(window);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform::windows
