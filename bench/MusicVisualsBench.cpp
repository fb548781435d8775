// The music visuals' cost on the real clock: a 58-point record spinning beside the playing wave,
// painted offscreen for 10 s. Reports the median and 95th-percentile time the window takes to paint
// a frame, the frames painted a second and the CPU this process spends a second (percent of one
// core); then stops playback and counts the frame callbacks still running 1.5 s later (none
// expected). Then the notch panel's music tile, connected and playing, with its record spinning
// beside the same tile showing a still cover, 10 s each.
#include "bench/OffscreenApplication.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "bench/PlayingTrack.h"
#include "app/music/MusicSignalBars.h"
#include "app/music/NativeMusicRecord.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PanelServices.h"
#include "app/panel/PlaybackWave.h"
#include "platform/clock/ManualClock.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/VeskSnapshot.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vesk;

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

QApplication& application()
{
    // The look and the desktop player's store go to a folder of the benchmark's own.
    qputenv("XDG_DATA_HOME", home().filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home().filePath(QStringLiteral("config")).toUtf8());
    return bench::offscreenApplication("MusicVisualsBench");
}

// The real clock, counting the frame callbacks it makes and the frame runs left open.
class CountingClock final : public platform::clock::Clock {
public:
    vesk::Date now() const override { return m_clock.now(); }
    double continuous() const override { return m_clock.continuous(); }
    double uptime() const override { return m_clock.uptime(); }
    platform::clock::Handle after(double seconds, std::function<void()> fn) override
    {
        return m_clock.after(seconds, std::move(fn));
    }
    platform::clock::Handle frames(std::function<void(double)> fn) override
    {
        ++open;
        auto inner = std::make_shared<platform::clock::Handle>(m_clock.frames([this, fn = std::move(fn)](double at) {
            ++callbacks;
            fn(at);
        }));
        return platform::clock::Handle(std::make_shared<std::function<void()>>([this, inner] {
            --open;
            inner->cancel();
        }));
    }

    long callbacks = 0;
    int open = 0;

private:
    platform::clock::SystemClock m_clock;
};

// A window that times each of its paints: every frame of the record and the bars goes through it.
class TimedWindow final : public QWidget {
public:
    std::vector<double> paints; // milliseconds

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QWidget::event(event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = QWidget::event(event);
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
        return handled;
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void run(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1))];
}

// Runs the event loop for 10 s and reports the window's paints and the process's CPU.
void measure(benchmark::State& state, TimedWindow& window)
{
    window.paints.clear();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    run(10);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    state.counters["median_frame_ms"] = percentile(window.paints, 0.5);
    state.counters["p95_frame_ms"] = percentile(window.paints, 0.95);
    state.counters["frames_per_s"] = double(window.paints.size()) / elapsed;
    state.counters["cpu_percent_of_core"] = 100 * (cpuSeconds() - cpuBefore) / elapsed;
}

void BM_SpinningRecordBesideTheWave(benchmark::State& state)
{
    application();
    CountingClock clock;
    TimedWindow window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* record = new NativeMusicRecord(clock, 58);
    auto* wave = new PlaybackWave(clock);
    wave->setFixedSize(34, 14);
    layout->addWidget(record);
    layout->addWidget(wave);
    window.show();
    record->setData(bench::stripedCover());
    record->setCoasts(true);
    run(0.2);

    for (auto _ : state) {
        record->setPlaying(true);
        record->setActive(true);
        wave->setPlaying(true);
        wave->setSurfaceVisible(true);
        measure(state, window);

        record->setActive(false);
        record->setPlaying(false);
        wave->setPlaying(false);
        run(1.5);
        const long callbacks = clock.callbacks;
        run(1.0);
        state.counters["frame_callbacks_after_stop"] = double(clock.callbacks - callbacks);
        state.counters["frame_runs_open_after_stop"] = clock.open;
        if (clock.open != 0 || clock.callbacks != callbacks)
            state.SkipWithError("frame callbacks still run after playback stopped");
    }
}
BENCHMARK(BM_SpinningRecordBesideTheWave)->Iterations(1)->Unit(benchmark::kSecond);

// The panel services of one program, connected to a player that plays a track with a cover; their
// own clock never moves, so only the tile's motion runs.
struct Music {
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor, actor;
    platform::players::SimulatedPlayers players;
    platform::workspace::SimulatedWorkspace workspace;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(home().filePath(QStringLiteral("defaults")));
    DesktopMusicStore store{VeskSnapshot::file()};
    platform::widgets::SimulatedWidgetCenter widgets;
    PanelServices services{PanelServices::Agenda{clock, executor}, std::nullopt,
        PanelServices::MusicPlatform{players, workspace, *defaults, store, widgets, actor}};

    Music() { services.updateMusic(MusicAccess::connected, bench::playingTrack(), false); }
};

// state.range(0): 1 spins the record (vinyl, moving artwork), 0 shows the still cover;
// state.range(1): 1 shows the look's playing wave beside the position, 0 no waveform.
void BM_PanelMusicTile(benchmark::State& state)
{
    application();
    const bool spinning = state.range(0) == 1;
    Music music;
    MusicAppearance look;
    look.style = spinning ? MusicArtworkStyle::vinyl : MusicArtworkStyle::cover;
    look.movesArtwork = spinning;
    look.showsWaveform = state.range(1) == 1;
    music.services.setMusicAppearance(look, MusicSurface::notch);
    platform::clock::SystemClock clock;
    TimedWindow window;
    auto* layout = new QHBoxLayout(&window);
    auto* tile = new MusicTile(music.services, clock, MusicTile::Form::full, MusicSurface::notch, true, nullptr);
    layout->addWidget(tile);
    window.resize(320, 180);
    window.show();
    run(1.0);
    auto* record = tile->findChild<NativeMusicRecord*>();
    if (spinning != (record && record->isVisible() && record->rotor().moving())) {
        state.SkipWithError(spinning ? "the tile shows no turning record" : "the tile shows a record");
        return;
    }

    for (auto _ : state) {
        measure(state, window);
    }
}
BENCHMARK(BM_PanelMusicTile)
    ->ArgNames({"spinning", "wave"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
