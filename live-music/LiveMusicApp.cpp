#include "live-music/LiveMusicApp.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/audio/AudioBackend.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/network/Network.h"
#include "platform/performance/Performance.h"
#include "platform/players/Players.h"
#include "platform/power/Power.h"
#include "platform/screens/Screens.h"
#include "platform/services/Services.h"
#include "platform/volumes/Volumes.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/windows/Windows.h"
#include "platform/workspace/Workspace.h"
#include "shared/VeskSnapshot.h"

#include <QCoreApplication>
#include <QTimer>

namespace vesk {

struct LiveMusicLifecycle::Parts {
    explicit Parts(const platform::Services& services)
        : defaults(platform::defaults::Defaults::standard(DesktopMusicStore::playerIdentifier)),
          audio(platform::audio::AudioBackend::make(services)),
          hardware(*audio.objects),
          power(platform::power::makePower(services, clock)),
          performance(platform::performance::makePerformance(services)),
          network(platform::network::makeNetwork(services)),
          volumes(platform::volumes::makeVolumes(services)),
          store(VeskSnapshot::file()),
          workspace(platform::workspace::makeWorkspace(services)),
          players(platform::players::makePlayers(services)),
          screens(platform::screens::makeScreens(services, *defaults)),
          windows(platform::windows::makeWindows(services)),
          appearance(platform::appearance::makeDesktopAppearance(services)),
          model(VeskModel::Platform{clock, executor, *defaults, hardware, *power, *performance, *network, *volumes,
              widgets, store, VeskSnapshot::groupID(), true, nullptr, nullptr, nullptr, players.get(), workspace.get(),
              &musicActor}),
          player(DesktopMusicController::Platform{store, clock, *defaults, *screens, windows.get(), nullptr, true,
              &DesktopMusicController::quitApplication, DesktopMusicController::ownBuild(),
              DesktopMusicController::helperProgram(), DesktopMusicController::ownPid(), appearance.get()})
    {}

    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults; // the helper's own domain
    platform::audio::AudioBackend audio;
    AudioHardware hardware;
    std::unique_ptr<platform::power::Power> power;
    std::unique_ptr<platform::performance::Performance> performance;
    std::unique_ptr<platform::network::Network> network;
    std::unique_ptr<platform::volumes::Volumes> volumes;
    platform::widgets::SimulatedWidgetCenter widgets;
    // In the main program's App Group container, named by the same build-wide group id.
    DesktopMusicStore store;
    // The players the player shows and commands, and the applications that are them.
    std::unique_ptr<platform::workspace::Workspace> workspace;
    std::unique_ptr<platform::players::Players> players;
    platform::executor::ThreadPoolExecutor musicActor{1};
    std::unique_ptr<platform::screens::Screens> screens;
    std::unique_ptr<platform::windows::Windows> windows;
    std::unique_ptr<platform::appearance::DesktopAppearance> appearance;
    VeskModel model;
    DesktopMusicController player;
};

LiveMusicLifecycle::LiveMusicLifecycle(const platform::Services& services) : m_parts(std::make_unique<Parts>(services))
{}

LiveMusicLifecycle::~LiveMusicLifecycle() = default;

DesktopMusicController& LiveMusicLifecycle::player() const
{
    return m_parts->player;
}

void LiveMusicLifecycle::applicationDidFinishLaunching()
{
    m_parts->player.install(m_parts->model);
    if (m_parts->player.enabled())
        m_parts->model.startObservingAudioOutput();
}

int LiveMusicApp::main()
{
    LiveMusicLifecycle lifecycle(platform::Services::fromEnvironment());
    QTimer::singleShot(0, &lifecycle, &LiveMusicLifecycle::applicationDidFinishLaunching);
    return QCoreApplication::exec();
}

} // namespace vesk
