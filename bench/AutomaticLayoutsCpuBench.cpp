// What watching the power sources for automatic layouts costs the whole main program on a private
// X server, while the UPower mock on a private system bus changes the battery's percentage every
// second, beside `upower --monitor-detail` on the same bus in the same run. Our share is the
// program with the rules on minus the program with them off, in alternating turns of 30 s so both
// see the same load; both figures are CPU seconds over the 120 s the rules were on.
// Goal: our share at most upower's.
#include "app/desk/SmartLayoutSettings.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskApp.h"

#include "bench/InProcessProgram.h"
#include "bench/ProcessFigures.h"
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

using namespace vesk;

constexpr double turn = 30;
constexpr int rounds = 4;

std::unique_ptr<test::PrivateBus>& systemBus()
{
    static std::unique_ptr<test::PrivateBus> bus;
    return bus;
}

// The system bus with UPower, made before the program connects to it.
void startSystemBus()
{
    auto bus = std::make_unique<test::PrivateBus>(test::PrivateBus::Kind::system);
    if (!bus->start() || !bus->startTemplate(QStringLiteral("upower"), QStringLiteral("org.freedesktop.UPower")))
        return;
    bus->exportEnvironment();
    systemBus() = std::move(bus);
}

void BM_AutomaticLayoutsBesideUpowerMonitor(benchmark::State& state)
{
    bench::Program& p = bench::program(startSystemBus);
    const QString upower = QStandardPaths::findExecutable(QStringLiteral("upower"));
    if (!p.main || !systemBus() || upower.isEmpty()) {
        state.SkipWithError("the program, the UPower mock or upower is missing");
        return;
    }
    QDBusInterface mock(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::systemBus());
    const QDBusReply<QString> battery = mock.call(QStringLiteral("AddDischargingBattery"), QStringLiteral("mock_BAT"),
        QStringLiteral("Mock Battery"), 80.0, qint64(7200));
    if (!battery.isValid()) {
        state.SkipWithError("the UPower mock gave no battery");
        return;
    }
    // The percentage moves every second, for both sides to hear.
    double percentage = 80;
    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, [&] {
        percentage = percentage <= 5 ? 80 : percentage - 0.5;
        mock.call(QDBus::NoBlock, QStringLiteral("SetDeviceProperties"),
            QVariant::fromValue(QDBusObjectPath(battery.value())),
            QVariantMap{{QStringLiteral("Percentage"), percentage}});
    });
    changes.start(1000);

    QProcess monitor;
    monitor.setStandardOutputFile(QProcess::nullDevice());
    monitor.start(upower, {QStringLiteral("--monitor-detail")});
    if (!monitor.waitForStarted()) {
        state.SkipWithError("upower --monitor-detail did not start");
        return;
    }
    bench::cpuOver(3);

    SmartLayoutSettings& rules = p.main->app()->quickPanel().smartLayouts();
    rules.assign(QStringLiteral("laptop"), SmartLayoutSettings::Rule::battery);
    for (auto _ : state) {
        double on = 0, off = 0;
        const double peerBefore = bench::cpuSeconds(monitor.processId());
        for (int round = 0; round < rounds; ++round) {
            rules.setEnabled(true);
            bench::cpuOver(1);
            on += bench::cpuOver(turn);
            rules.setEnabled(false);
            bench::cpuOver(1);
            off += bench::cpuOver(turn);
        }
        // The peer ran through both halves; half its time stands beside the rules' 120 s.
        const double peer = (bench::cpuSeconds(monitor.processId()) - peerBefore) / 2;
        state.SetIterationTime(2 * rounds * turn);
        state.counters["ours_cpu_s"] = on - off;
        state.counters["upower_cpu_s"] = peer;
        state.counters["ours_over_upower"] = peer > 0 ? (on - off) / peer : on - off;
    }
    monitor.kill();
    monitor.waitForFinished();
}

BENCHMARK(BM_AutomaticLayoutsBesideUpowerMonitor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgram();
    systemBus().reset();
    return result;
}
