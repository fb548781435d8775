#pragma once

// The desktop the pet benchmarks walk on: openbox and a tint2 panel of 40 pixels along the bottom
// that reserves its strip, started beside the program on its display.
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskApp.h"
#include "bench/InProcessProgram.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <memory>
#include <vector>

namespace vesk::bench {

// A peer program; Debian installs some among the games, outside the usual PATH.
inline QString peerProgram(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/games")}) : found;
}

class PetDesktop {
public:
    bool started() const { return !m_processes.empty(); }

    void start()
    {
        run(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        cpuOver(1);
        const QString rc = qEnvironmentVariable("HOME") + QStringLiteral("/tint2rc");
        QFile file(rc);
        if (file.open(QIODevice::WriteOnly))
            file.write("panel_items = T\npanel_position = bottom center horizontal\npanel_size = 100% 40\n"
                       "strut_policy = follow_size\nautohide = 0\n");
        file.close();
        run(QStringLiteral("tint2"), {QStringLiteral("-c"), rc});
    }

    // Before the program ends: the panel and the window manager go first.
    void stop()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
        m_processes.clear();
    }

private:
    void run(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        process->waitForStarted();
        m_processes.push_back(std::move(process));
    }

    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The program's pet walking the panel of `desktop` (started on first use), the pointer resting in a
// corner away from it; none, with the benchmark skipped, when the program, tint2 or one of `peers`
// is missing or the pet does not walk. Without `bubbles` its own phrases and invitations stay out of
// the measured turns.
inline DeskCompanion* walkingPet(
    benchmark::State& state, PetDesktop& desktop, const QStringList& peers, bool bubbles = true)
{
    Program& p = program();
    QStringList missing;
    for (const QString& peer : QStringList{QStringLiteral("tint2")} + peers)
        if (peerProgram(peer).isEmpty())
            missing << peer;
    if (!p.main || !missing.isEmpty()) {
        const QString why = p.main ? QStringLiteral("missing: ") + missing.join(QStringLiteral(", "))
                                   : QStringLiteral("the program did not start");
        state.SkipWithError(qPrintable(why));
        return nullptr;
    }
    if (!desktop.started())
        desktop.start();
    DeskCompanion& pet = p.main->app()->quickPanel().pet();
    if (!bubbles)
        pet.setBubbles(false);
    pet.setEnabled(true);
    if (!runUntil([&] { return pet.status() == QStringLiteral("Walking along the panel"); }, 20)) {
        state.SkipWithError(qPrintable(QStringLiteral("the pet does not walk the panel: ") + pet.status()));
        return nullptr;
    }
    QProcess::execute(
        QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
    return &pet;
}

} // namespace vesk::bench
