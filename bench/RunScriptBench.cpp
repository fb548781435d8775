// scripts/run on a built tree: the seconds from starting the script to the exec of the main
// program, when nothing needs building (the median of five runs; each program is ended as soon as
// it is exec'd). TALLOWMERE_RUN_SCRIPT may name another script to time in the same way.
// Goal: at most 1 s.
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace vesk;

QString script()
{
    // An unset and an empty variable both give an empty array, so either one falls back to the
    // tree's own script.
    const QByteArray other = qgetenv("TALLOWMERE_RUN_SCRIPT");
    return other.isEmpty() ? QStringLiteral(VESK_SOURCE_DIR "/scripts/run") : QString::fromLocal8Bit(other);
}

void BM_RunScriptToExec(benchmark::State& state)
{
    // QCoreApplication keeps a reference to argc and the argv pointer, so all three are static and
    // last as long as the application does.
    static int argc = 1;
    static char name[] = "RunScriptBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    test::TestEnvironment home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TALLOWMERE_SIMULATE"), QStringLiteral("all"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    // The /proc link below resolves to the real file, so the bundle's path is resolved too; a
    // symlink left in it would never compare equal.
    const QString program = QFileInfo(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere")).canonicalFilePath();

    for (auto _ : state) {
        std::vector<double> runs;
        for (int run = 0; run < 5; ++run) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            // Taken before start(), so creating the process and loading bash count towards the
            // figure.
            const auto begin = std::chrono::steady_clock::now();
            process.start(QStringLiteral("bash"), {script()});
            if (!process.waitForStarted(5000)) {
                state.SkipWithError("bash did not start");
                return;
            }
            // An exec keeps the process id, so this one link first leads to bash and then to the
            // program. A program run as a child of the script would not show up here.
            const QString exe = QStringLiteral("/proc/%1/exe").arg(process.processId());
            bool exec = false;
            while (process.state() == QProcess::Running
                && std::chrono::steady_clock::now() - begin < std::chrono::seconds(120)) {
                if (QFileInfo(exe).canonicalFilePath() == program) {
                    exec = true;
                    break;
                }
                // The poll interval bounds the resolution: the exec is noticed about a millisecond
                // late at worst on an idle machine, little beside a goal of 1 s.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Read before the kill, so ending the program is not counted.
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            process.kill();
            process.waitForFinished();
            if (!exec) {
                state.SkipWithError("the script never started the program");
                return;
            }
            runs.push_back(seconds);
        }
        std::sort(runs.begin(), runs.end());
        // Five sorted runs give index 5 / 2 = 2, the third value, with two on either side.
        state.counters["run_to_exec_s"] = runs[runs.size() / 2];
        double load[3] = {};
        // getloadavg returns how many samples it filled in, or -1 on failure, so the counter is
        // left out when there is no reading.
        if (::getloadavg(load, 3) > 0)
            state.counters["load_average_1min"] = load[0];
    }
}
BENCHMARK(BM_RunScriptToExec)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
