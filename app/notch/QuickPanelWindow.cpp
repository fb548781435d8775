/*
 * A frameless tool window that holds one content view and is placed by frames whose y axis points
 * up. A proposed frame first goes through the constraint, which may move it down, and the result
 * is both remembered and converted to Qt's coordinates. Whether the window may take the focus is
 * one flag, read by the calls that show it and by the key-window test.
 */
#include "app/notch/QuickPanelWindow.h"

#include "platform/screens/Screens.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

QuickPanelWindow::QuickPanelWindow(const platform::screens::Screens& screens, const QString& title)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_screens(screens)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel is shown without being activated, and Qt shows tooltips only in the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void QuickPanelWindow::setAllowsKey(bool allows)
{
    m_allowsKey = allows;
    // Qt hides a shown window when its flags change, so this must run before showing.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, !allows);
}

vesk::Rect QuickPanelWindow::constrainFrameRect(const vesk::Rect& proposed) const
{
    if (usesExplicitFrame)
        return proposed;
    const auto& screens = m_screens.screens();
    // The probe lies one point below the top edge, so the screen holding the frame's top decides.
    // If that screen's visible frame ends at 1050 and the proposed top is 1080, the frame moves by
    // -30 and keeps its size.
    const vesk::Point top{proposed.midX(), proposed.maxY() - 1};
    const auto holder =
        std::find_if(screens.begin(), screens.end(), [&](const auto& s) { return s.frame.contains(top); });
    if (holder == screens.end() || proposed.maxY() <= holder->visibleFrame.maxY())
        return proposed;
    return proposed.offsetBy(0, holder->visibleFrame.maxY() - proposed.maxY());
}

void QuickPanelWindow::setFrame(const vesk::Rect& frame)
{
    m_frame = constrainFrameRect(frame);
    setGeometry(m_screens.space().toQt(m_frame).toRect());
}

void QuickPanelWindow::orderFrontRegardless()
{
    show();
    raise();
}

void QuickPanelWindow::makeKeyAndOrderFront()
{
    show();
    raise();
    if (m_allowsKey)
        activateWindow();
}

void QuickPanelWindow::orderOut()
{
    hide();
}

bool QuickPanelWindow::isKeyWindow() const
{
    return m_allowsKey && isActiveWindow();
}

void QuickPanelWindow::setContentView(QWidget* view)
{
    if (m_content == view)
        return;
    // The window owns its content. The old view is deleted at once, which also takes it out of the
    // layout, so callers must not keep pointers to it.
    delete m_content;
    m_content = view;
    if (view)
        layout()->addWidget(view);
}

void QuickPanelWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (dismiss)
            dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vesk
