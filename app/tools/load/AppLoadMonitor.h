#pragma once

#include "app/tools/load/AppLoad.h"
#include "app/tools/load/AppLoadReader.h"
#include "platform/clock/Clock.h"

#include <QObject>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

namespace platform::executor {
class Executor;
}
namespace platform::windows {
class ClientWindows;
struct ClientWindow;
} // namespace platform::windows
namespace platform::workspace {
class Workspace;
}

namespace vesk {

// The busiest applications and the processor's temperature, sampled in a loop while the launcher's
// busy page shows: the first figures 0.7 s after starting, then every 2 s. Sampling runs off the
// main thread; the list and the temperature are published on it. Main thread only.
class AppLoadMonitor final : public QObject {
    Q_OBJECT

public:
    static constexpr double firstPause = 0.7;
    static constexpr double pause = 2.0;
    static constexpr std::size_t maxApps = 12;

    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        const platform::workspace::Workspace& workspace;
        platform::windows::ClientWindows& windows;
        QString proc = QStringLiteral("/proc");
        QString sys = QStringLiteral("/sys");
    };

    explicit AppLoadMonitor(Platform platform, QObject* parent = nullptr);
    ~AppLoadMonitor() override;

    // The applications using the most processor time, at most 12; empty until the first figures.
    const std::vector<AppLoad>& apps() const { return m_apps; }
    std::optional<double> temperature() const { return m_temperature; }
    bool running() const { return m_running; }

    // Starts the loop; does nothing while it runs.
    void start();
    // Ends the loop; the list and the temperature stay as they are.
    void stop();
    // Asks the application to quit: its windows are asked to close, else its process is asked to
    // end, only while that pid still runs the program it ran when sampled.
    void quit(const AppLoad& app);
    // Shows one pass's figures, as a pass does when its sample arrives.
    void publish(std::vector<AppLoad> apps, std::optional<double> temperature);

    // The listed applications from one interval's loads: named from `apps`, the pid of the process
    // owning a window (else the oldest), ranked by whole percent and then memory, at most 12.
    static std::vector<AppLoad> rank(const std::vector<AppLoadReader::Load>& loads,
        const AppLoadReader::Samples& current, const AppLoadReader::Applications& apps,
        const std::vector<platform::windows::ClientWindow>& windows);

signals:
    void appsChanged();
    void temperatureChanged();

private:
    void pass();

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    const platform::workspace::Workspace& m_workspace;
    platform::windows::ClientWindows& m_windows;
    QString m_proc;
    QString m_sys;

    std::vector<AppLoad> m_apps;
    std::optional<double> m_temperature;
    bool m_running = false;
    std::stop_source m_stop;
    platform::clock::Handle m_next;
    AppLoadReader::Applications m_known;
    AppLoadReader::Samples m_previous;
    double m_previousAt = 0;
};

} // namespace vesk
