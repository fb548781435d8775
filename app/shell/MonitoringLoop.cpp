/*
 * Takes readings in a chain of passes where one pass arranges the next after its own work, so the
 * passes of one loop do not overlap. Showing the dashboard or the quick panel creates a Loop;
 * run() starts its route monitor and a full refresh, whose end leads to scheduleTick() and tick().
 * A tick samples the quick readings and turns into another full refresh when the slow ones are
 * due. Hiding both calls leave(), which sets the stop flag that pending callbacks test. The
 * Desktop Bar has a separate chain in meterBar(), which leaves the reading to the main loop while
 * that runs.
 */
#include "app/shell/MonitoringLoop.h"

#include "app/panel/PanelServices.h"
#include "app/services/reminders/RemindersService.h"
#include "app/services/weather/WeatherService.h"
#include "app/shell/readings/PerformanceReadings.h"
#include "app/shell/SoundOutput.h"
#include "app/shell/StorageModel.h"
#include "app/shell/readings/PowerHardware.h"
#include "app/shell/readings/NetworkHardware.h"
#include "app/storage/Volume.h"
#include "platform/executor/Executor.h"
#include "platform/network/Network.h"
#include "shared/Observed.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

namespace {

void refreshServices(PanelServices& services)
{
    // A player whose notices the loop follows is read only when they cannot tell.
    services.music().refreshMeteredMusic();
    services.agenda().refresh(false);
}

} // namespace

// One run of the loop. Pending callbacks share ownership, so they can still test the stop flag
// after m_monitoring has let go of it.
struct MonitoringLoop::Loop {
    // Compared with m_monitorGeneration to drop route reports that an earlier loop's monitor had
    // queued.
    QUuid generation;
    std::stop_source stop;
    platform::clock::Handle sleep;
    std::unique_ptr<platform::network::PathMonitor> monitor;
    std::optional<double> lastSoundRead; // continuous clock
};

// One run of the bar's metering with a fixed set of modules; another set gets a new object instead
// of changing this one.
struct MonitoringLoop::BarMetering {
    std::set<DesktopBarModule> modules;
    std::stop_source stop;
    platform::clock::Handle sleep;
    std::optional<Date> lastBattery; // absent: read at the next pass

    bool has(DesktopBarModule module) const { return modules.contains(module); }
};

MonitoringLoop::MonitoringLoop(Sources sources, QObject* parent)
    : QObject(parent), m_sources(sources), m_clock(sources.clock)
{}

MonitoringLoop::~MonitoringLoop()
{
    if (m_monitoring)
        leave(m_monitoring);
    m_barMetering.reset();
}

void MonitoringLoop::setShown(Module module, std::vector<Module> dials)
{
    // Stored without starting or stopping anything; the next tick samples by the new values.
    m_module = module;
    m_dials = std::move(dials);
}

// ---- switching the loop ----

void MonitoringLoop::setDashboardActive(bool active)
{
    m_dashboardActive = active;
    updateMonitoring();
}

void MonitoringLoop::setQuickPanelVisible(bool visible, const std::vector<Module>& modules)
{
    m_quickPanelVisible = visible;
    // A hidden panel keeps no modules, so nothing is sampled on its behalf.
    m_quickPanelModules = visible ? std::set<Module>(modules.begin(), modules.end()) : std::set<Module>();
    if (!showsTraffic())
        clearTraffic();
    updateMonitoring();
}

void MonitoringLoop::updateMonitoring()
{
    // With neither surface shown the loop ends. The traffic and the previous counters go too,
    // because a rate measured across the pause would average over time nobody was watching.
    if (!m_dashboardActive && !m_quickPanelVisible) {
        clearTraffic();
        if (m_monitoring) {
            leave(m_monitoring);
            m_monitoring.reset();
            m_sources.services.music().setLoopFollowsPlayer(false);
        }
        m_previousCPU.reset();
        emit readingsUpdated();
        return;
    }
    // One loop serves both surfaces, so showing the second while the first is up starts nothing.
    if (m_monitoring)
        return;
    m_monitorGeneration = QUuid::createUuid();
    auto loop = std::make_shared<Loop>();
    loop->generation = m_monitorGeneration;
    // Stored before the posted run() gets its turn, so hiding the surface in between finds a loop
    // to stop, and run() then returns at its first test.
    m_monitoring = loop;
    m_sources.services.music().setLoopFollowsPlayer(true);
    m_sources.executor.post(this, [this, loop] { run(loop); });
}

void MonitoringLoop::run(const std::shared_ptr<Loop>& loop)
{
    if (loop->stop.stop_requested())
        return;
    loop->monitor = m_sources.network.makePathMonitor();
    m_monitor = loop->monitor.get();
    QPointer<MonitoringLoop> self(this);
    const QUuid generation = loop->generation;
    // The path is turned into a Route before posting, so the task carries its own value. The
    // generation is tested inside the task, since the loop may have been replaced while the task
    // was queued.
    loop->monitor->start([self, generation](const platform::network::NetworkPath& path) {
        const Route route = Route::fromPath(path);
        if (!self)
            return;
        self->m_sources.executor.post(self.data(), [self, generation, route] {
            if (self->m_monitorGeneration == generation && self->m_monitor)
                self->updateRoute(route);
        });
    });
    // The first tick is scheduled when this refresh ends, so slow hardware delays the ticks
    // instead of piling them up.
    refresh(loop->stop.get_token(), [self, loop] {
        if (self)
            self->scheduleTick(loop);
    });
}

void MonitoringLoop::scheduleTick(const std::shared_ptr<Loop>& loop)
{
    if (loop->stop.stop_requested())
        return;
    QPointer<MonitoringLoop> self(this);
    // A pause after the previous tick's work, not a fixed rate.
    loop->sleep = m_clock.after(tickPause, [self, loop] {
        if (self)
            self->tick(loop);
    });
}

void MonitoringLoop::tick(const std::shared_ptr<Loop>& loop)
{
    if (loop->stop.stop_requested())
        return;
    const double now = m_clock.continuous();
    // With a read at 100 s, the first tick at 105 s or later reads again. A tick that finds a
    // volume write under way leaves lastSoundRead alone, so the next one tries again instead of
    // waiting another five seconds.
    if (!m_sources.sound.writing() && (!loop->lastSoundRead || now - *loop->lastSoundRead >= soundReadInterval)) {
        m_sources.sound.read(false);
        loop->lastSoundRead = now;
    }
    sampleTraffic();
    samplePerformance();
    refreshServices(m_sources.services);
    // Due on the first tick without a stamp, which includes the one after a route change, and
    // otherwise ten seconds after the last full refresh that kept its route.
    if (!m_lastSlowRead || m_clock.wallSince(*m_lastSlowRead) >= slowReadInterval) {
        QPointer<MonitoringLoop> self(this);
        refresh(loop->stop.get_token(), [self, loop] {
            if (self)
                self->scheduleTick(loop);
        });
        // The refresh schedules the next tick itself; falling through would start a second chain
        // of ticks in the same loop.
        return;
    }
    scheduleTick(loop);
}

// Ends one loop for good. The stop flag covers callbacks that are already queued, and the
// cancelled sleep covers the one still waiting.
void MonitoringLoop::leave(const std::shared_ptr<Loop>& loop)
{
    loop->stop.request_stop();
    loop->sleep.cancel();
    if (loop->monitor) {
        loop->monitor->cancel();
        // Compared before the reset below, while the loop still holds its monitor's address.
        if (m_monitor == loop->monitor.get())
            m_monitor = nullptr; // a newer loop's monitor is left alone
        loop->monitor.reset();
    }
}

// ---- route ----

void MonitoringLoop::updateRoute(const Route& route)
{
    // A repeated report must stop here, or it would force a full refresh on the next tick. Without
    // a current monitor the loop has ended and the report is stale.
    if (!m_monitor || m_route == route)
        return;
    // The graph belongs to one interface in one status. A route that differs in other respects
    // keeps its history.
    if (!m_route || m_route->interface != route.interface || m_route->status != route.status)
        clearTraffic();
    assignObserved(this, m_route, std::optional<Route>(route), &MonitoringLoop::routeChanged);
    // The old Wi-Fi reading goes at once when the route leaves Wi-Fi; on a Wi-Fi route it stays
    // until the refresh brings a new one.
    if (!route.wifi)
        assignObserved(this, m_wifi, std::optional<WiFiReading>(), &MonitoringLoop::wifiChanged);
    // Makes the next tick a full refresh, so readings tied to the route do not wait out the ten
    // seconds.
    m_lastSlowRead.reset();
    emit readingsUpdated();
}

// ---- full refresh ----

void MonitoringLoop::refresh(std::function<void()> done)
{
    // A default token has no stop source behind it, so this refresh cannot be stopped by a loop
    // that ends.
    refresh(std::stop_token(), std::move(done));
}

// Works in two steps: services, weather, reminders and sound are asked at once, then Wi-Fi,
// battery and volumes are read as executor work and stored by the completion handler.
void MonitoringLoop::refresh(std::stop_token stop, std::function<void()> done)
{
    refreshServices(m_sources.services);
    m_sources.weather.refreshIfNeeded();
    m_sources.reminders.refreshIfNeeded();
    m_sources.sound.read(true);

    // A copy of the route as it is now: the work reads Wi-Fi for it, and the handler compares it
    // with the route of that later moment.
    const std::optional<Route> route = m_route;
    struct Slow {
        std::optional<WiFiReading> wifi;
        std::optional<Battery> battery;
        std::vector<Volume> volumes;
    };
    // The work gets pointers to the sources and not to this object, which may be gone before it
    // ends. The sources themselves must outlive the work.
    platform::network::Network* network = &m_sources.network;
    platform::power::Power* power = &m_sources.power;
    platform::volumes::Volumes* volumes = &m_sources.volumes;
    QPointer<MonitoringLoop> self(this);
    m_sources.executor.run(
        [route, network, power, volumes](std::stop_token) {
            Slow slow;
            if (route && route->wifi)
                slow.wifi = NetworkHardware::wifi(*network, route->interface);
            slow.battery = PowerHardware::read(*power);
            slow.volumes = Volume::list(*volumes);
            return slow;
        },
        [self, route, done = std::move(done)](Slow slow) {
            // With the model gone the results are dropped and done is not called.
            if (!self)
                return;
            MonitoringLoop& model = *self;
            assignObserved(&model, model.m_battery, slow.battery, &MonitoringLoop::batteryChanged);
            model.m_sources.storage.setVolumes(std::move(slow.volumes));
            const Date now = model.m_clock.now();
            // If the route changed during the read, the Wi-Fi result describes the old one and is
            // dropped. The stamp then stays as updateRoute() left it, absent, so the next tick
            // reads again. Battery and volumes do not depend on the route and are stored either
            // way.
            if (model.m_route == route) {
                assignObserved(&model, model.m_wifi, slow.wifi, &MonitoringLoop::wifiChanged);
                model.m_lastSlowRead = now;
            }
            assignObserved(&model, model.m_lastUpdate, std::optional<Date>(now), &MonitoringLoop::lastUpdateChanged);
            emit model.readingsUpdated();
            // Called last, so the caller finds the new values in place; for the loop this is what
            // schedules the next tick.
            if (done)
                done();
        },
        stop);
}

// ---- traffic ----

bool MonitoringLoop::showsTraffic() const
{
    return m_module == Module::network || (m_quickPanelVisible && m_quickPanelModules.contains(Module::network));
}

void MonitoringLoop::sampleTraffic()
{
    std::optional<TrafficCounter> counters;
    if (showsTraffic() && m_route && m_route->interface)
        counters = NetworkHardware::counters(m_sources.network, *m_route->interface);
    // The graph is cleared on the first tick without counters. After that m_previousCounter is
    // absent, so later ticks announce nothing.
    if (!counters) {
        if (m_previousCounter)
            clearTraffic();
        return;
    }
    const QString name = *m_route->interface;
    const double now = m_clock.continuous();
    // A rate needs two counters of the same interface; the first one only sets the base. Readings
    // at 10.0 s and 11.2 s are divided over 1.2 s, the time that really passed, not over the
    // nominal pause.
    if (m_previousCounter && m_previousCounter->name == name) {
        const auto rate = counters->rates(m_previousCounter->counter, now - m_previousCounter->time);
        const auto still = [](const TrafficRate& r) { return r == TrafficRate{}; };
        // The two counters give no usable rate, so the graph starts over, with the new counter as
        // the base below.
        if (!rate) {
            assignObserved(this, m_traffic, std::vector<TrafficRate>(), &MonitoringLoop::trafficChanged);
        } else if (still(*rate) && !m_traffic.empty() && std::all_of(m_traffic.begin(), m_traffic.end(), still)) {
            // Nothing moved and nothing has: another zero would only lengthen an idle line, a
            // repaint of the graph every second for no news.
        } else {
            auto traffic = m_traffic;
            traffic.push_back(*rate);
            // Keeps the newest 45 rates: with 46, the one at the front goes.
            if (traffic.size() > trafficLimit)
                traffic.erase(traffic.begin(), traffic.end() - static_cast<std::ptrdiff_t>(trafficLimit));
            assignObserved(this, m_traffic, std::move(traffic), &MonitoringLoop::trafficChanged);
        }
    }
    // Stored even when a zero was left out of the graph, so the next rate covers just the time
    // since this tick.
    m_previousCounter = PreviousCounter{name, *counters, now};
}

void MonitoringLoop::clearTraffic()
{
    // Signals even when the graph was already empty, unlike the other assignments here.
    assignObserved<Announce::always>(this, m_traffic, std::vector<TrafficRate>(), &MonitoringLoop::trafficChanged);
    m_previousCounter.reset();
}

// ---- performance ----

bool MonitoringLoop::showsPerformance(Module module) const
{
    // The panel's own modules count whatever the dashboard does. The dashboard counts while
    // active, for its open module or, on the overview, for the modules of its dials.
    if (m_quickPanelVisible && m_quickPanelModules.contains(module))
        return true;
    if (!m_dashboardActive)
        return false;
    if (m_module == module)
        return true;
    return m_module == Module::overview && std::find(m_dials.begin(), m_dials.end(), module) != m_dials.end();
}

void MonitoringLoop::samplePerformance()
{
    // Stores the latest reading and adds its fraction to the module's trace, which is created on
    // first use. Copies are changed and then assigned, so the signals go out through
    // assignObserved().
    auto record = [this](Module module, const InstrumentReading& reading) {
        auto performance = m_performance;
        performance.insert_or_assign(module, reading);
        assignObserved(this, m_performance, std::move(performance), &MonitoringLoop::performanceChanged);
        auto traces = m_activityTraces;
        traces[module].record(reading.fraction, m_clock.now());
        assignObserved(this, m_activityTraces, std::move(traces), &MonitoringLoop::activityTracesChanged);
    };
    if (showsPerformance(Module::cpu)) {
        // CPU load is the difference between two tick counts, so the first pass records nothing
        // and only sets the base.
        const auto ticks = PerformanceReadings::cpuTicks(m_sources.performance);
        if (m_previousCPU)
            record(Module::cpu, PerformanceReadings::cpu(m_previousCPU, ticks));
        m_previousCPU = ticks;
    } else {
        // Forgotten while the CPU is off screen; otherwise the first reading on return would
        // average over the whole absence.
        m_previousCPU.reset();
    }
    if (showsPerformance(Module::gpu))
        record(Module::gpu, PerformanceReadings::gpu(m_sources.performance));
}

// ---- Desktop Bar metering ----

void MonitoringLoop::setDesktopBarModules(const std::set<DesktopBarModule>& modules)
{
    // The same set leaves the running metering and its battery stamp untouched.
    if (modules == m_barModules)
        return;
    m_barModules = modules;
    if (m_barMetering) {
        // A battery read under way still holds the old metering; the flag keeps its completion
        // from scheduling another pass.
        m_barMetering->stop.request_stop();
        m_barMetering->sleep.cancel();
        m_barMetering.reset();
    }
    // Other modules need no metering, so a set without these three is stored but starts no chain.
    const bool metered = modules.contains(DesktopBarModule::power) || modules.contains(DesktopBarModule::music)
        || modules.contains(DesktopBarModule::smart);
    if (!metered)
        return;
    auto metering = std::make_shared<BarMetering>();
    metering->modules = modules;
    m_barMetering = metering;
    m_sources.executor.post(this, [this, metering] { meterBar(metering); });
}

void MonitoringLoop::meterBar(const std::shared_ptr<BarMetering>& metering)
{
    if (metering->stop.stop_requested())
        return;
    QPointer<MonitoringLoop> self(this);
    // Arranges the next pass. The battery completion takes a copy, so it may run after this
    // function has returned, and it tests the stop flag again because the modules may have changed
    // meanwhile.
    auto sleep = [self, metering] {
        if (!self || metering->stop.stop_requested())
            return;
        // Music or smart brings a pass every 4 s or so; power alone is content with 30 s.
        const bool fast = metering->has(DesktopBarModule::music) || metering->has(DesktopBarModule::smart);
        metering->sleep = self->m_clock.after(fast ? barFastPause : barSlowPause, [self, metering] {
            if (self)
                self->meterBar(metering);
        });
    };
    // While the main loop runs it does these reads, so the pass just sleeps and the chain is ready
    // to take over again.
    if (!m_dashboardActive && !m_quickPanelVisible) {
        // A player whose notices the bar follows is read only when they cannot tell.
        if (metering->has(DesktopBarModule::smart) || metering->has(DesktopBarModule::music))
            m_sources.services.music().refreshMeteredMusic();
        if (metering->has(DesktopBarModule::smart))
            m_sources.services.agenda().refresh(false);
        // The battery has its own 30 s limit within the faster passes: read at 0 s, it is passed
        // over at 4, 8 and so on to 28 s, and read again at about 32 s.
        const bool wantsBattery = metering->has(DesktopBarModule::power) || metering->has(DesktopBarModule::smart);
        if (wantsBattery
            && (!metering->lastBattery || m_clock.wallSince(*metering->lastBattery) >= barBatteryInterval)) {
            platform::power::Power* power = &m_sources.power;
            m_sources.executor.run([power](std::stop_token) { return PowerHardware::read(*power); },
                [self, metering, sleep](std::optional<Battery> battery) {
                    if (!self)
                        return;
                    assignObserved(self.data(), self->m_battery, std::move(battery), &MonitoringLoop::batteryChanged);
                    metering->lastBattery = self->m_clock.now();
                    sleep();
                },
                metering->stop.get_token());
            // The completion above calls sleep(); going on to the call below would start a second
            // chain.
            return;
        }
    }
    sleep();
}

} // namespace vesk
