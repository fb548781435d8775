// The whole main program's CPU with the notch panel open on the music tile of a playing track: its
// record spinning beside the same panel showing a still cover, each with and without the look's
// playing wave. The players area is simulated and the reading is handed to the panel services, so
// only what the panel shows differs between the runs.
#include "app/music/NativeMusicRecord.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskModel.h"
#include "bench/InProcessProgram.h"
#include "bench/PlayingTrack.h"
#include "platform/clock/SystemClock.h"

namespace {

using namespace vesk;

constexpr double window = 10;

// state.range(0): 1 spins the record (vinyl, moving artwork), 0 shows the still cover;
// state.range(1): 1 shows the look's playing wave, 0 no waveform.
void PanelOnMusic(benchmark::State& state)
{
    bench::Program& p = bench::program([] { qputenv("TALLOWMERE_SIMULATE", "players"); });
    VeskApp* app = p.main ? p.main->app() : nullptr;
    if (!app) {
        state.SkipWithError("the main program did not start");
        return;
    }
    const bool spinning = state.range(0) == 1;
    PanelServices& services = app->model().services();
    MusicAppearance look;
    look.style = spinning ? MusicArtworkStyle::vinyl : MusicArtworkStyle::cover;
    look.movesArtwork = spinning;
    look.showsWaveform = state.range(1) == 1;
    services.setMusicAppearance(look, MusicSurface::notch);
    services.updateMusic(MusicAccess::connected, bench::playingTrack(), false);

    QuickPanelController& panel = app->quickPanel();
    panel.layouts().replaceDeskModules({Module::music, Module::overview, Module::audio});
    if (!panel.placement().expanded())
        panel.commands().showFromMenuBar();
    bench::cpuOver(1.5); // the panel opens and the record spins up
    QuickPanelWindow* shown = panel.placement().window();
    MusicTile* tile = shown && shown->isVisible() ? shown->findChild<MusicTile*>() : nullptr;
    NativeMusicRecord* record = tile ? tile->findChild<NativeMusicRecord*>() : nullptr;
    if (!tile || !panel.placement().expanded()) {
        state.SkipWithError("the open panel shows no music tile");
        return;
    }
    if (spinning != (record && record->isVisible() && record->rotor().moving())) {
        state.SkipWithError(spinning ? "the tile shows no turning record" : "the tile shows a record");
        return;
    }
    for (auto _ : state) {
        const double cpu = bench::cpuOver(window);
        state.SetIterationTime(window);
        state.counters["cpu_percent_of_core"] = 100 * cpu / window;
    }
}
BENCHMARK(PanelOnMusic)
    ->ArgNames({"spinning", "wave"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgram();
    return result;
}
