// The desk pet's speech and meal in the whole main program on a private X server with openbox and
// tint2 along the bottom edge. A 7-second bubble holding a 40-word phrase, from `say` to its close,
// beside `xcowsay --time=7` saying the same words: the program's added CPU (the turn with the
// bubble less the same turn of the napping pet alone) against xcowsay's whole CPU, median of ten.
// Then one meal of 3.68 s against the walking pet's own CPU over as long (the pet on less off).
// Goals: the bubble at most 0.5 times xcowsay's CPU; the meal's added CPU at most 2 times the walk's.
#include "app/notch/QuickPanelController.h"
#include "app/pet/CompanionPanel.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskApp.h"

#include "bench/InProcessProgram.h"
#include "bench/Median.h"
#include "bench/PetDesktop.h"
#include "bench/ProcessFigures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace vesk;

const QString fortyWords = QStringLiteral(
    "One small step and then another one is how every long walk begins so take the next little step now and "
    "trust that the path will show itself as you go along the way with your friend the pet beside you today");

// CPU seconds of the children reaped so far, xcowsay's once it has ended.
double childrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bench::PetDesktop desktop;

void PetBubbleBesideXcowsay(benchmark::State& state)
{
    DeskCompanion* pet = bench::walkingPet(state, desktop, {QStringLiteral("xcowsay")}, false);
    if (!pet)
        return;
    const QString xcowsay = bench::peerProgram(QStringLiteral("xcowsay"));
    // A napping pet may talk and draws nothing between its frames, so the bubble's own cost stands
    // clear of the walk's.
    pet->setNapping(true);
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int round = 0; round < 10; ++round) {
            CompanionPanel* stage = pet->overlay();
            stage->clearEffects();
            const double quiet = bench::cpuOver(CompanionPanel::speechSeconds + 0.2);
            const double before = bench::processSeconds();
            if (!stage->say(fortyWords)) {
                state.SkipWithError("the pet declined to speak");
                return;
            }
            bench::runUntil([&] { return !stage->isSpeaking(); }, 10);
            bench::cpuOver(0.2);
            ours.push_back(bench::processSeconds() - before - quiet);

            const double reaped = childrenSeconds();
            QProcess cow;
            cow.start(xcowsay, {QStringLiteral("--time=7"), fortyWords});
            cow.waitForStarted();
            bench::runUntil([&] { return cow.state() == QProcess::NotRunning; }, 20);
            theirs.push_back(childrenSeconds() - reaped);
        }
        state.SetIterationTime(20 * (CompanionPanel::speechSeconds + 0.4));
        const double a = bench::median(ours), b = bench::median(theirs);
        state.counters["bubble_cpu_ms"] = 1000 * a;
        state.counters["xcowsay_cpu_ms"] = 1000 * b;
        state.counters["bubble_over_xcowsay"] = b > 0 ? a / b : 0;
    }
    pet->setNapping(false);
}

void PetMealBesideItsWalk(benchmark::State& state)
{
    DeskCompanion* pet = bench::walkingPet(state, desktop, {}, false);
    if (!pet)
        return;
    constexpr double meal = CompanionPanel::feastSeconds;
    for (auto _ : state) {
        std::vector<double> meals, walks;
        for (int round = 0; round < 10; ++round) {
            pet->setEnabled(false);
            bench::cpuOver(0.5);
            const double off = bench::cpuOver(meal);
            pet->setEnabled(true);
            bench::runUntil([&] { return pet->overlay() != nullptr; }, 10);
            CompanionPanel* stage = pet->overlay();
            stage->clearEffects();
            bench::cpuOver(0.5);
            const double walking = bench::cpuOver(meal);
            stage->setMusic(true);
            stage->feed({});
            if (!stage->isFeeding()) {
                state.SkipWithError("the pet declined its meal");
                return;
            }
            const double eating = bench::cpuOver(meal + 0.02);
            stage->setMusic(false);
            walks.push_back(std::max(1e-6, walking - off));
            meals.push_back(std::max(0.0, eating - walking));
        }
        state.SetIterationTime(10 * (3 * meal + 1));
        const double a = bench::median(meals), b = bench::median(walks);
        state.counters["meal_added_cpu_ms"] = 1000 * a;
        state.counters["walk_cpu_ms"] = 1000 * b;
        state.counters["meal_over_walk"] = a / b;
    }
}

BENCHMARK(PetBubbleBesideXcowsay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(PetMealBesideItsWalk)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    desktop.stop();
    vesk::bench::endProgram();
    return result;
}
