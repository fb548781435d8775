/*
 * Owns the parts of the notch panel and joins them. The constructor makes the parts in order of
 * dependence and connects them; install then brings in the model, makes the two windows and starts
 * following the model's signals. Most other methods forward to the part that holds the state:
 * m_placement for mode, screen and windows, m_glances for notices, m_smart for automatic layouts.
 * Two paths cross the parts: syncCompanion tells the pet where the notch is, and a layout review
 * is requested when the session, the audio output or the displays change, or after waking.
 */
#include "app/notch/QuickPanelController.h"

#include "app/bar/DesktopBarController.h"
#include "app/dashboard/DeskSetupProgress.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/focus/FocusCycleController.h"
#include "shared/MusicSource.h"
#include "app/music/RecordHandle.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchBridge.h"
#include "app/notch/NotchCommands.h"
#include "app/tools/camera/CameraMirror.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchSmartLayouts.h"
#include "app/notch/QuickPanelHostingView.h"
#include "app/notch/QuickPanelSurface.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/panel/PanelServices.h"
#include "app/pet/DeskCompanion.h"
#include "app/pet/PetFullScreen.h"
#include "app/settings/SettingsNavigation.h"
#include "app/shell/VeskModel.h"
#include "app/tools/sending/AirDropSender.h"
#include "app/tools/pocket/DeskPocket.h"
#include "app/tools/timer/TimerAlert.h"
#include "platform/bundle/InstallTree.h"
#include "platform/players/Players.h"
#include "platform/screens/Screens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/DesktopWatch.h"
#include "platform/windows/SimulatedClientWindows.h"
#include "platform/workspace/SimulatedRunningApplications.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/design/ViewEnvironment.h"

namespace vesk {

// A missing desktop watch, workspace or list of running applications is replaced by a simulated
// one owned here, so the parts that take a reference get a valid object. m_quietWatch refers to
// m_quietWindows, and m_desktopWatch may refer to m_quietWatch. Members are initialised in the
// order the class declares them, so that order has to put each of these before its user. The pet's
// full-screen test reads the screens and the watch only when it is called.
QuickPanelController::QuickPanelController(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_executor(platform.executor),
      m_screens(platform.screens),
      m_windows(platform.windows),
      m_wake(platform.wake),
      m_quietWindows(platform.desktopWatch ? nullptr : std::make_unique<platform::windows::SimulatedClientWindows>()),
      m_quietWatch(platform.desktopWatch ? nullptr
                                         : std::make_unique<platform::windows::SimulatedDesktopWatch>(*m_quietWindows)),
      m_desktopWatch(platform.desktopWatch ? *platform.desktopWatch : *m_quietWatch),
      m_quietWorkspace(platform.workspace ? nullptr : std::make_unique<platform::workspace::SimulatedWorkspace>()),
      m_quietRunning(platform.runningApplications
              ? nullptr
              : std::make_unique<platform::workspace::SimulatedRunningApplications>()),
      m_desktopAppearance(platform.appearance),
      m_airDrop(platform.airDrop),
      m_setupProgress(std::make_unique<DeskSetupProgress>(platform.defaults)),
      m_pocket(std::make_unique<DeskPocket>(platform.defaults, platform.executor)),
      m_pet(std::make_unique<DeskCompanion>(DeskCompanion::Platform{platform.clock, platform.defaults, platform.screens,
          platform.windows, platform.pointer, platform.wake, platform.appearance, platform.workspace,
          platform.musicStore, [this] { return PetFullScreen::current(m_screens, m_desktopWatch.windows()); },
          platform::bundle::InstallTree::liveMusicHelper()})),
      m_deskScenes(std::make_unique<DeskSceneLibrary>(DeskSceneLibrary::Platform{platform.defaults, platform.screens})),
      m_desktopBar(std::make_unique<DesktopBarController>(
          DesktopBarController::Platform{platform.clock, platform.defaults, platform.screens, platform.windows,
              platform.wake, m_desktopWatch, platform.workspace ? *platform.workspace : *m_quietWorkspace,
              platform.runningApplications ? *platform.runningApplications : *m_quietRunning})),
      m_navigation(std::make_unique<SettingsNavigation>())
{
    // These parts take references to ones made before them: the layouts need the scenes, the
    // placement needs the layouts, the glances and backdrops need the placement. Moving one up
    // would dereference an empty pointer.
    m_layouts = std::make_unique<NotchLayouts>(
        NotchLayouts::Platform{platform.clock, platform.defaults, platform.workspace}, *m_deskScenes);
    m_smart = std::make_unique<NotchSmartLayouts>(
        NotchSmartLayouts::Platform{platform.clock, platform.defaults, platform.screens, platform.power}, *this,
        *m_layouts, *m_deskScenes);
    m_placement =
        std::make_unique<NotchPlacement>(NotchPlacement::Platform{platform.clock, platform.defaults, platform.screens,
                                             platform.windows, platform.pointer, platform.appearance},
            *m_layouts);
    m_glances = std::make_unique<NotchGlances>(platform.clock, platform.defaults, *m_placement);
    // The placement and the glances need each other, so the placement is built without them and
    // receives them now.
    m_placement->setGlances(*m_glances);
    m_backdrops = std::make_unique<NotchBackdrops>(
        NotchBackdrops::Platform{platform.defaults, platform.windows, platform.executor, platform.appearance},
        *m_placement);
    // The status image is moved out of platform here, so nothing after this may read it.
    m_commands =
        std::make_unique<NotchCommands>(NotchCommands::Platform{platform.clock, platform.executor, platform.screens,
                                            platform.windows, std::move(platform.statusImage), platform.workspace,
                                            platform.appearance, platform.camera, platform.statusItem},
            *m_placement, *m_layouts);

    // The sender is optional; without it there are no notices to pass on.
    if (m_airDrop)
        connect(m_airDrop, &AirDropSender::noticed, this, &QuickPanelController::showNotice);
    // The closed strip tells why the mirror did not open; the open panel's header tells it too.
    connect(&m_commands->cameraMirror(), &CameraMirror::couldNotOpen, this,
        [this](const QString& message) { showNotice(QStringLiteral("web.camera"), message); });
    // The tab and settings states live in the parts. Their signals are repeated as signals of this
    // object, so listeners need to know only the controller.
    connect(
        m_placement.get(), &NotchPlacement::showsNotchTabChanged, this, &QuickPanelController::showsNotchTabChanged);
    connect(
        m_navigation.get(), &SettingsNavigation::settingsTabChanged, this, &QuickPanelController::settingsTabChanged);
    connect(m_navigation.get(), &SettingsNavigation::shortcutSettingsSceneChanged, this,
        &QuickPanelController::shortcutSettingsSceneChanged);
    // After every mode the panel takes its appearance and the pet learns where the notch is.
    connect(m_placement.get(), &NotchPlacement::laidOut, this, [this] {
        m_backdrops->applyPanelAppearance();
        syncCompanion();
    });
    wireCompanion(platform.players);
}

QuickPanelController::~QuickPanelController()
{
    // The parts' signals must not reach automatic layouts while the rest is torn down.
    m_smart.reset();
}

// The pet hears the workspace's notifications from the same watch and wake as the Desktop Bar.
void QuickPanelController::wireCompanion(platform::players::Players* players)
{
    using Notice = DeskCompanion::Notice;
    DeskCompanion* pet = m_pet.get();
    // Makes a handler that passes on one fixed notice, so the signals below need no slot each. The
    // pet is the context of these connections, so the captured pointer is not used after the pet
    // is destroyed.
    const auto tell = [pet](Notice notice) { return [pet, notice] { pet->notice(notice); }; };
    connect(&m_wake, &platform::wake::Wake::screensDidSleep, pet, tell(Notice::screensDidSleep));
    connect(&m_wake, &platform::wake::Wake::screensDidWake, pet, tell(Notice::screensDidWake));
    connect(&m_wake, &platform::wake::Wake::sessionDidResignActive, pet, tell(Notice::sessionDidResignActive));
    connect(&m_wake, &platform::wake::Wake::sessionDidBecomeActive, pet, tell(Notice::sessionDidBecomeActive));
    connect(&m_desktopWatch, &platform::windows::DesktopWatch::applicationActivated, pet,
        tell(Notice::applicationActivated));
    connect(&m_desktopWatch, &platform::windows::DesktopWatch::desktopChanged, pet, tell(Notice::desktopChanged));
    connect(&m_desktopWatch, &platform::windows::DesktopWatch::presentationChanged, pet,
        &DeskCompanion::presentationChanged);
    // The connections above do not depend on the players; without them the pet only misses that a
    // player has ended.
    if (!players)
        return;
    // A source has ended once no player of its own is left on the bus.
    connect(players, &platform::players::Players::playerEnded, pet, [pet, players](const QString& entry) {
        // The signal names only the entry, so each source is asked whether the entry is one of its
        // own. If two players of one source run and one ends, ownerPid still finds the other and
        // the pet is told nothing.
        for (const MusicSource source : Music::allSources) {
            const auto match = Music::player(source);
            if (players->desktopEntries(match).contains(entry) && !players->ownerPid(match))
                pet->playerTerminated(Music::bundleIdentifier(source));
        }
    });
}

bool QuickPanelController::installed() const
{
    // The status item is the test, not the windows, which install checks for itself.
    return m_commands->statusItem() != nullptr;
}

VeskModel* QuickPanelController::model() const
{
    return m_model;
}

DesktopMusicController* QuickPanelController::desktopMusic() const
{
    return m_desktopMusic;
}

// Until this is set, releaseRecord returns false and placeRecordOnDisplay does nothing.
void QuickPanelController::setDesktopMusic(DesktopMusicController* desktopMusic)
{
    m_desktopMusic = desktopMusic;
}

// A repeated call replaces the dashboard callback and then stops at the existing window, so the
// connections below are made once and the first model stays in use.
void QuickPanelController::install(VeskModel& model, std::function<void(Module)> openDashboard)
{
    m_openDashboard = std::move(openDashboard);
    if (m_placement->window())
        return;
    m_model = &model;
    // The layouts and glances receive the model before makeWindows, because the views in the
    // windows are built on these parts.
    m_layouts->install(model);
    m_glances->install(model);
    // Guards the callbacks that are stored as plain functions; unlike a connection with a context
    // object, these are not dropped when the controller goes.
    QPointer self(this);

    // A desk being applied automatically moves the bar and the pet too; that is not the user's hand.
    auto userEdit = [self] {
        if (self && !self->m_smart->applyingAutomaticDesk())
            self->m_smart->takeManualControl();
    };
    connect(m_pet.get(), &DeskCompanion::userEdited, this, userEdit);
    connect(m_desktopBar.get(), &DesktopBarController::userEdited, this, userEdit);

    // A drag out of the Pocket sets the same flag in the placement as a drag of the record.
    connect(m_pocket.get(), &DeskPocket::draggingChanged, m_placement.get(), &NotchPlacement::setRecordDragging);
    connect(m_pocket.get(), &DeskPocket::pickerFinished, m_commands.get(), &NotchCommands::showPocket);

    connect(&model, &VeskModel::audioChanged, this, &QuickPanelController::audioChanged);

    m_smart->install(model);

    // The pet asks for fresh playback through this function and so does not have to know the
    // model.
    m_pet->refreshPlayback = [self] {
        if (self && self->m_model)
            self->m_model->services().refreshConnectedMusic();
    };
    // The signals tell only of later changes, so a session already running at this point is handed
    // over directly.
    m_pet->updateFocus(model.focusSession());
    m_pet->updateFocusPhase(model.focusCycle().progress());
    connect(&model, &VeskModel::sessionChanged, this, [this](const std::optional<FocusSession>& session) {
        m_pet->updateFocus(session);
        // The signal carries the session but not its phase, so the phase is asked of the focus
        // cycle. The layouts and the strip's frame are then brought up to date with the session as
        // well.
        m_pet->updateFocusPhase(m_model ? m_model->focusCycle().progress() : std::nullopt);
        m_layouts->scheduleSmartLayoutReview();
        m_placement->updateBridgeFrame();
    });
    // The model rings the end sound; the panel shows the notice.
    connect(&model.focusCycle(), &FocusCycleController::segmentEnded, this, [this](const FocusProgress& ended) {
        const auto [symbol, title] = TimerAlert::notice(ended);
        m_glances->presentGlance(Glance::makeActivity(NotchActivity{symbol, title, QStringLiteral("Timer"),
                                     NotchActivity::Gauge::none(), NotchActivity::Tone::signal}),
            NotchGlances::segmentEndDuration);
    });
    if (m_pet->enabled() && m_pet->refreshPlayback)
        m_pet->refreshPlayback();
    // The pet is told which player plays, now and after every music update.
    const auto playingSource = [](const PanelServices& services, bool playing) {
        // Without playing music the result is empty, so the pet never gets the name of a paused
        // source from here.
        return playing ? std::optional(Music::bundleIdentifier(services.musicSource())) : std::nullopt;
    };
    m_pet->setPlayingSource(playingSource(model.services(), model.services().musicPlaying() == true));
    PanelServices& services = model.services();
    // The signal tells only whether music plays; which source it is gets read at that moment, so a
    // change of source is picked up too.
    connect(&services, &PanelServices::musicUpdated, this,
        [this, &services, playingSource](bool playing) { m_pet->setPlayingSource(playingSource(services, playing)); });
    connect(&services, &PanelServices::trackChanged, m_glances.get(), &NotchGlances::trackChanged);
    // The player's change notices are read while the pet or the strip's glances show music.
    const auto wantNotices = [this, &services] {
        // Three states decide this, and each has its own connection below. With the pet off, an
        // open panel needs no notices even when glances are enabled, because glances count only in
        // the compact mode.
        services.setPlayerNoticesWanted(
            m_pet->enabled() || (m_placement->mode() == Mode::compact && m_glances->showsGlances()));
    };
    connect(m_placement.get(), &NotchPlacement::modeChanged, &services, wantNotices);
    connect(m_glances.get(), &NotchGlances::showsGlancesChanged, &services, wantNotices);
    connect(m_pet.get(), &DeskCompanion::enabledChanged, &services, wantNotices);
    // Sets the first state, as the connections act only on a change.
    wantNotices();

    // From here on the placement has a window, which is what ends a repeated install early. The
    // commands are installed after it, when there is something to open.
    makeWindows(model);
    m_commands->install(*this, model);

    connect(&m_screens, &platform::screens::Screens::screenParametersChanged, this,
        &QuickPanelController::displayConfigurationChanged);
    connect(&model, &VeskModel::finishChanged, this, [this] {
        syncCompanion();
        // An open panel and the strip take the new finish at once, not at their next opening.
        m_backdrops->applyPanelAppearance();
        // The strip's window has a view environment of its own, so the finish is set on it
        // separately from the panel.
        if (auto* strip = m_placement->bridgeWindow())
            ViewEnvironment::install(*strip, m_desktopAppearance).setFinish(m_placement->finish());
    });
    connect(&m_wake, &platform::wake::Wake::didWake, this, &QuickPanelController::reconcileFocus);

    // The strip is shown last, when its views, commands and connections are in place; the first
    // layout review is requested after that.
    m_placement->showCompactIfAvailable();
    m_layouts->scheduleSmartLayoutReview();
}

// Builds the content of the open panel and of the closed strip and hands both to the placement.
// The two share their drag callbacks, so files can be dropped on either with the same result.
void QuickPanelController::makeWindows(VeskModel& model)
{
    QPointer self(this);
    // The files are added one by one in the order of the drop.
    const auto dropInto = [self](const std::vector<QUrl>& urls) {
        if (!self)
            return;
        for (const QUrl& url : urls)
            self->m_pocket->add(url);
    };
    // Runs when a drag arrives and not at the drop, so the Pocket can be open by the time the
    // files are let go.
    const auto dragEntered = [self] {
        if (self)
            self->m_commands->showPocketForDrop();
    };
    auto* panelView = new QuickPanelHostingView(
        new QuickPanelSurface(*this, model, m_clock, m_executor, RecordHandle::Platform{m_windows, m_screens}));
    panelView->dragEntered = dragEntered;
    panelView->dropURLs = dropInto;
    auto* stripView = new QuickPanelHostingView(new NotchBridge(*m_placement, *m_glances, *m_commands, m_clock));
    stripView->dragEntered = dragEntered;
    stripView->dropURLs = dropInto;
    m_placement->makeWindows(panelView, stripView, model);
    // The connection to laidOut acts only after a layout pass, so the first appearance is applied
    // directly.
    m_backdrops->applyPanelAppearance();
}

// The glances hear of every change, but a review is requested only when the output is another one;
// a change that keeps the output leaves the layout alone.
void QuickPanelController::audioChanged(const AudioState& previous, const AudioState& next)
{
    m_glances->audioChanged(previous, next);
    if (!NotchGlances::sameOutput(previous, next))
        m_layouts->scheduleSmartLayoutReview();
}

// ---- for the other subsystems ----

void QuickPanelController::showActivity(const NotchActivity& activity)
{
    m_glances->showActivity(activity);
}

void QuickPanelController::showNotice(const QString& symbol, const QString& text)
{
    m_glances->showNotice(symbol, text);
}

void QuickPanelController::showForDashboardScreen()
{
    m_commands->showForDashboardScreen();
}

void QuickPanelController::open(Module module)
{
    // The panel closes first, so it does not stay open over the dashboard. Before install there is
    // no callback, and closing is all that happens.
    m_placement->close();
    if (m_openDashboard)
        m_openDashboard(module);
}

// The dashboard is asked to open on the overview before the sheet is set in the model. The two
// steps are tested separately, so a missing callback does not keep the sheet from being set.
void QuickPanelController::showDashboardSheet(DashboardSheet sheet)
{
    m_placement->close();
    if (m_openDashboard)
        m_openDashboard(Module::overview);
    if (m_model)
        m_model->setDashboardSheet(sheet);
}

// True means that the desktop music accepted the record. A point inside the visible panel or strip
// gives false before detach is tried, so a record let go there is not put on the desktop.
bool QuickPanelController::releaseRecord(Point at)
{
    // Both windows are null before install. A hidden window is passed over, so the place where it
    // last stood does not block the record.
    for (const QuickPanelWindow* window : {m_placement->window(), m_placement->bridgeWindow()}) {
        if (window && window->isVisible() && window->frame().contains(at))
            return false;
    }
    return m_desktopMusic && m_desktopMusic->detach(at);
}

void QuickPanelController::placeRecordOnDisplay()
{
    // Looks for the anchor screen first and falls back to the main one; with neither, or without
    // desktop music, nothing is moved.
    auto screen = m_placement->current(m_placement->anchorScreen());
    if (!screen)
        screen = m_screens.mainScreen();
    if (!screen || !m_desktopMusic)
        return;
    // The middle of the visible frame: one that runs from 0 to 1440 across and 0 to 900 down gives
    // the point (720, 450).
    m_desktopMusic->detach(Point{screen->visibleFrame.midX(), screen->visibleFrame.midY()});
}

VeskSettingsTab QuickPanelController::settingsTab() const
{
    return m_navigation->settingsTab();
}

void QuickPanelController::setSettingsTab(VeskSettingsTab tab)
{
    // Only passed on; the change comes back as this object's signal through the connection made in
    // the constructor.
    m_navigation->setSettingsTab(tab);
}

const std::optional<QString>& QuickPanelController::shortcutSettingsScene() const
{
    return m_navigation->shortcutSettingsScene();
}

void QuickPanelController::setShortcutSettingsScene(const std::optional<QString>& layout)
{
    m_navigation->setShortcutSettingsScene(layout);
}

// ---- automatic layouts ----

SmartLayoutSettings& QuickPanelController::smartLayouts() const
{
    // This and the calls below go straight to m_smart, which exists from construction until the
    // destructor resets it first of all the parts; they must not be called after that.
    return m_smart->smartLayouts();
}

const std::optional<SmartLayoutNotice>& QuickPanelController::smartNotice() const
{
    return m_smart->smartNotice();
}

bool QuickPanelController::canUndoSmartLayout() const
{
    return m_smart->canUndoSmartLayout();
}

bool QuickPanelController::automaticLayoutsPaused() const
{
    return m_smart->automaticLayoutsPaused();
}

bool QuickPanelController::applyingAutomaticDesk() const
{
    return m_smart->applyingAutomaticDesk();
}

void QuickPanelController::scheduleSmartLayoutReview()
{
    m_smart->scheduleSmartLayoutReview();
}

void QuickPanelController::takeManualControl()
{
    m_smart->takeManualControl();
}

void QuickPanelController::undoSmartLayout()
{
    m_smart->undoSmartLayout();
}

void QuickPanelController::resumeSmartLayouts()
{
    m_smart->resumeSmartLayouts();
}

void QuickPanelController::dismissSmartNotice()
{
    m_smart->dismissSmartNotice();
}

// ---- notifications ----

void QuickPanelController::displayConfigurationChanged()
{
    m_layouts->scheduleSmartLayoutReview();
    // The placement hears of the new screens through this call, since the connection to the
    // screens is made here for both parts.
    m_placement->displayConfigurationChanged();
}

void QuickPanelController::reconcileFocus()
{
    // The clock runs on during sleep and can pass the end of a segment, so the cycle is brought in
    // line before a layout is chosen from it.
    if (m_model)
        m_model->focusCycle().reconcile();
    m_layouts->scheduleSmartLayoutReview();
}

// Gives the pet everything it needs to find its place in one call: the screen, the frame of the
// notch, whether the tab shows, and the finish. It runs after each layout pass and each change of
// finish.
void QuickPanelController::syncCompanion()
{
    // The anchor screen goes first, then the one the display setting names, then the main screen.
    // For the active setting pinnedScreen gives none, so without an anchor the main screen is
    // used.
    auto screen = m_placement->anchorScreen();
    if (!screen)
        screen = panelDisplay::pinnedScreen(m_placement->display(), m_screens.screens());
    if (!screen)
        screen = m_screens.mainScreen();
    // An open panel gives the frame of its window, a closed one the bridge of the notch. With no
    // window or no notch the frame stays empty and the pet has only the screen to go by.
    std::optional<Rect> frame;
    if (m_placement->expanded())
        frame = m_placement->window() ? std::optional(m_placement->window()->frame()) : std::nullopt;
    else if (m_placement->notch())
        frame = m_placement->notch()->bridge;
    m_pet->updateAnchor(screen, frame, m_placement->showsNotchTab(), m_placement->finish());
}

} // namespace vesk
