/*
 * Runs the desktop music player as a program with its own event loop. The entry point builds a
 * lifecycle object from the platform services, and that object makes the platform parts, the model
 * and the player together. Once the event loop turns, the player is installed on the model, and
 * the model begins to observe the audio output if the player is enabled. The accessors hand out
 * references into this one set of parts, good for as long as the lifecycle object lives.
 */
#include "live-music/LiveMusicApp.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/shell/ShellLog.h"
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
#include "shared/design/Fonts.h"

#include <QCoreApplication>
#include <QTimer>

namespace vesk {

// Fields are made from top to bottom, whatever the order of the initialiser list, and destroyed
// from bottom to top. Each must stay below those its constructor is given.
struct LiveMusicLifecycle::Parts {
    // The model and the player receive plain pointers and references into the fields, so the
    // owning pointers must not be reset or replaced while those two live.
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
              widgets, store, VeskSnapshot::groupID(), true, nullptr, audio.taps.get(), &tapControl, players.get(),
              workspace.get(), &musicActor}),
          player(DesktopMusicController::Platform{store, clock, *defaults, *screens, windows.get(), nullptr, true,
              &DesktopMusicController::quitApplication, DesktopMusicController::ownBuild(),
              DesktopMusicController::helperProgram(), DesktopMusicController::ownPid(), appearance.get()})
    {}

    // Above `power`, which is made with it.
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults; // the helper's own domain
    platform::audio::AudioBackend audio;
    // The one worker that makes and ends the spectrum's taps; it finishes before the taps go.
    platform::executor::ThreadPoolExecutor tapControl{1};
    // Made on the objects that `audio` holds, so it must stay below it.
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
    // A single worker, so the jobs the model gives it do not overlap. It stands below `players`
    // and is therefore gone before they are.
    platform::executor::ThreadPoolExecutor musicActor{1};
    std::unique_ptr<platform::screens::Screens> screens;
    std::unique_ptr<platform::windows::Windows> windows;
    std::unique_ptr<platform::appearance::DesktopAppearance> appearance;
    VeskModel model;
    // Last, so it is destroyed first, while the model it was installed on is still there.
    DesktopMusicController player;
};

LiveMusicLifecycle::LiveMusicLifecycle(const platform::Services& services)
{
    // The player's menus and popovers read in the program's own family, as the main program's do.
    if (!Fonts::load())
        qCWarning(lcShell) << "Some of the fonts the views draw with are not installed; Qt's default family stands in.";
    Fonts::useForStandardWidgets();
    // After the fonts, so whatever the parts build finds them already set up.
    m_parts = std::make_unique<Parts>(services);
}

// Written here, where Parts is complete: a unique_ptr cannot delete an incomplete type.
LiveMusicLifecycle::~LiveMusicLifecycle() = default;

DesktopMusicController& LiveMusicLifecycle::player() const
{
    return m_parts->player;
}

VeskModel& LiveMusicLifecycle::model() const
{
    return m_parts->model;
}

const platform::audio::AudioBackend& LiveMusicLifecycle::audio() const
{
    return m_parts->audio;
}

platform::players::Players& LiveMusicLifecycle::players() const
{
    return *m_parts->players;
}

// The player gets its model before the observation starts, so it is in place when the first sound
// readings come. With the player disabled, no observation is started here.
void LiveMusicLifecycle::applicationDidFinishLaunching()
{
    m_parts->player.install(m_parts->model);
    if (m_parts->player.enabled())
        m_parts->model.startObservingAudioOutput();
}

// exec() is static and runs the application object, which the caller must have made before. The
// lifecycle is a local, so its parts go after the loop has ended and before this returns.
int LiveMusicApp::main()
{
    LiveMusicLifecycle lifecycle(platform::Services::fromEnvironment());
    // With a delay of 0 the call waits until exec() turns the event loop. The lifecycle is its
    // context object, so the call would be dropped if that went first.
    QTimer::singleShot(0, &lifecycle, &LiveMusicLifecycle::applicationDidFinishLaunching);
    return QCoreApplication::exec();
}

} // namespace vesk
