#include "app/notch/QuickPanelController.h"

#include "app/notch/MusicAndSound.h"

#include "app/bar/DesktopBarController.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchBridge.h"
#include "app/notch/QuickPanelHostingView.h"
#include "app/notch/QuickPanelMetrics.h"
#include "app/notch/QuickPanelSurface.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/music/MusicSource.h"
#include "app/panel/PanelServices.h"
#include "app/pet/DeskCompanion.h"
#include "app/services/AssistantPanel.h"
#include "app/settings/DeskShortcuts.h"
#include "app/tools/CameraMirror.h"
#include "app/shell/VeskModel.h"
#include "app/tools/DeskPocket.h"
#include "app/tools/TimerAlert.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/Screens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/Windows.h"
#include "shared/Measures.h"
#include "shared/Observed.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <algorithm>

namespace vesk {

namespace {

std::optional<NotchGeometry> geometry(const platform::screens::Screen& screen)
{
    return NotchGeometry::make(
        screen.frame, screen.safeAreaTop, screen.auxiliaryTopLeftArea, screen.auxiliaryTopRightArea);
}

} // namespace

QuickPanelController::QuickPanelController(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_defaults(platform.defaults),
      m_screens(platform.screens),
      m_windows(platform.windows),
      m_pointer(platform.pointer),
      m_wake(platform.wake),
      m_statusImage(std::move(platform.statusImage)),
      m_workspace(platform.workspace),
      m_pocket(std::make_unique<DeskPocket>()),
      m_pet(std::make_unique<DeskCompanion>()),
      m_deskScenes(std::make_unique<DeskSceneLibrary>()),
      m_desktopBar(std::make_unique<DesktopBarController>())
{
    if (platform.appearance) {
        connect(platform.appearance, &platform::appearance::DesktopAppearance::colorSchemeChanged, this, [this] {
            if (m_statusItem && m_statusImage)
                m_statusItem->setIcon(m_statusImage());
        });
    }
    m_showsNotchTab = m_defaults.boolean(showsNotchTabKey).value_or(true);
    m_showsGlances = m_defaults.boolean(glancesKey).value_or(true);
    m_opensOnHover = m_defaults.boolean(hoverKey).value_or(true);
    if (const auto stored = m_defaults.text(displayKey))
        m_display = fromRawText<PanelDisplay>(*stored).value_or(PanelDisplay::active);
    loadLayouts();
    m_desktopAppearance = platform.appearance;
    loadBackdrop();
}

VeskModel* QuickPanelController::model() const
{
    return m_model;
}

QuickPanelController::~QuickPanelController()
{
    m_glanceEnd.cancel();
    m_glanceReturn.cancel();
    m_pointerTask.cancel();
    m_reentryTask.cancel();
    m_smartReviewTask.cancel();
}

void QuickPanelController::install(VeskModel& model, std::function<void(Module)> openDashboard)
{
    m_openDashboard = std::move(openDashboard);
    if (m_window)
        return;
    m_model = &model;
    QPointer self(this);

    auto userEdit = [self] {
        if (self)
            self->takeManualControl();
    };
    m_pet->onUserEdit = userEdit;
    m_desktopBar->onUserEdit = userEdit;

    m_pocket->draggingChanged = [self](bool dragging) {
        if (self)
            self->m_recordDragging = dragging;
    };
    m_pocket->pickerFinished = [self] {
        if (self)
            self->showPocket();
    };

    connect(&model, &VeskModel::audioChanged, this, &QuickPanelController::audioChanged);

    m_smartLayouts->migrateAudioRules(!m_outputLayouts.isEmpty());
    m_smartLayouts->onChange = [self] {
        if (self)
            self->scheduleSmartLayoutReview();
    };

    m_pet->refreshPlayback = [self] {
        if (self && self->m_model)
            self->m_model->services().refreshConnectedMusic();
    };
    m_pet->updateFocus(model.focusSession());
    m_pet->updateFocusPhase(model.focusCycle().progress());
    connect(&model, &VeskModel::sessionChanged, this, [this](const std::optional<FocusSession>& session) {
        m_pet->updateFocus(session);
        m_pet->updateFocusPhase(m_model ? m_model->focusCycle().progress() : std::nullopt);
        scheduleSmartLayoutReview();
        updateBridgeFrame();
    });
    // A plain timer's pause changes no session, so the strip follows the progress itself.
    connect(&model.focusCycle(), &FocusCycleController::progressChanged, this, [this] {
        updateBridgeFrame();
        emit liveTimerChanged();
    });
    model.focusCycle().onSegmentEnd = [self](const FocusProgress& ended) {
        TimerAlert::ring();
        if (!self)
            return;
        const auto [symbol, title] = TimerAlert::notice(ended);
        self->presentGlance(Glance::makeActivity(NotchActivity{symbol, title, QStringLiteral("Timer"),
                                NotchActivity::Gauge::none(), NotchActivity::Tone::signal}),
            segmentEndDuration);
    };
    if (m_pet->enabled() && m_pet->refreshPlayback)
        m_pet->refreshPlayback();
    // The pet is told which player plays, now and after every music update.
    const auto playingSource = [](const PanelServices& services, bool playing) {
        return playing ? std::optional(Music::bundleIdentifier(services.musicSource())) : std::nullopt;
    };
    m_pet->setPlayingSource(playingSource(model.services(), model.services().musicPlaying() == true));
    PanelServices& services = model.services();
    connect(&services, &PanelServices::musicUpdated, this,
        [this, &services, playingSource](bool playing) { m_pet->setPlayingSource(playingSource(services, playing)); });
    connect(&services, &PanelServices::trackChanged, this, &QuickPanelController::trackChanged);
    // The player's change notices are read while the pet or the strip's glances show music.
    const auto wantNotices = [this, &services] {
        services.setPlayerNoticesWanted(m_pet->enabled() || (m_mode == Mode::compact && showsGlances()));
    };
    connect(this, &QuickPanelController::modeChanged, &services, wantNotices);
    connect(this, &QuickPanelController::showsGlancesChanged, &services, wantNotices);
    connect(m_pet.get(), &DeskCompanion::enabledChanged, &services, wantNotices);
    wantNotices();

    makeWindows();

    m_statusItem = new QSystemTrayIcon(this);
    m_statusItem->setObjectName(QStringLiteral("tallowmere-menu-bar"));
    if (m_statusImage)
        m_statusItem->setIcon(m_statusImage());
    m_statusItem->setToolTip(QStringLiteral("Tallowmere Layouts"));
    makeStatusMenu();
    // Where no tray exists the item stays hidden and the program runs on; Qt docks it once a tray appears.
    m_statusItem->show();

    connect(&m_screens, &platform::screens::Screens::screenParametersChanged, this,
        &QuickPanelController::displayConfigurationChanged);
    connect(&model, &VeskModel::finishChanged, this, [this] {
        syncCompanion();
        // An open panel and the strip take the new finish at once, not at their next opening.
        applyPanelAppearance();
        if (m_bridgeWindow)
            ViewEnvironment::install(*m_bridgeWindow, m_desktopAppearance).setFinish(finish());
    });
    connect(&m_wake, &platform::wake::Wake::didWake, this, &QuickPanelController::reconcileFocus);

    showCompactIfAvailable();
    scheduleSmartLayoutReview();
}

void QuickPanelController::makeWindows()
{
    using platform::windows::Level;
    QPointer self(this);
    const auto dropInto = [self](const std::vector<QUrl>& urls) {
        if (!self)
            return;
        for (const QUrl& url : urls)
            self->m_pocket->add(url);
    };
    const auto dragEntered = [self] {
        if (self)
            self->showPocketForDrop();
    };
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
    auto* panelView = new QuickPanelHostingView(new QuickPanelSurface(*this, *m_model, m_clock));
    panelView->dragEntered = dragEntered;
    panelView->dropURLs = dropInto;
    m_window->setContentView(panelView);
    traits(*m_window, Level::floating);
    // Without a compositor the surface's clear corners would show black.
    m_windows.setOutline(*m_window, [](const QSizeF& size) {
        return Shapes::continuousRoundedRect(QRectF(QPointF(), size), QuickPanelSurface::outerRadius);
    });
    ViewEnvironment::install(*m_window, m_desktopAppearance).setFinish(finish());
    applyPanelAppearance();

    m_bridgeWindow = std::make_unique<QuickPanelWindow>(m_screens, windowTitle);
    m_bridgeWindow->setAllowsKey(false);
    m_bridgeWindow->usesExplicitFrame = true;
    auto* stripView = new QuickPanelHostingView(new NotchBridge(*this));
    stripView->setPointerChanged([self](bool inside) {
        if (self)
            self->notchPointerChanged(inside);
    });
    stripView->dragEntered = dragEntered;
    stripView->dropURLs = dropInto;
    m_bridgeWindow->setContentView(stripView);
    ViewEnvironment::install(*m_bridgeWindow, m_desktopAppearance).setFinish(finish());
    traits(*m_bridgeWindow, Level::status);
}

void QuickPanelController::audioChanged(const AudioState& previous, const AudioState& next)
{
    const auto before = previous.device();
    const auto after = next.device();
    const bool sameDevice = (!before && !after) || (before && after && before->uid == after->uid);
    if (sameDevice) {
        if (!next.current)
            return;
        if (previous.volume != next.volume || previous.muted != next.muted)
            presentGlance(Glance::sound(next.volume ? std::optional(Measures::percent(*next.volume)) : std::nullopt,
                              next.muted.value_or(false)),
                soundDuration);
        return;
    }
    if (before && after) {
        presentGlance(Glance::makeActivity(NotchActivity{QStringLiteral("hifispeaker.fill"), after->name,
                          QStringLiteral("Sound output"), NotchActivity::Gauge::none(), NotchActivity::Tone::plain}),
            soundDuration);
    }
    scheduleSmartLayoutReview();
}

// ---- state ----

bool QuickPanelController::showsMusicAndSound() const
{
    if (m_editingLayout || m_showingPocket)
        return false;
    const PanelLayout current = layout();
    const auto& modules = current.modules();
    return modules.size() == 2 && std::find(modules.begin(), modules.end(), Module::music) != modules.end()
        && std::find(modules.begin(), modules.end(), Module::audio) != modules.end();
}

VeskAppearance QuickPanelController::panelAppearance() const
{
    if (showsMusicAndSound())
        return VeskAppearance::dark;
    return m_model ? m_model->appearance() : VeskAppearance::system;
}

VeskFinish QuickPanelController::finish() const
{
    return m_model ? m_model->finish() : VeskFinish::graphite;
}

std::optional<std::uint32_t> QuickPanelController::displayNumber() const
{
    if (!m_anchorScreen)
        return std::nullopt;
    return m_anchorScreen->displayNumber;
}

std::optional<platform::screens::Screen> QuickPanelController::current(
    const std::optional<platform::screens::Screen>& screen) const
{
    if (!screen)
        return std::nullopt;
    const auto& screens = m_screens.screens();
    const auto found = std::find_if(screens.begin(), screens.end(), [&](const auto& s) { return s.id == screen->id; });
    return found == screens.end() ? std::nullopt : std::optional(*found);
}

void QuickPanelController::setShowingPocket(bool showing)
{
    assignObserved(this, m_showingPocket, showing, &QuickPanelController::showingPocketChanged);
}

void QuickPanelController::setEditingLayout(bool editing)
{
    assignObserved(this, m_editingLayout, editing, &QuickPanelController::editingLayoutChanged);
}

// ---- settings ----

void QuickPanelController::setNotchEnabled(bool enabled)
{
    if (enabled == m_showsNotchTab)
        return;
    m_showsNotchTab = enabled;
    m_defaults.setBoolean(showsNotchTabKey, enabled);
    emit showsNotchTabChanged();
    if (const auto anchor = current(m_anchorScreen); m_mode == Mode::pinned && anchor)
        place(*anchor, std::nullopt, Mode::pinned);
    else
        close();
}

void QuickPanelController::setDisplay(PanelDisplay display)
{
    if (display == m_display)
        return;
    m_display = display;
    m_defaults.setText(displayKey, rawText(display));
    emit displayChanged();
    if (const auto pinned = panelDisplay::pinnedScreen(display, m_screens.screens()); m_mode == Mode::pinned && pinned)
        place(*pinned, std::nullopt, Mode::pinned);
    else if (m_mode != Mode::pinned)
        close();
}

void QuickPanelController::setOpensOnHover(bool opens)
{
    assignObserved(this, m_opensOnHover, opens, &QuickPanelController::opensOnHoverChanged);
    m_defaults.setBoolean(hoverKey, opens);
    if (opens)
        return;
    m_pointerTask.cancel();
    if (m_mode == Mode::hovering)
        close();
}

// ---- placement ----

void QuickPanelController::place(const platform::screens::Screen& screen, std::optional<double> x, Mode mode)
{
    m_anchorScreen = screen;
    assignObserved(
        this, m_notch, m_showsNotchTab ? geometry(screen) : std::nullopt, &QuickPanelController::notchChanged);
    if (m_notch)
        m_anchorX = m_notch->bridge.midX();
    else
        m_anchorX = x ? *x : screen.visibleFrame.midX();
    setMode(mode);
}

void QuickPanelController::setMode(Mode mode)
{
    if (mode != m_mode)
        m_pointerTask.cancel();
    if (mode != Mode::compact)
        clearGlance();
    assignObserved(this, m_mode, mode, &QuickPanelController::modeChanged);
    if (m_model)
        m_model->setQuickPanelVisible(expanded(), layout().modules());

    if (m_bridgeWindow) {
        if (mode != Mode::hidden && m_notch) {
            updateBridgeFrame();
            m_bridgeWindow->orderFrontRegardless();
        } else {
            m_bridgeWindow->orderOut();
        }
    }
    if (m_window) {
        applyPanelAppearance();
        const auto frame = expanded() ? panelFrame() : std::nullopt;
        if (frame) {
            m_window->usesExplicitFrame = m_notch.has_value();
            m_window->setFrame(*frame);
            if (mode == Mode::hovering) {
                m_window->orderFrontRegardless();
                monitorHoverExit();
            }
        } else {
            m_window->orderOut();
        }
    }
    syncCompanion();
}

Size QuickPanelController::panelSize() const
{
    if (m_editingLayout)
        return {440, 366};
    if (m_showingPocket)
        return {520, 322};
    if (showsMusicAndSound())
        return MusicAndSound::size;
    const PanelLayout current = layout();
    const auto n = static_cast<double>(current.modules().size());
    if (current.usesCompactStrip()) {
        // The header, 10 points, the tiles and 13 points of padding around them; a notch adds its
        // 3-point margin on each side, else the tiles' bottoms are cut off.
        const double height =
            QuickPanelMetrics::headerHeight + 10 + QuickPanelMetrics::compactHeight + 2 * 13 + (m_notch ? 2 * 3 : 0);
        return {QuickPanelMetrics::compactWidth * n + QuickPanelMetrics::spacing * (n - 1) + 32, height};
    }
    return current.modules().size() == 2 ? Size{558, 267} : Size{364, 267};
}

std::optional<Rect> QuickPanelController::panelFrame() const
{
    if (!m_anchorScreen || !m_anchorX)
        return std::nullopt;
    const Rect visible = m_anchorScreen->visibleFrame;
    // The desktop's own top panel is already outside the visible frame, so the frame's top less no
    // status bar is never the lower edge.
    const double top = m_notch ? m_notch->bridge.minY() : std::min(m_anchorScreen->frame.maxY(), visible.maxY());
    const Rect area = Rect::make(visible.minX(), visible.minY(), visible.width(), std::max(top - visible.minY(), 0.0));
    return Measures::panelFrame(panelSize(), *m_anchorX, area, m_notch ? 0 : menuBarGap);
}

void QuickPanelController::updateBridgeFrame()
{
    if (!m_notch)
        return;
    const double extension = glanceExtension();
    Rect frame = m_notch->bridge.insetBy(-extension, 0);
    if (m_glance && m_glance->drops())
        frame = Rect::make(frame.minX(), frame.minY() - dropHeight, frame.width(), frame.height() + dropHeight);
    if (m_bridgeWindow)
        m_bridgeWindow->setFrame(frame);
}

void QuickPanelController::showCompactIfAvailable()
{
    const auto& screens = m_screens.screens();
    std::optional<platform::screens::Screen> candidate;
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
    m_anchorScreen.reset();
    m_anchorX.reset();
    assignObserved(this, m_notch, std::nullopt, &QuickPanelController::notchChanged);
    setMode(Mode::hidden);
}

void QuickPanelController::show(const std::optional<platform::screens::Screen>& near, std::optional<double> x)
{
    const auto& screens = m_screens.screens();
    const auto pinned = panelDisplay::pinnedScreen(m_display, screens);
    std::optional<platform::screens::Screen> target = pinned;
    if (!target)
        target = current(near);
    if (!target && !screens.empty())
        target = screens.front();
    if (!target)
        return;
    m_pointerTask.cancel();
    place(*target, pinned ? std::nullopt : x, Mode::pinned);
    if (m_window)
        m_window->makeKeyAndOrderFront();
}

void QuickPanelController::close()
{
    m_reentryTask.cancel();
    m_needsNotchReentry = pointerOn(m_bridgeWindow.get());
    m_pointerTask.cancel();
    setEditingLayout(false);
    setShowingPocket(false);
    showCompactIfAvailable();
    if (m_needsNotchReentry)
        startReentryWait();
}

// ---- pointer ----

bool QuickPanelController::pointerOn(const QuickPanelWindow* window, double margin) const
{
    return window && window->isVisible() && window->frame().insetBy(-margin, -margin).contains(m_pointer.location());
}

void QuickPanelController::notchPointerChanged(bool inside)
{
    if (inside) {
        if (m_mode != Mode::compact || !m_opensOnHover || m_needsNotchReentry || m_pointerTask.active()
            || m_pointer.buttonsPressed())
            return;
        startHoverOpen();
        return;
    }
    if (m_bridgeWindow && m_bridgeWindow->frame().contains(m_pointer.location()))
        return;
    m_needsNotchReentry = false;
    if (m_mode == Mode::compact)
        m_pointerTask.cancel();
}

void QuickPanelController::startHoverOpen()
{
    QPointer self(this);
    m_pointerTask = m_clock.after(hoverOpenDelay, [self] {
        if (!self)
            return;
        self->m_pointerTask = {};
        if (self->m_mode == Mode::compact && self->m_bridgeWindow
            && self->m_bridgeWindow->frame().contains(self->m_pointer.location()) && !self->m_pointer.buttonsPressed())
            self->setMode(Mode::hovering);
    });
}

void QuickPanelController::monitorHoverExit()
{
    if (m_pointerTask.active())
        return;
    m_outsideSince.reset();
    QPointer self(this);
    // One poll; it schedules the next one into the same task field until it stops.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [self, weakPoll = std::weak_ptr(poll)] {
        if (!self || self->m_mode != Mode::hovering)
            return;
        const bool inside = self->pointerOn(self->m_bridgeWindow.get(), exitMargin)
            || self->pointerOn(self->m_window.get(), exitMargin);
        const double now = self->m_clock.continuous();
        if (inside || self->m_recordDragging || self->m_pointer.buttonsPressed()) {
            self->m_outsideSince.reset();
        } else if (self->m_outsideSince && now - *self->m_outsideSince >= exitDelay) {
            self->m_pointerTask = {};
            self->close();
            return;
        } else if (!self->m_outsideSince) {
            self->m_outsideSince = now;
        }
        if (const auto next = weakPoll.lock())
            self->m_pointerTask = self->m_clock.after(exitPollInterval, [next] { (*next)(); });
    };
    m_pointerTask = m_clock.after(exitPollInterval, [poll] { (*poll)(); });
}

void QuickPanelController::startReentryWait()
{
    QPointer self(this);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [self, weakPoll = std::weak_ptr(poll)] {
        if (!self || !self->m_needsNotchReentry)
            return;
        if (!self->m_bridgeWindow || !self->m_bridgeWindow->frame().contains(self->m_pointer.location())) {
            self->m_needsNotchReentry = false;
            return;
        }
        if (const auto next = weakPoll.lock())
            self->m_reentryTask = self->m_clock.after(reentryPollInterval, [next] { (*next)(); });
    };
    m_reentryTask = m_clock.after(reentryPollInterval, [poll] { (*poll)(); });
}

// ---- notifications ----

void QuickPanelController::displayConfigurationChanged()
{
    scheduleSmartLayoutReview();
    if (const auto pinned = panelDisplay::pinnedScreen(m_display, m_screens.screens());
        m_mode == Mode::pinned && pinned)
        place(*pinned, std::nullopt, Mode::pinned);
    else
        close();
}

void QuickPanelController::reconcileFocus()
{
    if (m_model)
        m_model->focusCycle().reconcile();
    scheduleSmartLayoutReview();
}

void QuickPanelController::syncCompanion()
{
    auto screen = m_anchorScreen;
    if (!screen)
        screen = panelDisplay::pinnedScreen(m_display, m_screens.screens());
    if (!screen)
        screen = m_screens.mainScreen();
    std::optional<Rect> frame;
    if (expanded())
        frame = m_window ? std::optional(m_window->frame()) : std::nullopt;
    else if (m_notch)
        frame = m_notch->bridge;
    m_pet->updateAnchor(screen, frame, m_showsNotchTab, finish());
}

} // namespace vesk
