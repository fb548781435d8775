/*
 * Puts the player's existing window back inside its screen after a drag, or sends it to a corner,
 * and then stores where it ended up. Both paths find the screen, let place() clamp and set the
 * frame, and only then read the origin back from the window, so the clamped origin is stored.
 * Without a window neither writes to the store.
 */
#include "app/desktop-music/DesktopMusicController.h"

#include "app/desktop-music/DesktopMusicWindow.h"
#include "platform/screens/Screens.h"
#include "shared/Json.h"

namespace vesk {

namespace {

constexpr double cornerInset = 24;

} // namespace

void DesktopMusicController::storeWindowOrigin()
{
    m_store.write(QString::fromStdString(json::pointText(windowFrame().origin)), DesktopMusicStore::Key::position);
}

void DesktopMusicController::savePosition()
{
    const auto screen = windowScreen();
    if (!m_panel || !screen)
        return;
    place(*m_panel, windowFrame().origin, screen->visibleFrame);
    storeWindowOrigin();
}

void DesktopMusicController::moveToCorner(DesktopMusicCorner corner)
{
    if (!m_panel)
        return;
    auto screen = windowScreen();
    // A window that overlaps no screen goes to the first one.
    if (!screen) {
        const auto& screens = m_platform.screens.screens();
        if (screens.empty())
            return;
        screen = screens.front();
    }
    const Rect& v = screen->visibleFrame;
    const Rect inset = v.insetBy(cornerInset, cornerInset);
    const Size s = size();
    const bool left = corner == DesktopMusicCorner::topLeft || corner == DesktopMusicCorner::bottomLeft;
    const bool top = corner == DesktopMusicCorner::topLeft || corner == DesktopMusicCorner::topRight;
    const Point origin{left ? inset.minX() : inset.maxX() - s.width, top ? inset.maxY() - s.height : inset.minY()};
    // Kept inside the visible frame, not the inset one, so a large player still reaches the edges.
    place(*m_panel, origin, v);
    storeWindowOrigin();
}

} // namespace vesk
