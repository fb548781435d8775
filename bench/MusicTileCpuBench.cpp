// The whole main program's CPU over a minute with the notch panel open on the music tile while mpv
// plays a track with a cover and the cover breathes, and over a minute with the panel closed; then
// the same with the dashboard on its music section, shown and minimised. mpv runs on a private
// session bus and sound server, and the program talks to it over MPRIS.
#include "app/dashboard/StudioConsole.h"
#include "app/music/MusicAppearance.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/panel/MusicArtworkView.h"
#include "app/panel/PanelServices.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskLifecycle.h"
#include "app/shell/VeskModel.h"
#include "bench/InProcessProgram.h"
#include "bench/PlayingMpv.h"
#include "tests/support/TestServers.h"

#include <QElapsedTimer>

namespace {

using namespace vesk;

constexpr int window = 60; // seconds measured

// mpv on a sound server and session bus of its own.
struct Player {
    test::PrivateBus bus;
    test::PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_bench")}};
    bench::PlayingMpv mpv;
    QString error;

    void start()
    {
        if (!bus.start() || !pulse.start()) {
            error = bus.error() + pulse.error();
            return;
        }
        bus.exportEnvironment();
        pulse.exportEnvironment();
        error = mpv.start();
    }
};

Player* player = nullptr;

// The program connected to mpv, the layout the music module alone, the notch cover breathing.
VeskApp* connectedProgram(benchmark::State& state)
{
    bench::Program& p = bench::program([] {
        player = new Player;
        player->start();
    });
    if (!player->error.isEmpty() || !p.main) {
        state.SkipWithError(player->error.isEmpty() ? "the main program did not start" : qPrintable(player->error));
        return nullptr;
    }
    VeskApp& app = *p.main->app();
    PanelServices& services = app.model().services();
    app.quickPanel().layouts().replaceDeskModules({Module::music});
    MusicAppearance moving;
    moving.movesArtwork = true;
    services.setMusicAppearance(moving, MusicSurface::notch);
    const bool playing = bench::runUntil(
        [&] {
            if (services.musicAccess() != MusicAccess::connected)
                services.connectMusic();
            return services.musicAccess() == MusicAccess::connected && services.playback().isPlaying
                && services.playback().artwork;
        },
        20);
    if (!playing) {
        state.SkipWithError("the program never saw mpv play its track with a cover");
        return nullptr;
    }
    return &app;
}

void PanelOpenOnTheMusicTile(benchmark::State& state)
{
    VeskApp* app = connectedProgram(state);
    if (!app)
        return;
    QuickPanelController& panel = app->quickPanel();
    panel.placement().show(std::nullopt, std::nullopt);
    bench::cpuOver(3); // the panel opens and its tiles settle
    MusicArtworkView* cover =
        panel.placement().window() ? panel.placement().window()->findChild<MusicArtworkView*>() : nullptr;
    if (!panel.placement().expanded() || !cover || !cover->isVisible() || !cover->animates()) {
        state.SkipWithError("the panel does not show the music tile's moving cover");
        return;
    }
    const int framesBefore = cover->timelineEntries();
    bench::measureCpu(state, window);
    state.counters["cover_frames_per_s"] = double(cover->timelineEntries() - framesBefore) / window;
}

void PanelClosed(benchmark::State& state)
{
    VeskApp* app = connectedProgram(state);
    if (!app)
        return;
    QuickPanelController& panel = app->quickPanel();
    panel.placement().close();
    bench::cpuOver(3);
    if (panel.placement().expanded()) {
        state.SkipWithError("the panel did not close");
        return;
    }
    bench::measureCpu(state, window);
}

// The dashboard on the music section, its console's studio tile moving; minimised when asked.
void DashboardOnTheMusicSection(benchmark::State& state, bool minimised)
{
    VeskApp* app = connectedProgram(state);
    if (!app)
        return;
    app->quickPanel().placement().close();
    app->lifecycle().presentDashboard();
    app->model().select(Module::music);
    DashboardWindow* dashboard = app->lifecycle().dashboardWindow();
    const auto console = [&] { return dashboard ? dashboard->findChild<StudioConsole*>() : nullptr; };
    if (!bench::runUntil([&] { return console() && console()->windowVisible(); }, 10)) {
        state.SkipWithError("the dashboard does not show the music section's console");
        return;
    }
    if (minimised) {
        dashboard->showMinimized();
        if (!bench::runUntil([&] { return !console()->windowVisible(); }, 10)) {
            state.SkipWithError("the minimised dashboard still counts as seen");
            return;
        }
    }
    bench::cpuOver(3);
    bench::measureCpu(state, window);
    dashboard->showNormal();
}

void DashboardShown(benchmark::State& state)
{
    DashboardOnTheMusicSection(state, false);
}

void DashboardMinimised(benchmark::State& state)
{
    DashboardOnTheMusicSection(state, true);
}

BENCHMARK(PanelOpenOnTheMusicTile)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(PanelClosed)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(DashboardShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(DashboardMinimised)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    // Ended in order while the application still runs: the program, then mpv and its servers.
    if (player) {
        vesk::bench::Program& p = vesk::bench::program();
        p.main.reset();
        delete player;
        p.application.reset();
    }
    return result;
}
