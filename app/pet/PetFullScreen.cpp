/*
 * Decides which screens are filled by a window. current() gathers the numbered screens and the
 * windows worth testing, converts both to one top-left space and passes them to coveredDisplays(),
 * which runs covers() on each display until one window matches. When the active window is full
 * screen and there is one space or one display, all displays count as covered without a look at
 * window bounds.
 */
#include "app/pet/PetFullScreen.h"

#include "platform/screens/Screens.h"
#include "platform/windows/ClientWindows.h"

#include <QCoreApplication>

#include <cmath>

namespace vesk::PetFullScreen {

namespace {

// A difference of exactly 1 still matches.
bool matches(double a, double b)
{
    return std::abs(a - b) <= 1;
}

std::set<std::uint32_t> all(const std::vector<Display>& displays)
{
    std::set<std::uint32_t> ids;
    for (const Display& d : displays)
        ids.insert(d.id);
    return ids;
}

// In this space top is the smaller y, bottom the larger.
bool covers(const Display& d, const Window& w, const std::vector<Window>& windows, bool immersive)
{
    const QRectF& D = d.bounds;
    const QRectF& W = w.bounds;
    // The bottom edge is required in all the cases below, so a window that stops above a bottom
    // panel does not cover the display.
    if (!w.visible || !matches(W.bottom(), D.bottom()))
        return false;
    const bool sides = matches(W.left(), D.left()) && matches(W.right(), D.right());
    if (sides && matches(W.top(), D.top()))
        return true;
    // With an inset of 32, a window starting at y 32 counts if the same owner also has a strip
    // across the full width above it, say from 0 to 32, or if it belongs to the active app while
    // immersive.
    if (sides && d.topInset > 0 && std::abs(W.top() - D.top() - d.topInset) <= 1) {
        for (const Window& strip : windows) {
            const QRectF& S = strip.bounds;
            if (strip.owner == w.owner && S.height() > 0 && S.height() <= 64 && matches(S.left(), D.left())
                && matches(S.right(), D.right()) && S.top() >= D.top() - 1 && S.top() <= W.top() + 1)
                return true;
        }
        if (immersive && w.belongsToActiveApp)
            return true;
    }
    // One side of a split screen: on a display 1920 wide, an active window from x 0 to 960 passes,
    // being at least 384 wide, narrower than the display and flush with one side.
    return immersive && w.belongsToActiveApp && W.top() >= D.top() - 1 && W.top() <= D.top() + d.topInset + 1
        && W.width() >= 0.2 * D.width() && W.width() < D.width()
        && (matches(W.left(), D.left()) || matches(W.right(), D.right()));
}

} // namespace

std::set<std::uint32_t> coveredDisplays(
    const std::vector<Display>& displays, const std::vector<Window>& windows, bool immersive, bool separateSpaces)
{
    if (displays.empty())
        return {};
    if (immersive && (!separateSpaces || displays.size() == 1))
        return all(displays);
    std::set<std::uint32_t> covered;
    for (const Display& d : displays)
        for (const Window& w : windows)
            if (covers(d, w, windows, immersive)) {
                covered.insert(d.id);
                break;
            }
    return covered;
}

std::set<std::uint32_t> current(
    const platform::screens::Screens& screens, const platform::windows::ClientWindows& windows)
{
    const platform::screens::Space space = screens.space();
    std::vector<Display> displays;
    for (const auto& s : screens.screens())
        if (s.displayNumber != 0)
            displays.push_back({s.displayNumber, space.toDisplaySpace(s.frame), s.safeAreaTop});
    if (displays.empty())
        return {};
    // Counts screens with display number 0 too, unlike displays.
    const bool separateSpaces = screens.screens().size() > 1;
    const platform::windows::DesktopState desktop = windows.desktop();
    const platform::windows::ClientWindow* active = desktop.active();
    const bool immersive = active && active->hasState("FULLSCREEN");
    // coveredDisplays() applies the same rule; testing it here saves building the candidates.
    if (immersive && (!separateSpaces || displays.size() == 1))
        return all(displays);

    const std::int64_t own = QCoreApplication::applicationPid();
    // No process has a negative id, so -1 matches no window's.
    const std::int64_t activePid = active && active->pid ? *active->pid : -1;
    std::vector<Window> candidates;
    for (const auto& w : desktop.stacking) {
        if (!w.mapped || w.hasState("HIDDEN") || w.hasState("SKIP_TASKBAR") || w.pid == own)
            continue;
        if (!w.types.empty() && !w.hasType("NORMAL"))
            continue;
        if (w.desktop && desktop.currentDesktop && *w.desktop != 0xFFFFFFFFu && *w.desktop != *desktop.currentDesktop)
            continue;
        // A pid that does not fit 32 bits is dropped rather than truncated to another process's
        // number.
        const std::optional<std::int32_t> owner =
            w.pid && *w.pid >= 0 && *w.pid <= INT32_MAX ? std::optional<std::int32_t>(*w.pid) : std::nullopt;
        // A window that states no opacity is taken as visible.
        candidates.push_back({space.toDisplaySpace(space.fromQt(QRectF(w.frame))), w.pid && *w.pid == activePid, owner,
            !w.opacity || *w.opacity > 0});
    }
    return coveredDisplays(displays, candidates, immersive, separateSpaces);
}

} // namespace vesk::PetFullScreen
