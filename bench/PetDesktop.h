#pragma once

// The desktop the pet benchmarks walk on: openbox and a tint2 panel of 40 pixels along the bottom
// that reserves its strip, started beside the program on its display.
#include "bench/InProcessProgram.h"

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

} // namespace vesk::bench
