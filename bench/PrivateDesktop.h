#pragma once

// A desktop of the benchmark's own: a private X server with openbox, a session bus and a sound
// server, which this process and everything it starts are pointed at.
#include "bench/InProcessProgram.h"
#include "tests/support/TestServers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace vesk::bench {

struct PrivateDesktop {
    test::PrivateDisplay display;
    test::PrivateBus bus;
    test::PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_bench")}};

    // Empty once all three run and the environment names them; else what failed.
    QString start()
    {
        if (!display.start(QStringLiteral("1920x1080")) || !display.startWindowManager() || !bus.start()
            || !pulse.start())
            return display.error() + bus.error() + pulse.error();
        bus.exportEnvironment();
        pulse.exportEnvironment();
        qputenv("DISPLAY", display.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return {};
    }
};

// The desktop that `programOnDesktop` started, once.
inline PrivateDesktop*& sharedDesktop()
{
    static PrivateDesktop* desktop = nullptr;
    return desktop;
}

// The whole main program in this process on a private desktop, started once; `before` runs first
// (files the program reads as it starts). None, with the benchmark skipped, when it did not start.
inline Program* programOnDesktop(benchmark::State& state, const std::function<void()>& before = {})
{
    Program& p = program([&] {
        if (before)
            before();
        sharedDesktop() = new PrivateDesktop;
        if (const QString error = sharedDesktop()->start(); !error.isEmpty())
            qWarning("%s", qPrintable(error));
    });
    if (!p.main) {
        state.SkipWithError("the main program did not start");
        return nullptr;
    }
    return &p;
}

// Ends the program while its desktop still runs, then the desktop.
inline void endProgramOnDesktop()
{
    endProgram();
    delete sharedDesktop();
    sharedDesktop() = nullptr;
}

// Turns the event loop without resting until `done` holds, at most `seconds`: a timed wait ends the
// moment the change shows. False when it never came.
inline bool spinUntil(const std::function<bool()>& done, double seconds = 10)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Runs xdotool to its end while the event loop turns.
inline void xdotool(const QStringList& arguments)
{
    QProcess tool;
    QEventLoop loop;
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (tool.waitForStarted())
        loop.exec();
}

} // namespace vesk::bench
