/*
 * Wires the long-lived model, panel and player to the process-wide services, then controls when
 * the dashboard opens and whether the program has a taskbar entry. Wiring needs both configure and
 * applicationDidFinishLaunching, in either order, because prepareInterface waits for the objects
 * and for the launched flag. Automatic openings go through one cancellable delayed task, which
 * running widget actions hold back. All openings end in presentDashboard, which builds the window
 * once and reuses it. Closing the window or changing the Settings state leads to
 * refreshDockPresence, which derives the taskbar policy again from current state.
 */
#include "app/shell/VeskLifecycle.h"

#include "app/bar/DesktopBarController.h"
#include "app/dashboard/Dashboard.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/BringForward.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/PowerWatcher.h"
#include "app/shell/VeskModel.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/storage/StorageHistoryController.h"
#include "app/tools/notices/DownloadWatcher.h"
#include "app/tools/notices/HeadphonesWatcher.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/notices/NotchControls.h"
#include "platform/defaults/Defaults.h"
#include "platform/windows/Windows.h"
#include "platform/executor/Executor.h"
#include "shared/Module.h"
#include "shared/design/VeskCursor.h"

#include <QMenuBar>

namespace vesk {

VeskLifecycle::VeskLifecycle(Platform platform, Services services, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_executor(platform.executor),
      m_defaults(platform.defaults),
      m_screens(platform.screens),
      m_windows(platform.windows),
      m_appearance(platform.appearance),
      m_isActive(std::move(platform.isActive)),
      m_launchedFromLoginItems(std::move(platform.launchedFromLoginItems)),
      m_services(services)
{}

VeskLifecycle::~VeskLifecycle()
{
    m_automaticDashboardTask.cancel();
}

void VeskLifecycle::configure(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController* desktopMusic)
{
    m_model = &model;
    m_quickPanel = &quickPanel;
    m_desktopMusic = desktopMusic;
    connectWidgetExecution();
    // Returns without wiring while launching is unfinished; applicationDidFinishLaunching then
    // makes the call that counts.
    prepareInterface();
}

void VeskLifecycle::connectWidgetExecution()
{
    // The handlers are assigned, not connected, so the second call made when launching finishes
    // replaces them and each begin is still counted once.
    QPointer self(this);
    m_services.widgetExecution.onBegin = [self] {
        if (!self)
            return;
        ++self->m_backgroundWidgetActions;
        self->cancelAutomaticDashboard();
    };
    m_services.widgetExecution.onEnd = [self] {
        if (!self)
            return;
        // An end without a counted begin stays at zero: max(0, 0 - 1) is 0. A negative count would
        // block automatic openings, since they require exactly zero.
        self->m_backgroundWidgetActions = std::max(0, self->m_backgroundWidgetActions - 1);
        self->cancelAutomaticDashboard();
    };
}

void VeskLifecycle::prepareInterface()
{
    const QPointer model = m_model;
    const QPointer panel = m_quickPanel;
    // The player may be missing, but without the model or the panel nothing is wired.
    if (!m_launched || !model || !panel)
        return;
    const QPointer player = m_desktopMusic;

    model->startObservingAudioOutput();

    m_services.power.start();
    const auto show = [panel](const NotchActivity& activity) { panel->showActivity(activity); };
    connect(&m_services.power, &PowerWatcher::noticed, panel.data(), show);

    m_services.launcher.install(*panel, *model);
    panel->commands().setLauncher(&m_services.launcher);
    panel->commands().setUpdater(&m_services.updater);

    if (player)
        player->install(*model);
    // Passed on even when null; only the player's own installation and the desk scenes depend on
    // having one.
    panel->setDesktopMusic(player);
    if (player)
        panel->deskScenes().install(*panel, *model, *player);

    model->storageHistory().start();

    panel->desktopBar().install(*model, *panel);

    QPointer self(this);
    panel->install(*model, [self](Module module) {
        if (!self)
            return;
        // The module is selected first, so the dashboard already shows it when it comes forward.
        if (self->m_model)
            self->m_model->select(module);
        self->presentDashboard();
    });

    m_services.notchControls.install(*model, *panel);

    connect(&m_services.downloads, &DownloadWatcher::finished, panel.data(), [panel](const QString& name) {
        panel->showActivity(NotchActivity{QStringLiteral("arrow.down.circle.fill"), name, QStringLiteral("Downloaded"),
            NotchActivity::Gauge::none(), NotchActivity::Tone::signal});
    });
    // Started after its signal is connected, so a notice sent during the start is not lost. The
    // power and headphones watchers differ in this: power starts before its connection.
    m_services.downloads.start();

    connect(&m_services.headphones, &HeadphonesWatcher::noticed, panel.data(), show);
    m_services.headphones.start();

    // This is a plain callback, which Qt does not drop when the panel is destroyed as it does the
    // connections above, so it checks the panel itself.
    m_services.updater.setOnFound([panel](const QString& version) {
        if (panel)
            panel->showNotice(QStringLiteral("arrow.down.app.fill"),
                QStringLiteral("Tallowmere ") + version + QStringLiteral(" is ready"));
    });
    m_services.updater.start();

    // Runs last, so an automatic opening finds everything wired. A login launch stays in the
    // background.
    if (!m_launchedAtLogin && !m_openedDashboard && m_isActive())
        requestAutomaticDashboard();
}

void VeskLifecycle::requestAutomaticDashboard()
{
    if (m_backgroundWidgetActions != 0)
        return;
    // A new request restarts the delay: requests at 0 s and 0.2 s give one opening at about 0.5 s.
    cancelAutomaticDashboard();
    QPointer self(this);
    m_automaticDashboardTask = m_clock.after(automaticDashboardDelay, [self] {
        // Checked again when the delay ends, because a widget action may have begun since the
        // request.
        if (!self || self->m_backgroundWidgetActions != 0)
            return;
        self->m_automaticDashboardTask = {};
        self->presentDashboard();
    });
}

void VeskLifecycle::cancelAutomaticDashboard()
{
    m_automaticDashboardTask.cancel();
    m_automaticDashboardTask = {};
}

void VeskLifecycle::applicationDidFinishLaunching()
{
    connectWidgetExecution();
    // Must be known before prepareInterface, which uses it to decide on the automatic opening.
    m_launchedAtLogin = m_launchedFromLoginItems && m_launchedFromLoginItems();
    if (m_launchedAtLogin)
        setActivationPolicy(ActivationPolicy::accessory);
    m_launched = true;
    prepareInterface();
}

bool VeskLifecycle::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    Q_UNUSED(hasVisibleWindows)
    requestAutomaticDashboard();
    return false;
}

void VeskLifecycle::applicationDidBecomeActive()
{
    emit didBecomeActive();
    // Activation can arrive before launching has finished, and it repeats with each focus change;
    // once the dashboard has been presented, later activations no longer request it.
    if (m_launched && !m_launchedAtLogin && !m_openedDashboard && m_isActive())
        requestAutomaticDashboard();
    if (m_dashboardWindow && m_dashboardWindow->isVisible() && m_model)
        m_model->setDashboardActive(true);
}

void VeskLifecycle::applicationDidResignActive()
{
    if (m_dashboardWindow && m_dashboardWindow->isVisible() && m_model)
        m_model->setDashboardActive(false);
}

void VeskLifecycle::open(const std::vector<QUrl>& urls)
{
    for (const auto& url : urls) {
        // Links that name no module are skipped. Given a foreign link and then two module links,
        // the first module link wins and the last is never looked at.
        const auto module = modules::fromLink(url);
        if (!module)
            continue;
        if (m_model)
            m_model->select(*module);
        presentDashboard();
        return;
    }
}

void VeskLifecycle::presentDashboard()
{
    cancelAutomaticDashboard();
    const QPointer model = m_model;
    const QPointer panel = m_quickPanel;
    const QPointer player = m_desktopMusic;
    // All three objects are needed to build the dashboard. Returning here leaves m_openedDashboard
    // unset, so a later activation may try again.
    if (!model || !panel || !player)
        return;
    m_openedDashboard = true;
    // Set before the window is built, because buildDashboardWindow takes the new window's taskbar
    // state from m_policy.
    setActivationPolicy(ActivationPolicy::regular);

    if (!m_dashboardWindow) {
        auto& window = buildDashboardWindow(*model, *panel, *player);
        if (!window.restoreFrame())
            window.center();
    }
    bringForward(*m_dashboardWindow);

    // The window may come up without focus, so the real state is asked for instead of assumed.
    model->setDashboardActive(m_isActive());

    m_services.updater.offerPending();

    if (!model->lastUpdate()) {
        // Only the first presentation needs this, while no reading exists yet; it is posted so
        // that presenting does not wait for the refresh.
        m_executor.post(model, [model] { model->refresh(); });
    }
}

DashboardWindow& VeskLifecycle::buildDashboardWindow(
    VeskModel& model, QuickPanelController& panel, DesktopMusicController& player)
{
    m_dashboardWindow = std::make_unique<DashboardWindow>(m_defaults, m_screens);
    auto& window = *m_dashboardWindow;
    auto* root = new Dashboard(Dashboard::Platform{m_clock, m_executor, m_defaults, m_screens,
                                   [this] {
                                       // Looked up at each use, so showSettings may be set after
                                       // the window is built. dressWindow and commands are read
                                       // only here, once, and must be set before the first
                                       // presentation.
                                       if (showSettings)
                                           showSettings();
                                   },
                                   m_appearance, &m_windows},
        model, panel, player, m_services.launcher);
    window.setCentralWidget(root);
    veskCursor(*root, m_clock, VeskCursorStyle::pointer);
    if (dressWindow)
        dressWindow(window);
    if (commands)
        window.setMenuBar(commands(window));
    // setActivationPolicy could not reach this window while it did not exist, so the current
    // policy is applied by hand.
    m_windows.setSkipsTaskbar(window, m_policy == ActivationPolicy::accessory);
    // Kept in the taskbar, a closed dashboard waits in its entry.
    window.iconifiesOnClose = [this] { return m_openedDashboard && m_defaults.boolean(keepInDockKey).value_or(false); };
    connect(&window, &DashboardWindow::willClose, this, [this] { windowWillClose(m_dashboardWindow.get()); });
    return window;
}

void VeskLifecycle::windowWillClose(QWidget* window)
{
    if (window != m_dashboardWindow.get())
        return;
    if (m_model)
        m_model->setDashboardActive(false);
    // Posted, because the window may still count as visible while it announces its close, and
    // refreshDockPresence would then keep the taskbar entry.
    m_executor.post(this, [this] { refreshDockPresence(); });
}

void VeskLifecycle::refreshDockPresence()
{
    // Visible Settings or a shown or minimized dashboard are enough for an entry. Otherwise the
    // stored preference decides, but only after the dashboard has been opened once; with no stored
    // value the program goes to the tray.
    bool regular = m_settingsVisible;
    if (m_dashboardWindow && (m_dashboardWindow->isVisible() || m_dashboardWindow->isMinimized()))
        regular = true;
    if (!regular && m_openedDashboard)
        regular = m_defaults.boolean(keepInDockKey).value_or(false);
    setActivationPolicy(regular ? ActivationPolicy::regular : ActivationPolicy::accessory);
}

void VeskLifecycle::setSettingsVisible(bool visible)
{
    m_settingsVisible = visible;
    refreshDockPresence();
}

void VeskLifecycle::setActivationPolicy(ActivationPolicy policy)
{
    if (policy == m_policy)
        return;
    m_policy = policy;
    // A taskbar entry needs a window: the dashboard carries it while it is shown, and a closed
    // window has none anyway, so an accessory program is only in the tray.
    if (m_dashboardWindow)
        m_windows.setSkipsTaskbar(*m_dashboardWindow, policy == ActivationPolicy::accessory);
    emit activationPolicyChanged();
}

} // namespace vesk
