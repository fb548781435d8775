// The commands that views, menus and other windows call to open, pin, toggle and close the panel.
#include "app/notch/QuickPanelController.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/shell/VeskModel.h"
#include "platform/screens/Screens.h"

#include <QSystemTrayIcon>

namespace vesk {

// Making the window key lets it take keyboard input. Before the window exists only the mode
// changes.
void QuickPanelController::pin()
{
    setMode(Mode::pinned);
    if (m_window)
        m_window->makeKeyAndOrderFront();
}

void QuickPanelController::showFromMenuBar()
{
    // A tray that tells where its icon is lets the panel open under it on a screen without a notch.
    const QRect icon = m_statusItem ? m_statusItem->geometry() : QRect();
    if (!icon.isEmpty()) {
        // The tray reports Qt coordinates, while screen frames are in the space of m_screens, so
        // the icon is converted before the two are compared.
        const Rect item = m_screens.space().fromQt(QRectF(icon));
        const auto& screens = m_screens.screens();
        // The icon's centre decides the screen. If no frame holds it, the main screen is used with
        // the same horizontal position.
        const auto holder = std::find_if(screens.begin(), screens.end(), [&](const auto& s) {
            return s.frame.contains(Point{item.midX(), item.midY()});
        });
        show(holder != screens.end() ? std::optional(*holder) : m_screens.mainScreen(), item.midX());
        return;
    }
    show(m_screens.mainScreen(), std::nullopt);
}

void QuickPanelController::toggleFromMenuBar()
{
    if (expanded())
        close();
    else
        showFromMenuBar();
}

void QuickPanelController::showForDashboardScreen()
{
    show(m_screens.mainScreen(), std::nullopt);
}

// Only a pinned panel closes; a hovering one is shown again on its anchor screen.
void QuickPanelController::toggleFromNotch()
{
    if (m_mode == Mode::pinned)
        close();
    else
        show(m_anchorScreen, std::nullopt);
}

// A panel in any other mode is left as it is, so this does not open a closed one.
void QuickPanelController::togglePin()
{
    if (m_mode == Mode::pinned)
        setMode(Mode::hovering);
    else if (m_mode == Mode::hovering)
        pin();
}

void QuickPanelController::pinWhileInteracting()
{
    if (m_mode == Mode::hovering)
        pin();
}

void QuickPanelController::showPocket()
{
    // The body is chosen before the panel opens, so it opens on the Pocket and not on the editor
    // or the tiles.
    setShowingPocket(true);
    setEditingLayout(false);
    if (!expanded())
        showFromMenuBar();
    pin();
}

void QuickPanelController::showPocketForDrop()
{
    if (m_showingPocket && expanded())
        return;
    setShowingPocket(true);
    setEditingLayout(false);
    m_pointerTask.cancel();
    // The display setting goes first, then the anchor screen, then the main screen; with no screen
    // at all nothing is placed.
    auto screen = panelDisplay::pinnedScreen(m_display, m_screens.screens());
    if (!screen)
        screen = current(m_anchorScreen);
    if (!screen)
        screen = m_screens.mainScreen();
    if (!screen)
        return;
    place(*screen, std::nullopt, Mode::pinned);
    // Not key: the drag in progress stays undisturbed and the drop lands on the shelf.
    if (m_window)
        m_window->orderFrontRegardless();
}

void QuickPanelController::togglePocket()
{
    if (m_showingPocket) {
        setShowingPocket(false);
        // The mode stays what it was, so leaving the Pocket does not close the panel.
        setMode(m_mode);
        return;
    }
    showPocket();
}

// The Pocket and the editor exclude each other, so the Pocket is left first. A hovering panel is
// pinned to keep it open while the layout is edited.
void QuickPanelController::toggleEditor()
{
    setShowingPocket(false);
    if (m_mode == Mode::hovering)
        pin();
    setEditingLayout(!m_editingLayout);
    setMode(m_mode);
}

void QuickPanelController::open(Module module)
{
    close();
    if (m_openDashboard)
        m_openDashboard(module);
}

void QuickPanelController::showDashboardSheet(DashboardSheet sheet)
{
    close();
    if (m_openDashboard)
        m_openDashboard(Module::overview);
    if (m_model)
        m_model->setDashboardSheet(sheet);
}

bool QuickPanelController::releaseRecord(Point at)
{
    // The strip's window is tested as well as the panel's, and a hidden window does not count.
    for (const QuickPanelWindow* window : {m_window.get(), m_bridgeWindow.get()}) {
        if (window && window->isVisible() && window->frame().contains(at))
            return false;
    }
    return desktopMusic && desktopMusic->detach(at);
}

void QuickPanelController::placeRecordOnDisplay()
{
    auto screen = current(m_anchorScreen);
    if (!screen)
        screen = m_screens.mainScreen();
    if (!screen || !desktopMusic)
        return;
    desktopMusic->detach(Point{screen->visibleFrame.midX(), screen->visibleFrame.midY()});
}

} // namespace vesk
