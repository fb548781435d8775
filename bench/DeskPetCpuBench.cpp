// The desk pet's cost in the whole main program on a private X server with openbox and tint2 along
// the bottom edge, side by side with the peers users run for the same: `xpenguins -n 1` (one walking
// sprite) while the pet walks the panel, and `oneko` with its cat asleep while the pet naps and the
// pointer stays still. The pet's share is the program with the pet on minus the program with it
// off, taken in turns of 30 s so both see the same load; each figure is per 60 s. Wake-ups are the
// context switches of every thread.
// Goals: walking, CPU and wake-ups at most 1.5 times xpenguins'; napping, wake-ups at most oneko's.
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskApp.h"

#include "bench/InProcessProgram.h"
#include "bench/PetDesktop.h"
#include "bench/ProcessFigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace {

using namespace vesk;

constexpr double turn = 30;

struct Figures {
    double cpu = 0;
    double wakes = 0;
    Figures& operator+=(const Figures& o)
    {
        cpu += o.cpu, wakes += o.wakes;
        return *this;
    }
};

// Our process and a peer over one turn of the event loop.
std::pair<Figures, Figures> over(double seconds, qint64 peer)
{
    const qint64 self = QCoreApplication::applicationPid();
    const double w0 = bench::wakeUps(self), p0 = bench::cpuSeconds(peer), pw0 = bench::wakeUps(peer);
    const double cpu = bench::cpuOver(seconds);
    return {{cpu, bench::wakeUps(self) - w0}, {bench::cpuSeconds(peer) - p0, bench::wakeUps(peer) - pw0}};
}

bench::PetDesktop desktop;

struct Peer {
    explicit Peer(const QString& program, const QStringList& arguments)
    {
        process.start(program, arguments);
        process.waitForStarted();
        bench::cpuOver(3); // started and settled
    }
    ~Peer()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

void report(benchmark::State& state, const char* name, const Figures& f)
{
    state.counters[std::string(name) + "_cpu_percent"] = 100 * f.cpu / 60;
    state.counters[std::string(name) + "_wakeups_per_min"] = f.wakes;
}

void PetWalkingBesideXpenguins(benchmark::State& state)
{
    DeskCompanion* pet = bench::walkingPet(state, desktop, {QStringLiteral("xpenguins"), QStringLiteral("oneko")});
    if (!pet)
        return;
    Peer penguin(bench::peerProgram(QStringLiteral("xpenguins")), {QStringLiteral("-n"), QStringLiteral("1")});
    for (auto _ : state) {
        Figures on, off, peer;
        for (int round = 0; round < 2; ++round) {
            pet->setEnabled(true);
            bench::cpuOver(1);
            auto [a, pa] = over(turn, penguin.process.processId());
            pet->setEnabled(false);
            bench::cpuOver(1);
            auto [b, pb] = over(turn, penguin.process.processId());
            on += a, off += b, peer += pa, peer += pb;
        }
        state.SetIterationTime(4 * turn);
        peer.cpu /= 2, peer.wakes /= 2; // four turns of 30 s, per 60 s
        const Figures pet{on.cpu - off.cpu, on.wakes - off.wakes};
        report(state, "pet", pet);
        report(state, "xpenguins", peer);
        state.counters["cpu_over_xpenguins"] = pet.cpu / peer.cpu;
        state.counters["wakeups_over_xpenguins"] = pet.wakes / peer.wakes;
    }
}

void PetNappingBesideSleepingOneko(benchmark::State& state)
{
    DeskCompanion* pet = bench::walkingPet(state, desktop, {QStringLiteral("xpenguins"), QStringLiteral("oneko")});
    if (!pet)
        return;
    pet->setNapping(true);
    // oneko's cat falls asleep once the pointer has stood still for a while.
    Peer cat(bench::peerProgram(QStringLiteral("oneko")), {});
    bench::cpuOver(10);
    for (auto _ : state) {
        Figures on, off, peer;
        for (int round = 0; round < 2; ++round) {
            pet->setEnabled(true);
            bench::cpuOver(1);
            auto [a, pa] = over(turn, cat.process.processId());
            pet->setEnabled(false);
            bench::cpuOver(1);
            auto [b, pb] = over(turn, cat.process.processId());
            on += a, off += b, peer += pa, peer += pb;
        }
        state.SetIterationTime(4 * turn);
        peer.cpu /= 2, peer.wakes /= 2;
        const Figures pet{on.cpu - off.cpu, on.wakes - off.wakes};
        report(state, "pet", pet);
        report(state, "oneko", peer);
        state.counters["wakeups_over_oneko"] = peer.wakes > 0 ? pet.wakes / peer.wakes : pet.wakes;
    }
    pet->setNapping(false);
}

BENCHMARK(PetWalkingBesideXpenguins)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(PetNappingBesideSleepingOneko)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    desktop.stop();
    vesk::bench::endProgram();
    return result;
}
