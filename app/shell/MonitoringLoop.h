#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/shell/readings/CPUTicks.h"
#include "app/shell/readings/Route.h"
#include "app/shell/readings/WiFiReading.h"
#include "platform/clock/Clock.h"
#include "shared/ActivityTrace.h"
#include "shared/Battery.h"
#include "shared/Date.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/TrafficCounter.h"
#include "shared/TrafficRate.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace platform::executor {
class Executor;
}
namespace platform::network {
class Network;
class PathMonitor;
} // namespace platform::network
namespace platform::performance {
class Performance;
}
namespace platform::power {
class Power;
}
namespace platform::volumes {
class Volumes;
}

namespace vesk {

class PanelServices;
class RemindersService;
class SoundOutput;
class StorageModel;
class WeatherService;

// The heartbeat of the central model: the one-second loop that runs while the dashboard or the notch
// panel is shown, its route monitor, the full refresh of the slow readings, traffic and CPU/GPU
// sampling for what is on screen, and the Desktop Bar's lighter metering. Main thread only.
class MonitoringLoop final : public QObject {
    Q_OBJECT

public:
    static constexpr double tickPause = 1;
    static constexpr double soundReadInterval = 5;
    static constexpr double slowReadInterval = 10;
    static constexpr std::size_t trafficLimit = 45;
    static constexpr double barFastPause = 4;
    static constexpr double barSlowPause = 30;
    static constexpr double barBatteryInterval = 30;

    // What the loop reads and refreshes.
    struct Sources {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::power::Power& power;
        platform::performance::Performance& performance;
        platform::network::Network& network;
        platform::volumes::Volumes& volumes;
        SoundOutput& sound;
        StorageModel& storage;
        PanelServices& services;
        WeatherService& weather;
        RemindersService& reminders;
    };

    explicit MonitoringLoop(Sources sources, QObject* parent = nullptr);
    ~MonitoringLoop() override;

    const std::optional<Battery>& battery() const { return m_battery; }
    const std::optional<Route>& route() const { return m_route; }
    const std::optional<WiFiReading>& wifi() const { return m_wifi; }
    const std::vector<TrafficRate>& traffic() const { return m_traffic; }
    const std::map<Module, ActivityTrace>& activityTraces() const { return m_activityTraces; }
    const std::map<Module, InstrumentReading>& performance() const { return m_performance; }
    std::optional<Date> lastUpdate() const { return m_lastUpdate; }

    // The dashboard's module and the overview's dials, which decide what is sampled.
    void setShown(Module module, std::vector<Module> dials);
    void setDashboardActive(bool active);
    void setQuickPanelVisible(bool visible, const std::vector<Module>& modules);
    void setDesktopBarModules(const std::set<DesktopBarModule>& modules);
    const std::set<DesktopBarModule>& desktopBarModules() const { return m_barModules; }
    // One full refresh; `done` runs on the main thread once it finished.
    void refresh(std::function<void()> done = {});
    bool monitoring() const { return m_monitoring != nullptr; }
    bool barMetering() const { return m_barMetering != nullptr; }
    // The network module is on screen, so traffic is sampled.
    bool showsTraffic() const;
    void clearTraffic();

signals:
    void batteryChanged();
    void routeChanged();
    void wifiChanged();
    void trafficChanged();
    void activityTracesChanged();
    void performanceChanged();
    void lastUpdateChanged();
    // The readings moved on (a full refresh ended, the route changed, or the loop stopped); the
    // widget snapshot is due to be published.
    void readingsUpdated();

private:
    struct Loop;
    struct BarMetering;
    struct PreviousCounter {
        QString name;
        TrafficCounter counter;
        double time = 0; // continuous clock
    };

    void updateMonitoring();
    void run(const std::shared_ptr<Loop>& loop);
    void scheduleTick(const std::shared_ptr<Loop>& loop);
    void tick(const std::shared_ptr<Loop>& loop);
    void leave(const std::shared_ptr<Loop>& loop);
    void refresh(std::stop_token stop, std::function<void()> done);
    void updateRoute(const Route& route);
    void sampleTraffic();
    void samplePerformance();
    bool showsPerformance(Module module) const;
    void meterBar(const std::shared_ptr<BarMetering>& metering);

    Sources m_sources;
    platform::clock::Clock& m_clock;

    std::optional<Battery> m_battery;
    std::optional<Route> m_route;
    std::optional<WiFiReading> m_wifi;
    std::vector<TrafficRate> m_traffic;
    std::map<Module, ActivityTrace> m_activityTraces;
    std::map<Module, InstrumentReading> m_performance;
    std::optional<Date> m_lastUpdate;

    Module m_module = Module::overview;
    std::vector<Module> m_dials;
    platform::network::PathMonitor* m_monitor = nullptr; // owned by the loop that made it
    std::optional<Date> m_lastSlowRead;
    bool m_dashboardActive = false;
    bool m_quickPanelVisible = false;
    std::set<Module> m_quickPanelModules;
    std::shared_ptr<Loop> m_monitoring;
    QUuid m_monitorGeneration = QUuid::createUuid();
    std::optional<PreviousCounter> m_previousCounter;
    std::optional<CPUTicks> m_previousCPU;
    std::shared_ptr<BarMetering> m_barMetering;
    std::set<DesktopBarModule> m_barModules;
};

} // namespace vesk
