/*
 * Parses the process arguments, decides whether this process is the first instance, and then
 * builds and launches the program or hands its request to the one already running. The listening
 * socket makes that decision, so it comes before the tray icon and the costly parts. Requests are
 * held from before listening until their handlers are installed. Ownership runs in layers: First
 * holds what the parts borrow, Parts holds what VeskApp borrows, and members are destroyed in the
 * reverse order of their declaration.
 */
#include "app/shell/MainProgram.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/StatusImage.h"
#include "app/panel/PanelServices.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/DesktopActivity.h"
#include "app/shell/MainProgramIntents.h"
#include "app/shell/PowerWatcher.h"
#include "app/shell/ShellLog.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskModel.h"
#include "app/shell/VeskRequests.h"
#include "app/shell/readings/AudioHardware.h"
#include "app/tools/sending/AirDropSender.h"
#include "app/tools/notices/DownloadWatcher.h"
#include "app/tools/notices/HeadphonesWatcher.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/notices/NotchControls.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/audio/AudioBackend.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/bluetooth/ObjectPush.h"
#include "platform/camera/Camera.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/InstallTree.h"
#include "platform/calendar/EventStore.h"
#include "platform/calendar/ReminderStore.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/LocalServer.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/keys/KeyGrabs.h"
#include "platform/login/LoginItems.h"
#include "platform/network/Network.h"
#include "platform/performance/Performance.h"
#include "platform/players/Players.h"
#include "platform/power/Backlight.h"
#include "platform/power/KeepAwake.h"
#include "platform/power/Power.h"
#include "platform/power/PowerAssertions.h"
#include "platform/screens/ColorSampler.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/Screens.h"
#include "platform/sounds/Sounds.h"
#include "platform/volumes/Volumes.h"
#include "platform/wake/Wake.h"
#include "platform/widgets/HostWidgetCenter.h"
#include "platform/windows/ClientWindows.h"
#include "platform/windows/DesktopWatch.h"
#include "platform/windows/Windows.h"
#include "platform/workspace/WindowApplications.h"
#include "platform/workspace/Workspace.h"
#include "shared/Module.h"
#include "shared/VeskSnapshot.h"
#include "shared/design/Fonts.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <algorithm>

namespace vesk {

// Starts at index 1 because argument 0 is the program itself. The two known flags are matched
// before the argument is tried as a link; what is neither a flag nor a link is ignored without an
// error.
MainProgram::Environment MainProgram::Environment::fromProcess(const QStringList& arguments)
{
    Environment environment{platform::Services::fromEnvironment(), false, {}, false};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument == QLatin1String(platform::ipc::withoutDashboardArgument)) {
            environment.withoutDashboard = true;
            continue;
        }
        // A start at sign-in implies a start without the dashboard, so both fields are set and
        // callers that only care about the dashboard need not test for sign-in.
        if (argument == platform::login::LoginItems::loginArgument) {
            environment.startedAtLogin = true;
            environment.withoutDashboard = true;
            continue;
        }
        // A plain word such as "status" parses as a valid relative URL, so validity alone is not
        // enough: the scheme is what separates a link from a stray argument.
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            environment.links.push_back(url);
    }
    return environment;
}

// Given an unrelated link followed by two module links, the result holds just the first module
// link. When none of the links names a module the result is empty, and since handsOverReopen()
// also wants no links, such a second start sends nothing.
std::vector<QUrl> MainProgram::Environment::handedOverLinks() const
{
    const auto first =
        std::find_if(links.begin(), links.end(), [](const QUrl& link) { return modules::fromLink(link); });
    if (first == links.end())
        return {};
    return {*first};
}

// What the start-up makes before the tray icon shows: the clock, the socket that tells a first start
// from a second one, and the status item.
struct MainProgram::First {
    // First in this struct, and so destroyed last: the server is built on it, and so are many of
    // the parts. MainProgram declares m_first before m_parts, which keeps the clock and the tray
    // icon alive until the parts are gone.
    platform::clock::SystemClock clock;
    std::unique_ptr<platform::ipc::LocalServer> server;
    std::unique_ptr<QSystemTrayIcon> statusItem;
};

// Owns the platform backends and the services built on them. Members are initialised in the order
// they are declared below, whatever the order of the constructor's list, so a member handed to
// another one has to be declared above it. Destruction runs the other way and ends the users
// before what they use. Moving a declaration can therefore break both start-up and shutdown.
struct MainProgram::Parts {
    Parts(platform::clock::SystemClock& clock, const platform::Services& services, bool withoutDashboard)
        : clock(clock),
          calendar(platform::calendar::makeEventStore(services)),
          reminders(platform::calendar::makeReminderStore(services)),
          defaults(platform::defaults::Defaults::standard(platform::bundle::Bundle::main().identifier())),
          audio(platform::audio::AudioBackend::make(services)),
          hardware(*audio.objects),
          power(platform::power::makePower(services, clock)),
          performance(platform::performance::makePerformance(services)),
          network(platform::network::makeNetwork(services)),
          volumes(platform::volumes::makeVolumes(services)),
          store(VeskSnapshot::file()),
          screens(platform::screens::makeScreens(services, *defaults)),
          windows(platform::windows::makeWindows(services)),
          pointer(platform::screens::makePointer(services, *screens)),
          wake(platform::wake::makeWake(services)),
          appearance(platform::appearance::makeDesktopAppearance(services)),
          workspace(platform::workspace::makeWorkspace(services)),
          players(platform::players::makePlayers(services)),
          sounds(platform::sounds::makeSounds(services, platform::bundle::Bundle::main().name())),
          keys(platform::keys::makeKeyGrabs(services)),
          backlight(platform::power::makeBacklight(services)),
          bluetooth(platform::bluetooth::makeBluetooth(services)),
          objectPush(platform::bluetooth::makeObjectPush(services)),
          clientWindows(platform::windows::makeClientWindows(services)),
          desktopWatch(platform::windows::makeDesktopWatch(services, *clientWindows)),
          runningApplications(std::make_unique<platform::workspace::WindowApplications>(*desktopWatch, *workspace)),
          keepAwake(platform::power::makeKeepAwake(services)),
          assertions(platform::power::makePowerAssertions(services)),
          sampler(platform::screens::makeColorSampler(services)),
          loginItems(platform::login::makeLoginItems(services)),
          camera(platform::camera::makeCamera(services)),
          powerWatcher(*power, widgets, clock),
          launcher({clock, executor, *defaults, *keys, *screens, *pointer, *windows, *workspace, *clientWindows,
              *keepAwake, *sampler, *QGuiApplication::clipboard(), QDir::homePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), appearance.get()}),
          notchControls(*defaults, clock, *keys, *backlight),
          downloads(*defaults, clock, executor),
          headphones(*defaults, clock, *bluetooth),
          airDrop(*objectPush),
          updater(*defaults, clock, executor, platform::bundle::Bundle::main(),
              platform::updates::UpdaterHost::standard(services)),
          activity(!withoutDashboard)
    {}

    // Borrowed from First, because the socket needed a clock before the parts were made.
    platform::clock::SystemClock& clock;
    // Before the executor, whose end waits for the calendar reads still running.
    std::unique_ptr<platform::calendar::EventStore> calendar;
    std::unique_ptr<platform::calendar::ReminderStore> reminders;
    platform::executor::ThreadPoolExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::audio::AudioBackend audio;
    // The one worker that makes and ends the spectrum's taps; it finishes before the taps go.
    platform::executor::ThreadPoolExecutor tapControl{1};
    // Built on the audio backend's objects, so it has to stay below `audio`.
    AudioHardware hardware;
    std::unique_ptr<platform::power::Power> power;
    std::unique_ptr<platform::performance::Performance> performance;
    std::unique_ptr<platform::network::Network> network;
    std::unique_ptr<platform::volumes::Volumes> volumes;
    // Sits above powerWatcher, which keeps the widgets' center among its arguments.
    platform::widgets::HostWidgetCenter widgets{platform::ipc::Endpoint::widgetHost(), clock};
    DesktopMusicStore store;
    std::unique_ptr<platform::screens::Screens> screens;
    std::unique_ptr<platform::windows::Windows> windows;
    std::unique_ptr<platform::screens::Pointer> pointer;
    std::unique_ptr<platform::wake::Wake> wake;
    std::unique_ptr<platform::appearance::DesktopAppearance> appearance;
    std::unique_ptr<platform::workspace::Workspace> workspace;
    std::unique_ptr<platform::players::Players> players;
    std::unique_ptr<platform::sounds::Sounds> sounds;
    // The player link's one worker.
    platform::executor::ThreadPoolExecutor musicActor{1};
    // Starts empty; serveWidgetIntents() fills it during start-up and connects it to the socket.
    platform::intents::IntentRegistry intents;
    std::unique_ptr<platform::keys::KeyGrabs> keys;
    std::unique_ptr<platform::power::Backlight> backlight;
    std::unique_ptr<platform::bluetooth::Bluetooth> bluetooth;
    std::unique_ptr<platform::bluetooth::ObjectPush> objectPush;
    // The next three form a chain: the desktop watch is made from the client windows, and the
    // running applications from the desktop watch and the workspace. Their order has to stay as it
    // is.
    std::unique_ptr<platform::windows::ClientWindows> clientWindows;
    std::unique_ptr<platform::windows::DesktopWatch> desktopWatch;
    std::unique_ptr<platform::workspace::RunningApplications> runningApplications;
    std::unique_ptr<platform::power::KeepAwake> keepAwake;
    std::unique_ptr<platform::power::PowerAssertions> assertions;
    std::unique_ptr<platform::screens::ColorSampler> sampler;
    std::unique_ptr<platform::login::LoginItems> loginItems;
    std::unique_ptr<platform::camera::Camera> camera;

    // From here on come the program's own services, which are handed references to the backends
    // above.
    PowerWatcher powerWatcher;
    LauncherController launcher;
    NotchControls notchControls;
    DownloadWatcher downloads;
    HeadphonesWatcher headphones;
    AirDropSender airDrop;
    AppUpdater updater;
    WidgetBackgroundExecution widgetExecution;
    // Counts the program as in front at launch unless it was started without the dashboard.
    DesktopActivity activity;

    // Last, so that it is destroyed first: the app and the controllers it makes hold references
    // and raw pointers to the members above. It stays null until start() has the other parts
    // ready.
    std::unique_ptr<VeskApp> app;
};

// Only stores the environment; the socket, the tray icon and the parts wait for start().
MainProgram::MainProgram(Environment environment) : m_environment(std::move(environment)) {}

MainProgram::~MainProgram()
{
    // Requests reach into the parts, so the socket closes before they go.
    if (m_first)
        m_first->server.reset();
}

// Gives null before start() and also after a start that was handed over, because that path returns
// without making the parts.
VeskApp* MainProgram::app() const
{
    return m_parts ? m_parts->app.get() : nullptr;
}

// The order of the steps matters: the socket first, then the tray icon, the fonts, the parts, the
// app, the request handlers, and the launch last. A second instance leaves right after the socket
// step, so it shows no icon and opens none of the backends.
bool MainProgram::start()
{
    using namespace platform::ipc;
    m_first = std::make_unique<First>();
    auto& first = *m_first;
    first.server = std::make_unique<LocalServer>(Endpoint::own(), first.clock);
    // Requests wait until their handlers exist: the start-up below runs events before then.
    first.server->hold(true);
    switch (first.server->listen()) {
    case LocalServer::Start::anotherInstance: {
        // Connects to the very endpoint this process just tried to take, where the running
        // instance listens.
        const LocalClient client(Endpoint::own(), first.clock);
        auto deliver = [this](const Delivery& delivery) {
            // A request counts as taken only if it was answered and the answer is not an error.
            // One failure sets the exit status to 1, and a later success does not clear it.
            if (delivery.status != Delivery::Status::answered || !delivery.reply.ok()) {
                qCWarning(lcShell) << "The running Tallowmere did not take the request:"
                                   << delivery.reply.error.value_or(QString());
                m_handOverStatus = 1;
            }
        };
        // A reopen needs an empty list of links, and handedOverLinks() gives at most one, so a
        // second start sends one request or none.
        if (m_environment.handsOverReopen())
            deliver(client.send(ReopenRequest{}));
        for (const auto& link : m_environment.handedOverLinks())
            deliver(client.send(OpenRequest{link.toString()}));
        return false;
    }
    case LocalServer::Start::failed:
        // Without the socket the program still runs; links and reopen then reach nobody.
        qCWarning(lcShell) << "Tallowmere cannot listen for requests:" << first.server->errorString();
        break;
    case LocalServer::Start::listening:
        break;
    }

    // The tray icon goes up before anything else is made: the rest of the start-up takes longer than
    // all that came before, and the icon needs none of it. The panel's install later gives it its
    // menu and its named image; every desktop appearance reads light until the desktop answers.
    first.statusItem = NotchCommands::makeStatusItem(StatusImage::mark(platform::appearance::ColorScheme::light));
    // Must follow the socket check, or a second start would flash an icon of its own before
    // ending.
    first.statusItem->show();
    // The dock request goes out now rather than with whatever the rest of the start-up sends next.
    QGuiApplication::sync();

    QGuiApplication::setWindowIcon(QIcon(platform::bundle::InstallTree::programIcon()));
    // Fonts are loaded and set as the standard ones before the parts and the app are made, so what
    // those create later finds them in place. A missing font is only logged and does not stop the
    // start.
    if (!Fonts::load())
        qCWarning(lcShell) << "Some of the fonts the views draw with are not installed; Qt's default family stands in.";
    Fonts::useForStandardWidgets();
    // Reached by the first instance, or by one that could not listen. The clock comes from First,
    // so the socket and the parts share the same one.
    m_parts = std::make_unique<Parts>(first.clock, m_environment.services, m_environment.withoutDashboard);
    auto& p = *m_parts;

    const bool withoutDashboard = m_environment.withoutDashboard;
    // The closures answer at the time they are asked. The activity one refers to a member of
    // Parts, which outlives the app; the dashboard one holds a copy of the flag, so it needs
    // nothing from this object.
    VeskLifecycle::Platform platform{p.clock, p.executor, *p.defaults, *p.screens, *p.windows,
        [&activity = p.activity] { return activity.isActive(); }, [withoutDashboard] { return withoutDashboard; },
        p.appearance.get(), p.pointer.get()};
    VeskLifecycle::Services services{
        p.powerWatcher, p.launcher, p.notchControls, p.downloads, p.headphones, p.updater, p.widgetExecution};
    // Tells VeskApp how to build the model, the quick panel and the desktop music controller
    // without knowing the parts. The closures outlast this call: `p` is itself a reference, so
    // they go on referring to the object m_parts owns.
    VeskApp::Makers makers{
        [&p] {
            // Required backends are passed as references and optional ones as pointers, with
            // nullptr or nullopt where nothing is supplied. The tap and player workers are
            // separate one-thread executors, so jobs of one kind run one at a time and do not
            // occupy the shared pool.
            return std::make_unique<VeskModel>(
                VeskModel::Platform{p.clock, p.executor, *p.defaults, p.hardware, *p.power, *p.performance, *p.network,
                    *p.volumes, p.widgets, p.store, VeskSnapshot::groupID(), DesktopMusicStore::isPlayer(),
                    p.calendar.get(), p.audio.taps.get(), &p.tapControl, p.players.get(), p.workspace.get(),
                    &p.musicActor, nullptr, p.sounds.get(), p.reminders.get(), std::nullopt, p.assertions.get()});
        },
        [&p, statusItem = first.statusItem.get()] {
            // Takes over the tray icon that is already showing rather than making a second one;
            // First keeps ownership. The image closure reads the colour scheme on each call, so it
            // follows a desktop that turns dark after the start.
            return std::make_unique<QuickPanelController>(
                QuickPanelController::Platform{p.clock, p.executor, *p.defaults, *p.screens, *p.windows, *p.pointer,
                    *p.wake, [&appearance = *p.appearance] { return StatusImage::icon(appearance.colorScheme()); },
                    p.workspace.get(), p.appearance.get(), &p.airDrop, p.camera.get(), statusItem, &p.store,
                    p.desktopWatch.get(), p.players.get(), p.runningApplications.get(), p.power.get()});
        },
        [&p] {
            return std::make_unique<DesktopMusicController>(DesktopMusicController::Platform{
                p.store, p.clock, *p.defaults, *p.screens, p.windows.get(), p.workspace.get()});
        },
    };
    // The makers are moved in and must not be used here afterwards. From this line on app() gives
    // the program.
    p.app = std::make_unique<VeskApp>(
        platform, services, std::move(makers), VeskApp::SettingsPlatform{*p.workspace, *p.loginItems});
    auto& lifecycle = p.app->lifecycle();
    // The activity object has been listening to Qt since the parts were made; these connections
    // pass its changes on. The lifecycle is the receiver, so Qt drops them when it is destroyed.
    QObject::connect(
        &p.activity, &DesktopActivity::becameActive, &lifecycle, &VeskLifecycle::applicationDidBecomeActive);
    QObject::connect(
        &p.activity, &DesktopActivity::resignedActive, &lifecycle, &VeskLifecycle::applicationDidResignActive);
    // Both sets of handlers are installed while the server still holds requests, so one that
    // arrived during the start-up does not find them missing. The intents need the model, which is
    // why they come after the app.
    answerRequests(*first.server, lifecycle);
    serveWidgetIntents(*first.server, p.intents, p.app->model(), p.hardware, p.widgets, p.widgetExecution);
    // Ends the hold begun before listen(); requests that waited can now reach the handlers.
    first.server->hold(false);
    // Passes on the full list of links, whereas a handed-over start sends only the first module
    // link.
    p.app->launch(m_environment.links);
    return true;
}

} // namespace vesk
