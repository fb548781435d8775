// Starting a keep-awake desk session until logind lists its idle lock, against `systemd-inhibit
// --what=idle` taking the same lock, on a private system bus with dbusmock's logind. Each side runs
// 20 times; the figures are medians. Goal: ours at most 1.2 times systemd-inhibit's.
#include "app/desk/DeskSessions.h"
#include "app/focus/FocusCycleController.h"
#include "bench/Median.h"
#include "bench/OffscreenApplication.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/power/linux/InhibitAssertions.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace {

using namespace vesk;

constexpr int runs = 20;

// How many idle locks logind lists now.
int idleLocks(const QDBusConnection& system)
{
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), system);
    const QDBusMessage reply = manager.call(QStringLiteral("ListInhibitors"));
    // A failed call gives -1, which matches neither count waited for, so `until` simply asks
    // again.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return -1;
    int count = 0;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        quint32 uid = 0, pid = 0;
        list.beginStructure();
        // The fields must be read in the order logind sends them, all six, even though only the
        // first is used.
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        // One lock can cover several things, joined by colons: "sleep:idle" adds one, "sleep" adds
        // nothing.
        count += what.split(u':').contains(QStringLiteral("idle"));
    }
    list.endArray();
    return count;
}

// Milliseconds from `start` until logind lists `expected` idle locks; -1 past 10 s.
double until(const QDBusConnection& system, int expected, const QElapsedTimer& start)
{
    // Each look is a blocking call to logind, so the result is only as fine as one round trip, the
    // same for both sides. Events are handled between looks so that work queued in this process
    // can go on.
    while (idleLocks(system) != expected) {
        if (start.elapsed() > 10000)
            return -1;
        QCoreApplication::processEvents();
    }
    return double(start.nsecsElapsed()) / 1e6;
}

// Each run takes one lock, waits to see it and gives it back before the other side starts. A third
// connection does the watching, so both sides are judged by what logind lists and not by their own
// report.
void BM_DeskSessionHoldBesideSystemdInhibit(benchmark::State& state)
{
    bench::offscreenApplication("DeskSessionHoldBench");
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("systemd-inhibit"));
    if (peer.isEmpty()) {
        state.SkipWithError("systemd-inhibit is not installed");
        return;
    }
    test::TestEnvironment home;
    test::PrivateBus system(test::PrivateBus::Kind::system);
    test::PrivateBus session(test::PrivateBus::Kind::session);
    // The template is started only once both buses are up, as it needs the system bus to live on.
    if (!system.start() || !session.start()
        || !system.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"))) {
        state.SkipWithError("no private bus with logind");
        return;
    }
    const QDBusConnection watcher = QDBusConnection::connectToBus(system.address(), QStringLiteral("bench-watch"));
    platform::clock::SystemClock clock;
    auto defaults = platform::defaults::Defaults::isolated(home.makeFolder(QStringLiteral("defaults")));
    platform::power::InhibitAssertions assertions(
        QDBusConnection::connectToBus(session.address(), QStringLiteral("bench-session")),
        QDBusConnection::connectToBus(system.address(), QStringLiteral("bench-system")));
    // Declared after the clock, defaults and assertions it is given, so it is destroyed before
    // them.
    DeskSessions sessions(DeskSessions::Platform{clock, *defaults, &assertions});
    FocusCycleController focus(*defaults, clock);
    // The model's own wiring: every reported focus change reaches the desk sessions.
    QObject::connect(&focus, &FocusCycleController::changed, &sessions, &DeskSessions::applyPower);

    QProcessEnvironment peerEnvironment = QProcessEnvironment::systemEnvironment();
    // Without this the child would look for logind on the machine's own system bus, and the
    // watcher would never see its lock.
    peerEnvironment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system.address());

    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer start;
            start.start();
            focus.startSingle(clock.now().adding(1500), QStringLiteral("Work"), true);
            ours.push_back(until(watcher, 1, start));
            focus.stop();
            // The list must be empty again before the next start: a lock left over would satisfy
            // the wait for one at once and give a time near zero.
            until(watcher, 0, start);

            QProcess inhibit;
            inhibit.setProcessEnvironment(peerEnvironment);
            // Restarted before the launch, so that starting the process counts towards the peer's
            // time.
            start.restart();
            // The lock is held while `sleep 60` runs, well beyond the 10 s that `until` waits, so
            // it can't run out before it is seen.
            inhibit.start(peer,
                {QStringLiteral("--what=idle"), QStringLiteral("--who=Tallowmere Desk Session"),
                    QStringLiteral("--why=Keep this computer awake until the desk session ends."),
                    QStringLiteral("--mode=block"), QStringLiteral("sleep"), QStringLiteral("60")});
            theirs.push_back(until(watcher, 1, start));
            // logind drops a lock when its holder's descriptor closes, so ending the process is
            // enough to release it.
            inhibit.kill();
            inhibit.waitForFinished();
            until(watcher, 0, start);
        }
    }
    // One missed lock throws out the whole result, because a -1 among the samples would pull the
    // median down and look like a fast run.
    if (std::ranges::count(ours, -1.0) || std::ranges::count(theirs, -1.0)) {
        state.SkipWithError("a lock never showed in logind's list");
        return;
    }
    state.counters["ours_ms"] = bench::median(ours);
    state.counters["systemd_inhibit_ms"] = bench::median(theirs);
    state.counters["ratio"] = bench::median(ours) / bench::median(theirs);
}

// The time the library reports spans all the runs of both sides, releases included; the comparison
// is in the counters.
BENCHMARK(BM_DeskSessionHoldBesideSystemdInhibit)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
