/*
 * Corrects the native window's position from the widget's geometry whenever the window is exposed.
 * keepPlaced attaches one filter object per top-level window, as a child that is destroyed with
 * it.
 */
#include "platform/windows/Windows.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace platform::windows {

namespace {

// The window's child: on each exposure tells the native window again where the widget stands.
class Placement final : public QObject {
    Q_OBJECT

public:
    explicit Placement(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("vesk-window-placement"));
        // Forces the native window into being; without it windowHandle() could be null and there
        // would be nothing to filter.
        m_window.winId();
        if (QWindow* handle = m_window.windowHandle())
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWindow* handle = m_window.windowHandle();
        if (watched == handle && event->type() == QEvent::Expose && m_window.isVisible()) {
            const QPoint place = m_window.geometry().topLeft();
            // Comparing first avoids a move request on every exposure.
            if (handle->position() != place)
                handle->setPosition(place);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

} // namespace

void Windows::keepPlaced(QWidget& window)
{
    if (!window.isWindow() || window.findChild<Placement*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new Placement(window);
}

} // namespace platform::windows

#include "WindowPlacement.moc"
