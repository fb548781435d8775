// The focus cycle's costs: storing the whole record at every change with a full journal, and the
// timers that wake while a cycle runs and the focus card is hidden.
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/focus/FocusCycleController.h"
#include "app/focus/FocusExperienceView.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "bench/OffscreenApplication.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/power/SimulatedPower.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

using namespace vesk;

// A journal of seven full days and a running round.
FocusCycleSaved fullRecord(Date now)
{
    FocusCycleSaved saved;
    const CalendarContext calendar = CalendarContext::current();
    for (int back = 6; back >= 0; --back)
        saved.journal.days.push_back({calendar.startOfDay(calendar.day(now).addDays(-back)), 3000.0 + back, 6});
    return saved;
}

// One stored change: the whole record encoded and written under the defaults, as every change does.
void FocusPersistFullJournal(benchmark::State& state)
{
    test::TestEnvironment home;
    platform::clock::ManualClock clock;
    auto defaults = platform::defaults::Defaults::isolated(home.home() + QStringLiteral("/defaults"));
    defaults->setData(FocusCycleController::defaultKey, encode(fullRecord(clock.now())));
    FocusCycleController focus(*defaults, clock);
    const FocusPlan plans[] = {{25, 5, 4, false}, {50, 10, 6, true}};
    std::size_t i = 0;
    for (auto _ : state)
        focus.setPlan(plans[++i % 2]); // stores the whole record
}
BENCHMARK(FocusPersistFullJournal)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The record alone, encoded, without the file.
void FocusEncodeFullRecord(benchmark::State& state)
{
    FocusCycleSaved saved = fullRecord(Date::fromReference(800'000'000));
    saved.progress = FocusProgress{QUuid::createUuid(), {}, FocusStage::focus, 2, Date::fromReference(800'001'500),
        Date::fromReference(800'000'000), 1500, false, {}, false, false, {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(encode(saved));
}
BENCHMARK(FocusEncodeFullRecord)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Counts the callbacks of the clock that fire.
class CountingClock final : public platform::clock::Clock {
public:
    vesk::Date now() const override { return inner.now(); }
    double continuous() const override { return inner.continuous(); }
    double uptime() const override { return inner.uptime(); }
    platform::clock::Handle after(double seconds, std::function<void()> fn) override
    {
        return inner.after(seconds, [this, fn = std::move(fn)] {
            ++fired;
            fn();
        });
    }
    platform::clock::Handle frames(std::function<void(double)> fn) override
    {
        return inner.frames([this, fn = std::move(fn)](double t) {
            ++fired;
            fn(t);
        });
    }

    platform::clock::ManualClock inner;
    int fired = 0;
};

// A cycle runs for a minute while the focus card, shown once, is hidden: how many timers wake.
void FocusWakeupsWithTheCardHidden(benchmark::State& state)
{
    bench::offscreenApplication("FocusBench");
    test::TestEnvironment home;
    CountingClock clock;
    platform::executor::QueuedExecutor executor;
    auto defaults = platform::defaults::Defaults::isolated(home.home() + QStringLiteral("/defaults"));
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::power::SimulatedPower power;
    platform::performance::SimulatedPerformance performance;
    platform::network::SimulatedNetwork network;
    platform::volumes::SimulatedVolumes volumes;
    platform::widgets::SimulatedWidgetCenter widgets;
    DesktopMusicStore store(VeskSnapshot::file());
    VeskModel model(VeskModel::Platform{clock, executor, *defaults, hardware, power, performance, network, volumes,
        widgets, store, VeskSnapshot::groupID(), false});
    FocusExperienceView card(model, clock);
    card.show();
    model.focusCycle().startCycle();
    card.hide();
    QCoreApplication::processEvents();
    std::size_t armed = 0;
    for (auto _ : state) {
        clock.fired = 0;
        for (int second = 0; second < 60; ++second) {
            clock.inner.advance(1);
            QCoreApplication::processEvents();
            executor.drain();
        }
        armed = clock.inner.pendingCount();
    }
    state.counters["wakeups_per_minute"] = clock.fired;
    state.counters["timers_armed"] = double(armed);
}
BENCHMARK(FocusWakeupsWithTheCardHidden)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
