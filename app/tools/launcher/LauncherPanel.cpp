/*
 * A frameless top-level window that reports when it loses activation. `m_hadKey` links the
 * methods: `changeEvent` sets it on activation and emits `resignedKey` only if it was set, while
 * showing and hiding clear it.
 */
#include "app/tools/launcher/LauncherPanel.h"

#include "platform/screens/Screens.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace vesk {

LauncherPanel::LauncherPanel(const platform::screens::Screens& screens, const QString& title)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_screens(screens)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void LauncherPanel::setFrame(const vesk::Rect& frame)
{
    m_frame = frame;
    setGeometry(m_screens.space().toQt(frame).toRect());
}

void LauncherPanel::makeKeyAndOrderFront()
{
    m_hadKey = false;
    show();
    raise();
    // X11 has no panels that type without being active, so the window is activated.
    activateWindow();
}

void LauncherPanel::orderOut()
{
    // Cleared before hiding, so the deactivation that hiding causes is not reported as a lost
    // focus.
    m_hadKey = false;
    hide();
}

void LauncherPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (dismiss)
            dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LauncherPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A deactivation that arrives before the window was first active is ignored; otherwise a slow
    // activation could look like a loss.
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        m_hadKey = true;
    } else if (m_hadKey) {
        m_hadKey = false;
        emit resignedKey();
    }
}

} // namespace vesk
