/*
 * Places the dashboard's window and writes its frame to the defaults as it moves or changes size.
 * Stored frames are in y-up points and pass through the screens' coordinate space on the way to
 * and from Qt. Nothing is written until restoreFrame() or center() has run, so the default size
 * set in the constructor cannot replace a saved frame.
 */
#include "app/shell/DashboardWindow.h"

#include "platform/defaults/Defaults.h"
#include "platform/screens/Screens.h"
#include "shared/Json.h"

#include <QCloseEvent>

namespace vesk {

DashboardWindow::DashboardWindow(
    platform::defaults::Defaults& defaults, platform::screens::Screens& screens, QWidget* parent)
    : QMainWindow(parent), m_defaults(defaults), m_screens(screens)
{
    setObjectName(identifier);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(int(minimumContentSize.width), int(minimumContentSize.height));
    resize(int(contentSize.width), int(contentSize.height));
}

std::optional<Rect> DashboardWindow::savedFrame() const
{
    const auto data = m_defaults.data(autosaveName);
    if (!data)
        return std::nullopt;
    return decode<Rect>(*data);
}

bool DashboardWindow::restoreFrame()
{
    // Set before the outcome is known, so later moves are saved even when this gives false.
    m_restored = true;
    const auto saved = savedFrame();
    if (!saved || saved->size.width <= 0 || saved->size.height <= 0)
        return false;
    const auto& screens = m_screens.screens();
    // Touching one screen is enough: with a single screen from x 0 to 1920, a frame starting at
    // 1800 is kept and one at 3000 refused. An empty screen list refuses nothing.
    const bool onScreen = screens.empty()
        || std::any_of(screens.begin(), screens.end(), [&](const auto& s) { return s.frame.intersects(*saved); });
    if (!onScreen)
        return false;
    setGeometry(m_screens.space().toQt(*saved).toRect());
    return true;
}

void DashboardWindow::center()
{
    m_restored = true;
    const auto screen = m_screens.mainScreen();
    if (!screen)
        return;
    const auto& visible = screen->visibleFrame;
    // A window 1080 wide on a visible frame of 1920 from x 0 lands at (1920 - 1080) / 2 = 420.
    const double w = std::max<double>(width(), minimumContentSize.width);
    const double h = std::max<double>(height(), minimumContentSize.height);
    const auto rect = Rect::make(
        visible.origin.x + (visible.size.width - w) / 2, visible.origin.y + (visible.size.height - h) / 2, w, h);
    setGeometry(m_screens.space().toQt(rect).toRect());
}

Rect DashboardWindow::frame() const
{
    return m_screens.space().fromQt(QRectF(geometry()));
}

void DashboardWindow::saveFrame()
{
    if (!m_restored)
        return;
    const auto data = encode(frame());
    if (m_defaults.data(autosaveName) != data)
        m_defaults.setData(autosaveName, data);
}

void DashboardWindow::closeEvent(QCloseEvent* event)
{
    if (iconifiesOnClose && iconifiesOnClose()) {
        // An accepted close would hide the window and take its taskbar entry away.
        event->ignore();
        showMinimized();
        emit willClose();
        return;
    }
    emit willClose();
    QMainWindow::closeEvent(event);
}

void DashboardWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    saveFrame();
}

void DashboardWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    saveFrame();
}

} // namespace vesk
