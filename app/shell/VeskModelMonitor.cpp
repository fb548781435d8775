// The heartbeat of the central model: the one-second loop that runs while the dashboard or the notch
// panel is shown, its route monitor, the full refresh of the slow readings, traffic and CPU/GPU
// sampling for what is on screen, and the Desktop Bar's lighter metering.
#include "app/shell/VeskModel.h"

#include "app/panel/PanelServices.h"
#include "app/services/RemindersService.h"
#include "app/services/WeatherService.h"
#include "app/shell/readings/PerformanceReadings.h"
#include "app/shell/readings/PowerHardware.h"
#include "app/storage/NetworkHardware.h"
#include "platform/executor/Executor.h"
#include "platform/network/Network.h"
#include "shared/Observed.h"

#include <QTimer>

#include <algorithm>

namespace vesk {

// One run of the loop, shared by the closures waiting on it. Leaving requests `stop`, so a closure
// that still holds an ended run returns at its first check, even when a newer run has begun.
struct VeskModel::Loop {
    // Equal to `m_monitorGeneration` only while this is the newest run; route reports from an
    // earlier run are dropped by that comparison.
    QUuid generation;
    std::stop_source stop;
    platform::clock::Handle sleep;
    std::unique_ptr<platform::network::PathMonitor> monitor;
    std::optional<double> lastSoundRead; // continuous clock
};

// One metering run for a fixed set of modules. A changed set ends this run and makes another, so a
// pass can rely on `modules` staying the same.
struct VeskModel::BarMetering {
    std::set<DesktopBarModule> modules;
    std::stop_source stop;
    platform::clock::Handle sleep;
    std::optional<Date> lastBattery; // absent: read at the next pass

    bool has(DesktopBarModule module) const { return modules.contains(module); }
};

// ---- switching the loop ----

void VeskModel::setDashboardActive(bool active)
{
    m_dashboardActive = active;
    updateMonitoring();
}

void VeskModel::setQuickPanelVisible(bool visible, const std::vector<Module>& modules)
{
    m_quickPanelVisible = visible;
    m_quickPanelModules = visible ? std::set<Module>(modules.begin(), modules.end()) : std::set<Module>();
    // The traffic history survives as long as the network page is selected or the panel lists it,
    // so closing the panel over the network page keeps the graph.
    if (m_module != Module::network && (!visible || !m_quickPanelModules.contains(Module::network)))
        clearTraffic();
    updateMonitoring();
}

// Brings the loop in line with the two visibility flags. A running loop is kept when the second
// surface opens and is left only when both are hidden, so repeated calls never start a second one.
void VeskModel::updateMonitoring()
{
    if (!m_dashboardActive && !m_quickPanelVisible) {
        clearTraffic();
        if (m_monitoring) {
            leave(m_monitoring);
            m_monitoring.reset();
        }
        // CPU load is the difference between two tick counts. Dropping the old count keeps the
        // next run's first reading from covering the time spent hidden.
        m_previousCPU.reset();
        publish(false, false);
        return;
    }
    if (m_monitoring)
        return;
    m_monitorGeneration = QUuid::createUuid();
    auto loop = std::make_shared<Loop>();
    loop->generation = m_monitorGeneration;
    m_monitoring = loop;
    // The run starts on the next turn of the event loop; if both surfaces are hidden again before
    // then, its stop is already requested and `run` returns at once.
    QTimer::singleShot(0, this, [this, loop] { run(loop); });
}

void VeskModel::run(const std::shared_ptr<Loop>& loop)
{
    if (loop->stop.stop_requested())
        return;
    loop->monitor = m_network.makePathMonitor();
    // A borrowed pointer: the run owns the monitor, and `leave` clears this pointer before
    // destroying it.
    m_monitor = loop->monitor.get();
    QPointer<VeskModel> self(this);
    const QUuid generation = loop->generation;
    loop->monitor->start([self, generation](const platform::network::NetworkPath& path) {
        const Route route = Route::fromPath(path);
        if (!self)
            return;
        QTimer::singleShot(0, self.data(), [self, generation, route] {
            // Checked again after the hop, because in between the model may have gone, a newer run
            // may have taken over or the loop may have been left.
            if (self && self->m_monitorGeneration == generation && self->m_monitor)
                self->updateRoute(route);
        });
    });
    // The first tick is scheduled only when this refresh completes, so ticks do not overlap the
    // initial slow readings.
    refresh(loop->stop.get_token(), [self, loop] {
        if (self)
            self->scheduleTick(loop);
    });
}

void VeskModel::scheduleTick(const std::shared_ptr<Loop>& loop)
{
    if (loop->stop.stop_requested())
        return;
    QPointer<VeskModel> self(this);
    // A pause after the previous tick's work, not a fixed rate.
    loop->sleep = m_clock.after(tickPause, [self, loop] {
        if (self)
            self->tick(loop);
    });
}

// Takes the quick readings, then continues the chain in exactly one way: through a full refresh
// when one is due, or directly through the next pause.
void VeskModel::tick(const std::shared_ptr<Loop>& loop)
{
    if (loop->stop.stop_requested())
        return;
    const double now = m_clock.continuous();
    // While a volume write is in progress the hardware may still lag behind the requested value,
    // so the read is skipped. `lastSoundRead` then stays old, and the read follows at the first
    // due tick after the writer ends.
    if (!m_volumeWriter && (!loop->lastSoundRead || now - *loop->lastSoundRead >= soundReadInterval)) {
        readAudio(false);
        loop->lastSoundRead = now;
    }
    sampleTraffic();
    samplePerformance();
    m_services->refresh();
    // An empty `m_lastSlowRead` means due now; `updateRoute` empties it to force a refresh after a
    // route change.
    if (!m_lastSlowRead || m_clock.wallSince(*m_lastSlowRead) >= slowReadInterval) {
        QPointer<VeskModel> self(this);
        refresh(loop->stop.get_token(), [self, loop] {
            if (self)
                self->scheduleTick(loop);
        });
        // The refresh schedules the next tick when it completes. Falling through would schedule
        // another and leave two chains running.
        return;
    }
    scheduleTick(loop);
}

// Stop is requested first, so work that is already queued and can no longer be cancelled still
// finds the run ended.
void VeskModel::leave(const std::shared_ptr<Loop>& loop)
{
    loop->stop.request_stop();
    loop->sleep.cancel();
    if (loop->monitor) {
        loop->monitor->cancel();
        if (m_monitor == loop->monitor.get())
            m_monitor = nullptr; // a newer loop's monitor is left alone
        loop->monitor.reset();
    }
}

// ---- route ----

void VeskModel::updateRoute(const Route& route)
{
    if (!m_monitor || m_route == route)
        return;
    // Counters belong to one interface, so rates across a change of interface or status would mean
    // nothing. A route that differs in other ways keeps its history.
    if (!m_route || m_route->interface != route.interface || m_route->status != route.status)
        clearTraffic();
    assignObserved(this, m_route, std::optional<Route>(route), &VeskModel::routeChanged);
    if (!route.wifi)
        assignObserved(this, m_wifi, std::optional<WiFiReading>(), &VeskModel::wifiChanged);
    // The next tick now does a full refresh, which fetches the Wi-Fi reading for the new route
    // without waiting out `slowReadInterval`.
    m_lastSlowRead.reset();
    publish(false, false);
}

// ---- full refresh ----

void VeskModel::refresh(std::function<void()> done)
{
    // An empty stop token never requests a stop, so a refresh asked for this way is not cancelled
    // when the loop is left.
    refresh(std::stop_token(), std::move(done));
}

// Works in two steps: services, weather, reminders and sound are handled here, while Wi-Fi,
// battery and volumes are read on the executor and applied in its completion.
void VeskModel::refresh(std::stop_token stop, std::function<void()> done)
{
    m_services->refresh();
    m_weather->refreshIfNeeded();
    m_reminders->refreshIfNeeded();
    readAudio(true);

    // The route is copied because the completion compares it with the route of that moment to
    // decide whether the Wi-Fi reading still applies.
    const std::optional<Route> route = m_route;
    struct Slow {
        std::optional<WiFiReading> wifi;
        std::optional<Battery> battery;
        std::vector<Volume> volumes;
    };
    // The job gets the sources and not the model, so it cannot touch model state from the worker.
    // The sources must outlive the job.
    platform::network::Network* network = &m_network;
    platform::power::Power* power = &m_power;
    platform::volumes::Volumes* volumes = &m_volumeSource;
    QPointer<VeskModel> self(this);
    m_executor.run(
        [route, network, power, volumes](std::stop_token) {
            Slow slow;
            if (route && route->wifi)
                slow.wifi = NetworkHardware::wifi(*network, route->interface);
            slow.battery = PowerHardware::read(*power);
            slow.volumes = Volume::list(*volumes);
            return slow;
        },
        [self, route, done = std::move(done)](Slow slow) {
            if (!self)
                return;
            VeskModel& model = *self;
            assignObserved(&model, model.m_battery, slow.battery, &VeskModel::batteryChanged);
            assignObserved(&model, model.m_volumes, std::move(slow.volumes), &VeskModel::volumesChanged);
            // Tested against the list just assigned: a picked volume that is no longer listed is
            // forgotten, so the selection cannot point at one that was unmounted.
            if (model.m_pickedVolume
                && std::none_of(model.m_volumes.begin(), model.m_volumes.end(),
                                [&](const Volume& volume) { return volume.url == *model.m_pickedVolume; }))
                assignObserved(&model, model.m_pickedVolume, std::optional<QUrl>(), &VeskModel::pickedVolumeChanged);
            const Date now = model.m_clock.now();
            // If the route changed during the job, its Wi-Fi reading is discarded and
            // `m_lastSlowRead` stays empty, so the next tick reads again. Battery and volumes do
            // not depend on the route and are kept.
            if (model.m_route == route) {
                assignObserved(&model, model.m_wifi, slow.wifi, &VeskModel::wifiChanged);
                model.m_lastSlowRead = now;
            }
            assignObserved(&model, model.m_lastUpdate, std::optional<Date>(now), &VeskModel::lastUpdateChanged);
            model.publish(false, false);
            if (done)
                done();
        },
        stop);
}

// ---- traffic ----

void VeskModel::sampleTraffic()
{
    const bool shown = m_module == Module::network
        || (m_quickPanelVisible && m_quickPanelModules.contains(Module::network));
    std::optional<TrafficCounter> counters;
    if (shown && m_route && m_route->interface)
        counters = NetworkHardware::counters(m_network, *m_route->interface);
    if (!counters) {
        // `clearTraffic` announces even an empty list, so this check keeps hidden ticks from
        // signalling each time.
        if (m_previousCounter)
            clearTraffic();
        return;
    }
    const QString name = *m_route->interface;
    const double now = m_clock.continuous();
    if (m_previousCounter && m_previousCounter->name == name) {
        // A rate needs two samples of the same interface; the first one only sets the baseline.
        // When no rate can be given the history is emptied, and the baseline stored below lets the
        // next sample start again.
        const auto rate = counters->rates(m_previousCounter->counter, now - m_previousCounter->time);
        if (!rate) {
            assignObserved(this, m_traffic, std::vector<TrafficRate>(), &VeskModel::trafficChanged);
        } else {
            auto traffic = m_traffic;
            traffic.push_back(*rate);
            // Keeps the newest samples. With a limit of 3 and 4 samples, the end minus 3 is the
            // second sample, so only the oldest is erased.
            if (traffic.size() > trafficLimit)
                traffic.erase(traffic.begin(), traffic.end() - static_cast<std::ptrdiff_t>(trafficLimit));
            assignObserved(this, m_traffic, std::move(traffic), &VeskModel::trafficChanged);
        }
    }
    m_previousCounter = PreviousCounter{name, *counters, now};
}

void VeskModel::clearTraffic()
{
    // The baseline goes together with the history; otherwise the next rate would be averaged over
    // the gap.
    assignObserved<Announce::always>(this, m_traffic, std::vector<TrafficRate>(), &VeskModel::trafficChanged);
    m_previousCounter.reset();
}

// ---- performance ----

bool VeskModel::showsPerformance(Module module) const
{
    // The panel counts even when the dashboard is inactive. The dashboard counts only while
    // active, either on the module's own page or on the overview with a dial for it.
    if (m_quickPanelVisible && m_quickPanelModules.contains(module))
        return true;
    if (!m_dashboardActive)
        return false;
    if (m_module == module)
        return true;
    const auto& dials = m_overviewLayout.modules();
    return m_module == Module::overview && std::find(dials.begin(), dials.end(), module) != dials.end();
}

void VeskModel::samplePerformance()
{
    // Both maps are changed as copies and then assigned, so `assignObserved` has the old and the
    // new value when it decides about the signal.
    auto record = [this](Module module, const InstrumentReading& reading) {
        auto performance = m_performance;
        performance.insert_or_assign(module, reading);
        assignObserved(this, m_performance, std::move(performance), &VeskModel::performanceChanged);
        auto traces = m_activityTraces;
        traces[module].record(reading.fraction, m_clock.now());
        assignObserved(this, m_activityTraces, std::move(traces), &VeskModel::activityTracesChanged);
    };
    if (showsPerformance(Module::cpu)) {
        const auto ticks = PerformanceReadings::cpuTicks(m_performanceSource);
        // The first sample after CPU comes into view only sets the baseline, so its reading
        // appears one sample later. The GPU reading needs no earlier sample.
        if (m_previousCPU)
            record(Module::cpu, PerformanceReadings::cpu(m_previousCPU, ticks));
        m_previousCPU = ticks;
    } else {
        m_previousCPU.reset();
    }
    if (showsPerformance(Module::gpu))
        record(Module::gpu, PerformanceReadings::gpu(m_performanceSource));
}

// ---- Desktop Bar metering ----

void VeskModel::setDesktopBarModules(const std::set<DesktopBarModule>& modules)
{
    if (modules == m_barModules)
        return;
    m_barModules = modules;
    // The old run's token also went to its battery read, so stopping it covers a pass that is
    // waiting on the executor.
    if (m_barMetering) {
        m_barMetering->stop.request_stop();
        m_barMetering->sleep.cancel();
        m_barMetering.reset();
    }
    const bool metered = modules.contains(DesktopBarModule::power) || modules.contains(DesktopBarModule::music)
        || modules.contains(DesktopBarModule::smart);
    if (!metered)
        return;
    auto metering = std::make_shared<BarMetering>();
    metering->modules = modules;
    m_barMetering = metering;
    QPointer<VeskModel> self(this);
    QTimer::singleShot(0, this, [self, metering] {
        if (self)
            self->meterBar(metering);
    });
}

// One pass of the metering. While the dashboard or panel is shown the main loop does the reading,
// so a pass only waits and takes over again once both are hidden.
void VeskModel::meterBar(const std::shared_ptr<BarMetering>& metering)
{
    if (metering->stop.stop_requested())
        return;
    QPointer<VeskModel> self(this);
    auto sleep = [self, metering] {
        if (!self || metering->stop.stop_requested())
            return;
        // Power alone uses the slow pause; music or smart in the set selects the fast one.
        const bool fast = metering->has(DesktopBarModule::music) || metering->has(DesktopBarModule::smart);
        metering->sleep = self->m_clock.after(fast ? barFastPause : barSlowPause, [self, metering] {
            if (self)
                self->meterBar(metering);
        });
    };
    if (!m_dashboardActive && !m_quickPanelVisible) {
        // The full services refresh takes precedence: with both smart and music in the set, only
        // that one runs.
        if (metering->has(DesktopBarModule::smart))
            m_services->refresh();
        else if (metering->has(DesktopBarModule::music))
            m_services->refreshConnectedMusic();
        const bool wantsBattery = metering->has(DesktopBarModule::power) || metering->has(DesktopBarModule::smart);
        if (wantsBattery && (!metering->lastBattery || m_clock.wallSince(*metering->lastBattery) >= barBatteryInterval)) {
            platform::power::Power* power = &m_power;
            m_executor.run(
                [power](std::stop_token) { return PowerHardware::read(*power); },
                [self, metering, sleep](std::optional<Battery> battery) {
                    if (!self)
                        return;
                    assignObserved(self.data(), self->m_battery, std::move(battery), &VeskModel::batteryChanged);
                    metering->lastBattery = self->m_clock.now();
                    sleep();
                },
                metering->stop.get_token());
            // The completion starts the next pause, so it begins after the battery read. Falling
            // through would start another pause alongside it.
            return;
        }
    }
    sleep();
}

} // namespace vesk
