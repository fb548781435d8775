/*
 * Places the notch panel and the strip at the notch, and moves them between hidden, compact,
 * hovering and pinned. place records the screen, notch and horizontal anchor, then setMode derives
 * both window frames from them; close leads back to compact or hidden. One timer, m_pointerTask,
 * serves both the delay before opening on hover and the polling that notices the pointer leaving,
 * so its meaning depends on the mode. A second, m_reentryTask, keeps a panel closed under the
 * pointer from reopening at once. Until makeWindows has run, the state changes but no window
 * shows.
 */
#include "app/notch/NotchPlacement.h"

#include "app/notch/MusicAndSound.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelHostingView.h"
#include "app/notch/QuickPanelMetrics.h"
#include "app/notch/QuickPanelSurface.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"
#include "shared/Measures.h"
#include "shared/Observed.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace vesk {

namespace {

// An empty result is how the rest of this code recognises a screen without a notch.
std::optional<NotchGeometry> geometry(const platform::screens::Screen& screen)
{
    return NotchGeometry::make(
        screen.frame, screen.safeAreaTop, screen.auxiliaryTopLeftArea, screen.auxiliaryTopRightArea);
}

} // namespace

NotchPlacement::NotchPlacement(Platform platform, const NotchLayouts& layouts, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_defaults(platform.defaults),
      m_screens(platform.screens),
      m_windows(platform.windows),
      m_pointer(platform.pointer),
      m_desktopAppearance(platform.appearance),
      m_layouts(layouts)
{
    // Both switches count as on until the user has stored a choice.
    m_showsNotchTab = m_defaults.boolean(showsNotchTabKey).value_or(true);
    m_opensOnHover = m_defaults.boolean(hoverKey).value_or(true);
    // A stored name that is no longer known falls back to the active display.
    if (const auto stored = m_defaults.text(displayKey))
        m_display = fromRawText<PanelDisplay>(*stored).value_or(PanelDisplay::active);
    // Every change of the modules lays the strip and the panel out again.
    connect(&layouts, &NotchLayouts::layoutChanged, this, [this] { setMode(m_mode); });
}

NotchPlacement::~NotchPlacement()
{
    m_pointerTask.cancel();
    m_reentryTask.cancel();
}

void NotchPlacement::makeWindows(QuickPanelHostingView* panel, QuickPanelHostingView* strip, VeskModel& model)
{
    using platform::windows::Level;
    // Set before the windows are built, because finish() reads the model and would otherwise give
    // them graphite.
    m_model = &model;
    // The callbacks are held by the window and the strip's view, so they check a QPointer instead
    // of relying on this object being alive.
    QPointer self(this);
    const auto traits = [this](QuickPanelWindow& window, Level level) {
        m_windows.setLevel(window, level);
        m_windows.setAllDesktops(window, true);
        m_windows.setSkipsTaskbar(window, true);
        m_windows.setSkipsPager(window, true);
        m_windows.setNonActivating(window, true);
    };

    m_window = std::make_unique<QuickPanelWindow>(m_screens, windowTitle);
    m_window->dismiss = [self] {
        if (self)
            self->close();
    };
    m_window->setContentView(panel);
    traits(*m_window, Level::floating);
    // Without a compositor the surface's clear corners would show black.
    m_windows.setOutline(*m_window, [](const QSizeF& size) {
        return Shapes::continuousRoundedRect(QRectF(QPointF(), size), QuickPanelSurface::outerRadius);
    });
    ViewEnvironment::install(*m_window, m_desktopAppearance).setFinish(finish());

    m_bridgeWindow = std::make_unique<QuickPanelWindow>(m_screens, windowTitle);
    // The strip must not take the keyboard from the app in use, and its frame comes from
    // updateBridgeFrame alone.
    m_bridgeWindow->setAllowsKey(false);
    m_bridgeWindow->usesExplicitFrame = true;
    strip->setPointerChanged([self](bool inside) {
        if (self)
            self->notchPointerChanged(inside);
    });
    m_bridgeWindow->setContentView(strip);
    ViewEnvironment::install(*m_bridgeWindow, m_desktopAppearance).setFinish(finish());
    traits(*m_bridgeWindow, Level::status);
    // checkHoverExit stops polling while the pointer rests on a window; these filters deliver the
    // leave event that starts it again.
    m_window->installEventFilter(this);
    m_bridgeWindow->installEventFilter(this);
}

// ---- state ----

bool NotchPlacement::showsMusicAndSound() const
{
    // The editor and the pocket take the panel over, so the special look and size do not apply
    // whatever the modules are.
    if (m_editingLayout || m_showingPocket)
        return false;
    // layout() returns by value, so it is kept in a local for as long as its modules are used.
    const PanelLayout current = m_layouts.layout();
    const auto& modules = current.modules();
    // The order does not matter, but a third module ends the combined view.
    return modules.size() == 2 && std::find(modules.begin(), modules.end(), Module::music) != modules.end()
        && std::find(modules.begin(), modules.end(), Module::audio) != modules.end();
}

// The combined music and sound view is dark whatever appearance the model asks for.
VeskAppearance NotchPlacement::panelAppearance() const
{
    if (showsMusicAndSound())
        return VeskAppearance::dark;
    return m_model ? m_model->appearance() : VeskAppearance::system;
}

VeskFinish NotchPlacement::finish() const
{
    return m_model ? m_model->finish() : VeskFinish::graphite;
}

std::optional<std::uint32_t> NotchPlacement::displayNumber() const
{
    if (!m_anchorScreen)
        return std::nullopt;
    return m_anchorScreen->displayNumber;
}

// Looks a kept screen up again by id, since the stored copy may hold old frames. Gives nothing
// when that screen is gone.
std::optional<platform::screens::Screen> NotchPlacement::current(
    const std::optional<platform::screens::Screen>& screen) const
{
    if (!screen)
        return std::nullopt;
    const auto& screens = m_screens.screens();
    const auto found = std::find_if(screens.begin(), screens.end(), [&](const auto& s) { return s.id == screen->id; });
    return found == screens.end() ? std::nullopt : std::optional(*found);
}

// Records and announces the state only; panelSize takes it up the next time setMode runs.
void NotchPlacement::setShowingPocket(bool showing)
{
    assignObserved(this, m_showingPocket, showing, &NotchPlacement::showingPocketChanged);
}

void NotchPlacement::setEditingLayout(bool editing)
{
    assignObserved(this, m_editingLayout, editing, &NotchPlacement::editingLayoutChanged);
}

// ---- settings ----

void NotchPlacement::setNotchEnabled(bool enabled)
{
    if (enabled == m_showsNotchTab)
        return;
    // Set before placing or closing, since both read it to decide whether the notch counts.
    m_showsNotchTab = enabled;
    m_defaults.setBoolean(showsNotchTabKey, enabled);
    emit showsNotchTabChanged();
    // A pinned panel stays open and is anchored anew, with or without the notch; in other modes
    // closing settles on compact or hidden.
    if (const auto anchor = current(m_anchorScreen); m_mode == Mode::pinned && anchor)
        place(*anchor, std::nullopt, Mode::pinned);
    else
        close();
}

void NotchPlacement::setDisplay(PanelDisplay display)
{
    if (display == m_display)
        return;
    m_display = display;
    m_defaults.setText(displayKey, rawText(display));
    emit displayChanged();
    // A panel already pinned moves to the chosen display. If the choice names no screen, it stays
    // where it is, while a panel that is not pinned closes.
    if (const auto pinned = panelDisplay::pinnedScreen(display, m_screens.screens()); m_mode == Mode::pinned && pinned)
        place(*pinned, std::nullopt, Mode::pinned);
    else if (m_mode != Mode::pinned)
        close();
}

void NotchPlacement::setOpensOnHover(bool opens)
{
    assignObserved(this, m_opensOnHover, opens, &NotchPlacement::opensOnHoverChanged);
    m_defaults.setBoolean(hoverKey, opens);
    if (opens)
        return;
    // Also stops a hover opening that is still waiting; a pinned panel is left open.
    m_pointerTask.cancel();
    if (m_mode == Mode::hovering)
        close();
}

// ---- placement ----

void NotchPlacement::place(const platform::screens::Screen& screen, std::optional<double> x, Mode mode)
{
    m_anchorScreen = screen;
    // With the strip turned off, even a screen that has a notch is laid out as if it had none.
    assignObserved(this, m_notch, m_showsNotchTab ? geometry(screen) : std::nullopt, &NotchPlacement::notchChanged);
    // The notch's centre wins over a given x, so the panel always hangs centred from it when there
    // is one.
    if (m_notch)
        m_anchorX = m_notch->bridge.midX();
    else
        m_anchorX = x ? *x : screen.visibleFrame.midX();
    // Comes last because both window frames are computed from the anchor and notch set above.
    setMode(mode);
}

// Also called with the unchanged mode to lay the windows out again, so it must not return early.
// The timer is cancelled only on a real change; otherwise a change of modules during a hover would
// stop the exit polling.
void NotchPlacement::setMode(Mode mode)
{
    if (mode != m_mode)
        m_pointerTask.cancel();
    // Glances show only in the closed strip; they leave as the mode changes.
    assignObserved(this, m_mode, mode, &NotchPlacement::modeChanged);
    if (m_model)
        m_model->setQuickPanelVisible(expanded(), m_layouts.layout().modules());

    if (m_bridgeWindow) {
        // The strip stays up behind an open panel too, as long as there is a notch.
        if (mode != Mode::hidden && m_notch) {
            updateBridgeFrame();
            m_bridgeWindow->orderFrontRegardless();
        } else {
            m_bridgeWindow->orderOut();
        }
    }
    if (m_window) {
        // No frame, either because the panel is not expanded or because it has no anchor, means
        // the panel is taken off screen.
        const auto frame = expanded() ? panelFrame() : std::nullopt;
        if (frame) {
            m_window->usesExplicitFrame = m_notch.has_value();
            m_window->setFrame(*frame);
            // A hovering panel comes forward without taking the keyboard. A pinned one is only
            // framed here; show raises it and makes it key.
            if (mode == Mode::hovering) {
                m_window->orderFrontRegardless();
                monitorHoverExit();
            }
        } else {
            m_window->orderOut();
        }
    }
    emit laidOut();
}

Size NotchPlacement::panelSize() const
{
    // The order matters: the editor wins over the pocket, and both win over any size taken from
    // the modules.
    if (m_editingLayout)
        return {440, 366};
    if (m_showingPocket)
        return {520, 322};
    if (showsMusicAndSound())
        return MusicAndSound::size;
    const PanelLayout current = m_layouts.layout();
    const auto n = static_cast<double>(current.modules().size());
    if (current.usesCompactStrip()) {
        // The header, 10 points, the tiles and 13 points of padding around them; a notch adds its
        // 3-point margin on each side, else the tiles' bottoms are cut off.
        const double height =
            QuickPanelMetrics::headerHeight + 10 + QuickPanelMetrics::compactHeight + 2 * 13 + (m_notch ? 2 * 3 : 0);
        // Tiles have gaps only between them: three modules take three tile widths, two gaps and 32
        // points.
        return {QuickPanelMetrics::compactWidth * n + QuickPanelMetrics::spacing * (n - 1) + 32, height};
    }
    return current.modules().size() == 2 ? Size{558, 267} : Size{364, 267};
}

std::optional<Rect> NotchPlacement::panelFrame() const
{
    // There is nothing to hang the panel from before the first placement, or after
    // showCompactIfAvailable has cleared the anchor.
    if (!m_anchorScreen || !m_anchorX)
        return std::nullopt;
    const Rect visible = m_anchorScreen->visibleFrame;
    // The desktop's own top panel is already outside the visible frame, so the frame's top less no
    // status bar is never the lower edge.
    const double top = m_notch ? m_notch->bridge.minY() : std::min(m_anchorScreen->frame.maxY(), visible.maxY());
    // y grows upwards, so the area reaches from the visible bottom to the notch's lower edge: with
    // a bottom of 80 and a notch edge at 950 it is 870 high. A top below the visible frame gives a
    // height of zero, not a negative one.
    const Rect area = Rect::make(visible.minX(), visible.minY(), visible.width(), std::max(top - visible.minY(), 0.0));
    // Under a notch the gap is zero, so the panel touches the strip.
    return Measures::panelFrame(panelSize(), *m_anchorX, area, m_notch ? 0 : menuBarGap);
}

void NotchPlacement::updateBridgeFrame()
{
    if (!m_notch)
        return;
    const double extension = m_glances ? m_glances->glanceExtension() : 0;
    // Widens the strip on both sides at once: a 200-point bridge with an extension of 40 becomes
    // 280 wide around the same centre.
    Rect frame = m_notch->bridge.insetBy(-extension, 0);
    // The bottom moves down by as much as the height grows, so the top edge stays at the screen's
    // top.
    if (m_glances && m_glances->glance() && m_glances->glance()->drops())
        frame = Rect::make(frame.minX(), frame.minY() - dropHeight, frame.width(), frame.height() + dropHeight);
    if (m_bridgeWindow)
        m_bridgeWindow->setFrame(frame);
}

void NotchPlacement::showCompactIfAvailable()
{
    const auto& screens = m_screens.screens();
    std::optional<platform::screens::Screen> candidate;
    // A chosen display is used even if it has no notch, in which case the check below hides the
    // strip; only the active setting searches for the first screen with one.
    if (m_display != PanelDisplay::active) {
        candidate = panelDisplay::pinnedScreen(m_display, screens);
    } else if (m_showsNotchTab) {
        const auto found =
            std::find_if(screens.begin(), screens.end(), [](const auto& s) { return geometry(s).has_value(); });
        if (found != screens.end())
            candidate = *found;
    }
    if (m_showsNotchTab && candidate && geometry(*candidate)) {
        place(*candidate, std::nullopt, Mode::compact);
        return;
    }
    // The old anchor is dropped before hiding, so that panelFrame cannot return a frame for a
    // screen no longer in use.
    m_anchorScreen.reset();
    m_anchorX.reset();
    assignObserved(this, m_notch, std::nullopt, &NotchPlacement::notchChanged);
    setMode(Mode::hidden);
}

void NotchPlacement::show(const std::optional<platform::screens::Screen>& near, std::optional<double> x)
{
    const auto& screens = m_screens.screens();
    // The chosen display comes first, then the given screen if it is still connected, then the
    // first one. With no screens at all nothing changes.
    const auto pinned = panelDisplay::pinnedScreen(m_display, screens);
    std::optional<platform::screens::Screen> target = pinned;
    if (!target)
        target = current(near);
    if (!target && !screens.empty())
        target = screens.front();
    if (!target)
        return;
    // setMode would leave the timer running if the panel were already pinned.
    m_pointerTask.cancel();
    // x was given for another screen's coordinates, so a chosen display ignores it and centres the
    // panel.
    place(*target, pinned ? std::nullopt : x, Mode::pinned);
    if (m_window)
        m_window->makeKeyAndOrderFront();
}

void NotchPlacement::close()
{
    m_reentryTask.cancel();
    // Read before the strip is framed again or hidden below, since pointerOn depends on its
    // present frame and visibility.
    m_needsNotchReentry = pointerOn(m_bridgeWindow.get());
    m_pointerTask.cancel();
    setEditingLayout(false);
    setShowingPocket(false);
    // Runs after both states are cleared, so listeners to the new layout no longer see the editor
    // or the pocket.
    showCompactIfAvailable();
    if (m_needsNotchReentry)
        startReentryWait();
}

// Only a panel pinned to a chosen display that is still present stays open, placed with the fresh
// screen data. Otherwise the anchor may be gone, so the panel closes.
void NotchPlacement::displayConfigurationChanged()
{
    if (const auto pinned = panelDisplay::pinnedScreen(m_display, m_screens.screens());
        m_mode == Mode::pinned && pinned)
        place(*pinned, std::nullopt, Mode::pinned);
    else
        close();
}

// ---- pointer ----

bool NotchPlacement::pointerOn(const QuickPanelWindow* window, double margin) const
{
    // A missing or hidden window counts as not under the pointer. A positive margin grows the
    // frame on every side.
    return window && window->isVisible() && window->frame().insetBy(-margin, -margin).contains(m_pointer.location());
}

void NotchPlacement::notchPointerChanged(bool inside)
{
    if (inside) {
        // An active timer means the delay is already running, and entering again must not restart
        // it. A pressed button suggests a drag passing over the strip, which should not open the
        // panel.
        if (m_mode != Mode::compact || !m_opensOnHover || m_needsNotchReentry || m_pointerTask.active()
            || m_pointer.buttonsPressed())
            return;
        startHoverOpen();
        return;
    }
    // A leave can be reported while the pointer is still within the frame; it then neither ends
    // the wait for re-entry nor cancels the opening.
    if (m_bridgeWindow && m_bridgeWindow->frame().contains(m_pointer.location()))
        return;
    m_needsNotchReentry = false;
    // Limited to compact because in hovering the same timer is the exit polling, which has to go
    // on.
    if (m_mode == Mode::compact)
        m_pointerTask.cancel();
}

void NotchPlacement::startHoverOpen()
{
    QPointer self(this);
    m_pointerTask = m_clock.after(hoverOpenDelay, [self] {
        if (!self)
            return;
        self->m_pointerTask = {};
        // Everything is checked again after the delay, as the mode, the pointer or the buttons may
        // have changed meanwhile.
        if (self->m_mode == Mode::compact && self->m_bridgeWindow
            && self->m_bridgeWindow->frame().contains(self->m_pointer.location()) && !self->m_pointer.buttonsPressed())
            self->setMode(Mode::hovering);
    });
}

void NotchPlacement::monitorHoverExit()
{
    // setMode comes here on every layout while hovering; a poll already running keeps its count of
    // time outside.
    if (m_pointerTask.active())
        return;
    m_outsideSince.reset();
    followPointer();
}

// Arms a single check; checkHoverExit arms the next one for as long as it needs to keep watching.
void NotchPlacement::followPointer()
{
    QPointer self(this);
    m_pointerTask = m_clock.after(exitPollInterval, [self] {
        if (self)
            self->checkHoverExit();
    });
}

void NotchPlacement::checkHoverExit()
{
    m_pointerTask = {};
    if (m_mode != Mode::hovering)
        return;
    // The margin around both windows bridges small slips of the pointer, such as crossing from the
    // strip to the panel.
    const bool inside = pointerOn(m_bridgeWindow.get(), exitMargin) || pointerOn(m_window.get(), exitMargin);
    const double now = m_clock.continuous();
    // A menu or pop-up opened from the panel takes the pointer while it shows; the panel stays.
    const bool held = m_recordDragging || m_pointer.buttonsPressed() || QApplication::activePopupWidget();
    if (inside || held) {
        // Holding counts like being inside, so the full delay starts over once the button or
        // pop-up is released.
        m_outsideSince.reset();
        // On a window the pointer entered, its leave event says when to look again: an idle
        // panel does not wake for the pointer.
        if (!held && (restsOn(m_window.get()) || restsOn(m_bridgeWindow.get())))
            return;
    } else if (m_outsideSince && now - *m_outsideSince >= exitDelay) {
        // First seen outside at 10.0, the panel closes at the first poll at or after 10.0 plus
        // exitDelay, provided no poll in between found the pointer back.
        close();
        return;
    } else if (!m_outsideSince) {
        m_outsideSince = now;
    }
    followPointer();
}

// underMouse is required besides the position, because only a window the pointer has entered will
// get the leave event that resumes polling. The margin is left out for the same reason.
bool NotchPlacement::restsOn(const QuickPanelWindow* window) const
{
    return window && window->underMouse() && pointerOn(window);
}

bool NotchPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving either window, the pointer is followed again until it comes back or the panel closes.
    if (event->type() == QEvent::Leave && m_mode == Mode::hovering && !m_pointerTask.active()) {
        // Time outside is counted from this leave. The check runs at once, and since the pointer
        // no longer rests on the window left, it normally resumes polling.
        m_outsideSince.reset();
        checkHoverExit();
    }
    // The event is only observed here; the windows still receive it.
    return QObject::eventFilter(watched, event);
}

// Polls until the pointer is off the strip, because framing or hiding the strip may change what is
// under the pointer without a leave being reported.
void NotchPlacement::startReentryWait()
{
    QPointer self(this);
    // The function holds only a weak pointer to itself, as a strong one would form a cycle and
    // never be freed. The pending timer's callback owns it, so it goes away when no further poll
    // is armed.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [self, weakPoll = std::weak_ptr(poll)] {
        if (!self || !self->m_needsNotchReentry)
            return;
        // A strip that is gone or no longer under the pointer ends the wait, and the next entry
        // may open the panel again.
        if (!self->m_bridgeWindow || !self->m_bridgeWindow->frame().contains(self->m_pointer.location())) {
            self->m_needsNotchReentry = false;
            return;
        }
        if (const auto next = weakPoll.lock())
            self->m_reentryTask = self->m_clock.after(reentryPollInterval, [next] { (*next)(); });
    };
    m_reentryTask = m_clock.after(reentryPollInterval, [poll] { (*poll)(); });
}

} // namespace vesk
