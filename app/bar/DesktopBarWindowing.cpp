// The controller's window, size and placement.
#include "app/bar/DesktopBarController.h"

#include "app/bar/DesktopBarPanel.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/PanelDisplay.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/CompanionID.h"
#include "app/pet/PetFullScreen.h"
#include "app/shell/VeskModel.h"
#include "platform/screens/Screens.h"
#include "platform/windows/DesktopWatch.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

using platform::screens::Screen;

// Area shared by two rectangles, or 0 if they are apart or only touch. Both sides are tested
// before multiplying: rectangles 10 apart on both axes would give -10 * -10 = 100, a false
// overlap.
double overlap(const Rect& a, const Rect& b)
{
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

// An edited or imported anchor outside 0...1 would put the bar off every screen.
DeskDisplayAnchor clamped(DeskDisplayAnchor anchor)
{
    // The finite test comes first because comparisons with NaN are false, so std::clamp alone
    // would hand a NaN back.
    anchor.x = std::isfinite(anchor.x) ? std::clamp(anchor.x, 0.0, 1.0) : 0.5;
    anchor.y = std::isfinite(anchor.y) ? std::clamp(anchor.y, 0.0, 1.0) : 0.0;
    return anchor;
}

} // namespace

// Length along the bar's long axis at scale 1: a fixed part plus the preferred extent of each
// shown module, by height when vertical and by width when horizontal.
double DesktopBarController::unscaledLength() const
{
    const bool vertical = orientation() == DesktopBarOrientation::vertical;
    double length = fixedLength;
    for (const DesktopBarModule m : modules())
        length += vertical ? desktopBarModule::preferredHeight(m) : desktopBarModule::preferredWidth(m);
    return length;
}

// Only the long side is held to the screen; the short side is 88 or 64 times the scale. A
// horizontal bar of unscaled length 1000 at scale 1.5 wants 1500, but on a visible width of 1440
// it gets 1440 - 24 = 1416. The lower bound of 1 keeps the length positive on a tiny visible
// frame.
Size DesktopBarController::size(const Screen& screen) const
{
    const double s = scale();
    const Rect& v = screen.visibleFrame;
    if (orientation() == DesktopBarOrientation::vertical)
        return {88 * s, std::min(unscaledLength() * s, std::max(v.height() - 24, 1.0))};
    return {std::min(unscaledLength() * s, std::max(v.width() - 24, 1.0)), 64 * s};
}

std::optional<Rect> DesktopBarController::deskFrame() const
{
    return m_window ? std::optional<Rect>(m_window->frame()) : std::nullopt;
}

// The live window wins over the settings, so during a drag this gives the place under the pointer.
// Without a window it is the frame the settings ask for, unrounded.
Rect DesktopBarController::frameOnDesk(const Screen& screen) const
{
    if (m_window)
        return m_window->frame();
    return computedFrame(screen, false);
}

// A free bar with an anchor returns early and is not rounded, whatever `rounded` says. Free
// placement without an anchor falls through and is centred like the default.
Rect DesktopBarController::computedFrame(const Screen& screen, bool rounded) const
{
    const Rect& v = screen.visibleFrame;
    const Size s = size(screen);
    if (placement() == DesktopBarPlacement::free && anchor())
        return Rect{clamped(*anchor()).origin(s, v), s};
    // On a visible frame from 0 to 1440 with a bar 600 wide, centred gives 720 - 300 = 420, left
    // gives 12 and right gives 1440 - 600 - 12 = 828.
    double x = v.midX() - s.width / 2;
    if (placement() == DesktopBarPlacement::left)
        x = v.minX() + 12;
    else if (placement() == DesktopBarPlacement::right)
        x = v.maxX() - s.width - 12;
    // The y axis grows upwards here, so minY + 8 stands just above the lower edge. A vertical bar
    // is centred in height instead.
    double y = orientation() == DesktopBarOrientation::vertical ? v.midY() - s.height / 2 : v.minY() + 8;
    if (rounded) {
        // std::round takes halves away from zero.
        x = std::round(x);
        y = std::round(y);
    }
    return Rect{{x, y}, s};
}

std::optional<Screen> DesktopBarController::chosenScreen() const
{
    const auto& screens = m_screens.screens();
    if (screens.empty())
        return std::nullopt;
    switch (display()) {
    case DesktopBarDisplay::notch:
        // Falls back step by step: the screen pinned for the quick panel, then the main screen,
        // then the first in the list.
        if (m_quickPanel)
            if (auto pinned = panelDisplay::pinnedScreen(m_quickPanel->placement().display(), screens))
                return pinned;
        if (auto main = m_screens.mainScreen())
            return main;
        return screens.front();
    // Has no fallback: if no screen matches, the empty result makes updateWindow() hide the bar,
    // unless a free bar's anchor names a connected screen.
    case DesktopBarDisplay::builtIn:
        return panelDisplay::pinnedScreen(PanelDisplay::builtIn, screens);
    case DesktopBarDisplay::primary:
        return screens.front();
    }
    return std::nullopt;
}

// Compares with companionID(), the same function that supplies the screen id when place() and
// previewScale() make an anchor.
std::optional<Screen> DesktopBarController::screenWithID(const QString& id) const
{
    for (const Screen& s : m_screens.screens())
        if (companionID(s) == id)
            return s;
    return std::nullopt;
}

// Picks the screen that holds the largest part of the window. The strict comparison leaves a tie
// with the earlier screen, and a window that overlaps no screen gives nothing.
std::optional<Screen> DesktopBarController::windowScreen() const
{
    if (!m_window)
        return std::nullopt;
    const Rect frame = m_window->frame();
    std::optional<Screen> best;
    double most = 0;
    for (const Screen& s : m_screens.screens()) {
        const double area = overlap(s.frame, frame);
        if (area > most) {
            most = area;
            best = s;
        }
    }
    return best;
}

// Brings the window in line with the settings and the state of the desktop; it can be called again
// after any change. It creates the window on first need and sets the level and the frame before
// showing it, so the bar does not appear at an old place first. Before the model and the quick
// panel are set it does nothing and emits nothing.
void DesktopBarController::updateWindow()
{
    if (!m_model || !m_quickPanel)
        return;
    if (!enabled())
        m_settleTask.cancel();
    std::optional<Screen> target = chosenScreen();
    // A free bar stands on its anchor's screen; while that one is gone its fractions apply to the
    // chosen screen.
    if (placement() == DesktopBarPlacement::free && anchor())
        if (auto named = screenWithID(anchor()->display))
            target = named;
    // The order matters: !target is tested before the target is read.
    const bool hidden = !enabled() || m_sleeping || m_locked || !target || target->displayNumber == 0
        || target->visibleFrame.isEmpty()
        || PetFullScreen::current(m_screens, m_desktopWatch.windows()).contains(target->displayNumber);
    if (hidden) {
        hide();
        emit windowUpdated();
        return;
    }
    if (!m_window)
        m_window = std::make_unique<DesktopBarPanel>(
            *this, *m_model, *m_quickPanel, DesktopBarPanel::Platform{m_clock, m_screens, m_windows});
    m_window->setLevel(mode());
    const Rect frame = computedFrame(*target, true);
    // While the drag grip moves the window, the pointer decides where it stands.
    if (!m_dragging && !(m_window->frame() == frame))
        m_window->setFrame(frame);
    if (!m_window->isVisible())
        m_window->orderFront();
    setEffective({modules().begin(), modules().end()});
    emit windowUpdated();
}

// A bar that is still enabled but hidden, for example while the screen is locked, keeps its window
// for the next showing. Only switching it off gives the window up; release() empties m_window at
// once, so a later updateWindow() makes a new one.
void DesktopBarController::hide()
{
    if (m_window) {
        m_window->orderOut();
        // The bar may be switched off from its own face (its menu), so the window goes once that
        // call has returned.
        if (!enabled())
            m_window.release()->deleteLater();
    }
    setEffective({});
}

// Turns an origin into an anchor on the given screen and makes the placement free, so the bar
// stays where it was put instead of returning to an aligned place.
void DesktopBarController::place(Point origin, const Screen& screen)
{
    auto next = m_settings;
    next.anchor = DeskDisplayAnchor::make(companionID(screen), origin, size(screen), screen.visibleFrame);
    next.placement = DesktopBarPlacement::free;
    assign(std::move(next), true);
    save();
}

void DesktopBarController::beginDragging()
{
    m_dragging = true;
}

// The flag is cleared first, so updateWindow() may set the frame again from here on. If the window
// is gone or lies off the screens, nothing is stored and the earlier placement stands.
void DesktopBarController::finishDragging()
{
    m_dragging = false;
    if (!m_window)
        return;
    if (const auto screen = windowScreen())
        place(m_window->frame().origin, *screen);
}

// Remembers where the bar stood when the resize began. Previews measure from these values and not
// from the previous preview, so rounding cannot add up. Without a window they stay empty, and
// previewScale() then changes the scale alone.
void DesktopBarController::beginResizing()
{
    m_resizing = true;
    m_resizeOrigin.reset();
    m_resizeTop.reset();
    m_resizeDisplay.reset();
    if (!m_window)
        return;
    const Rect frame = m_window->frame();
    m_resizeOrigin = frame.origin;
    m_resizeTop = frame.maxY();
    if (const auto screen = windowScreen())
        m_resizeDisplay = companionID(*screen);
}

// Assigns twice on purpose: size() reads the current scale, so the new scale has to be in place
// before the anchor is worked out from the new size. During a resize the bar also becomes free,
// which keeps its starting corner fixed.
void DesktopBarController::previewScale(double value)
{
    if (!std::isfinite(value))
        return;
    auto next = m_settings;
    next.scale = std::clamp(value, minimumScale, maximumScale);
    assign(std::move(next), true);
    if (m_resizeOrigin && m_resizeDisplay) {
        if (const auto screen = screenWithID(*m_resizeDisplay)) {
            next = m_settings;
            next.placement = DesktopBarPlacement::free;
            const Size s = size(*screen);
            Point origin = *m_resizeOrigin;
            // A vertical bar keeps its top edge. Starting at y 100 with height 400 its top is 500;
            // shrunk to 300 it moves to y 200.
            if (orientation() == DesktopBarOrientation::vertical)
                origin.y = m_resizeTop.value_or(m_resizeOrigin->y + s.height) - s.height;
            next.anchor = DeskDisplayAnchor::make(companionID(*screen), origin, s, screen->visibleFrame);
            assign(std::move(next), true);
        }
    }
    updateWindow();
}

// Does nothing unless a resize was begun, so a stray call causes no save.
void DesktopBarController::finishResizing()
{
    if (!m_resizing)
        return;
    m_resizing = false;
    m_resizeOrigin.reset();
    m_resizeTop.reset();
    m_resizeDisplay.reset();
    save();
}

} // namespace vesk
