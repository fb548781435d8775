// The central model's two frequent paths: one monitoring tick with the network, CPU and GPU modules
// on screen (this machine's counters and load figures), and one publish that writes the snapshot.
#include "bench/OffscreenApplication.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/network/linux/LinuxNetwork.h"
#include "platform/performance/linux/LinuxPerformance.h"
#include "platform/power/SimulatedPower.h"
#include "platform/volumes/linux/LinuxVolumes.h"
#include "platform/widgets/SimulatedWidgetCenter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace vesk;

const QString group = QStringLiteral("BENCH.gr.marovin.vesk");

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

QApplication& application()
{
    // The snapshot and the defaults go to a folder of the benchmark's own.
    qputenv("XDG_DATA_HOME", home().filePath(QStringLiteral("data")).toUtf8());
    return bench::offscreenApplication("ModelBench");
}

// The model on this machine's network and performance figures, with simulated sound and power.
struct Bench {
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(home().filePath(QStringLiteral("defaults")));
    std::unique_ptr<platform::audio::SimulatedAudio> audio = platform::audio::SimulatedAudio::withSampleDevices();
    AudioHardware hardware{*audio};
    platform::power::SimulatedPower power;
    platform::performance::LinuxPerformance performance;
    platform::network::LinuxNetwork network;
    platform::volumes::LinuxVolumes volumes;
    platform::widgets::SimulatedWidgetCenter widgets;
    DesktopMusicStore store{VeskSnapshot::file(group)};
    VeskModel model{
        {clock, executor, *defaults, hardware, power, performance, network, volumes, widgets, store, group, false}};

    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents();
            executor.drain();
        }
    }

    // Opens the notch panel on the three modules and waits for the route's interface.
    bool openPanel()
    {
        model.startObservingAudioOutput();
        model.setQuickPanelVisible(true, {Module::network, Module::cpu, Module::gpu});
        QElapsedTimer waited;
        waited.start();
        while (!(model.route() && model.route()->interface) && waited.elapsed() < 3000)
            settle();
        // The tick after the route arrived runs its full refresh; later ticks are plain ones.
        clock.advance(VeskModel::tickPause);
        settle();
        return model.route() && model.route()->interface;
    }
};

void BM_MonitoringTick(benchmark::State& state)
{
    application();
    Bench bench;
    if (!bench.openPanel()) {
        state.SkipWithError("no route with one interface on this machine");
        return;
    }
    const Date wall = bench.clock.now();
    for (auto _ : state) {
        bench.clock.advance(VeskModel::tickPause); // runs one tick
        bench.clock.setWall(wall);                 // keeps the ten-second full refresh out of it
        bench.executor.drain();
    }
    if (bench.model.traffic().empty() || !bench.model.performance().contains(Module::cpu)
        || !bench.model.performance().contains(Module::gpu))
        state.SkipWithError("the ticks sampled nothing");
}
BENCHMARK(BM_MonitoringTick)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_PublishWritingTheSnapshot(benchmark::State& state)
{
    application();
    Bench bench;
    bench.model.startObservingAudioOutput();
    bench.model.refresh();
    bench.settle();
    for (auto _ : state) {
        bench.clock.advance(1);
        bench.model.publish(false, true);
    }
    if (bench.model.widgetIssue())
        state.SkipWithError(bench.model.widgetIssue()->toStdString().c_str());
}
BENCHMARK(BM_PublishWritingTheSnapshot)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
