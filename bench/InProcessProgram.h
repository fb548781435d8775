#pragma once

// The whole main program started inside a benchmark process, for CPU figures of what it shows. It
// runs on the current X display, or on a private Xvfb started through xvfb-run when there is none,
// with settings and data in a folder of its own.
#include "app/shell/MainProgram.h"
#include "platform/services/Services.h"
#include "platform/services/UnixSignals.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace vesk::bench {

inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The CPU the process spent while its event loop ran for `seconds`.
inline double cpuOver(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    const double before = processSeconds();
    loop.exec();
    return processSeconds() - before;
}

// Runs the event loop until `done` holds or `seconds` pass.
inline bool runUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        cpuOver(0.05);
    }
    return true;
}

// Each of the benchmark's iterations is the process's CPU over `seconds` of its event loop.
inline void measureCpu(benchmark::State& state, double seconds)
{
    for (auto _ : state) {
        const double cpu = cpuOver(seconds);
        state.SetIterationTime(seconds);
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_percent"] = 100 * cpu / seconds;
    }
}

struct Program {
    std::unique_ptr<test::TestEnvironment> home;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<MainProgram> main;
};

// The program once started, so that it can end before exit: Qt's own statics are gone by the time
// a static Program would be destroyed, and its windows' teardown needs them.
inline Program*& startedProgram()
{
    static Program* started = nullptr;
    return started;
}

// The program, started once; `main` is none when it did not start. `before` runs once the
// environment is set, before the program starts.
inline Program& program(const std::function<void()>& before = {})
{
    static Program p = [&] {
        Program made;
        made.home = std::make_unique<test::TestEnvironment>();
        platform::preferX11();
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        if (before)
            before();
        made.application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        // Without the dashboard, as the login item starts it.
        made.main =
            std::make_unique<MainProgram>(MainProgram::Environment{platform::Services::fromEnvironment(), true, {}});
        if (made.main->start())
            cpuOver(3); // start-up reads settle
        else
            made.main.reset();
        return made;
    }();
    startedProgram() = &p;
    return p;
}

// Ends the program, if one started, while Qt is still whole.
inline void endProgram()
{
    if (Program* p = startedProgram()) {
        p->main.reset();
        p->application.reset();
    }
}

// The benchmarks' main: without a display, once more under a private X server.
inline int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("VESK_BENCH_XVFB")) {
        qputenv("VESK_BENCH_XVFB", "1");
        std::vector<char*> wrapped{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
            const_cast<char*>("-screen 0 1512x982x24 -nolisten tcp")};
        for (int i = 0; i < argc; ++i)
            wrapped.push_back(argv[i]);
        wrapped.push_back(nullptr);
        execvp("xvfb-run", wrapped.data());
        perror("xvfb-run");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vesk::bench
