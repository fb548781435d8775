/*
 * Samples the processes in a repeating pass and turns two successive samples into a ranked list of
 * applications. start() runs the first pass: the executor does the reading, and the result
 * callback computes and publishes the figures, keeps the sample as the next baseline and schedules
 * the following pass. The first pass after a start has no baseline, so it brings only the
 * temperature. m_running, the stop token and the cancellable timer end the loop, and quit() uses
 * the last kept sample to recognise a process.
 */
#include "app/tools/load/AppLoadMonitor.h"

#include "app/tools/load/ProcessorTemperature.h"
#include "platform/executor/Executor.h"
#include "platform/windows/ClientWindows.h"
#include "platform/workspace/Workspace.h"
#include "shared/Observed.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <set>

namespace vesk {

namespace {

struct Pass {
    AppLoadReader::Samples samples;
    std::optional<double> temperature;
    std::optional<AppLoadReader::Applications> known;
};

AppLoadReader::Applications known(const platform::workspace::Workspace& workspace)
{
    AppLoadReader::Applications apps;
    for (const auto& app : workspace.applications()) {
        apps.names.insert_or_assign(app.id, app.name);
        // The first application that lists a program keeps it, while a repeated id takes the later
        // name.
        for (const QString& program : app.programs)
            apps.programs.try_emplace(program, app.id);
    }
    return apps;
}

} // namespace

AppLoadMonitor::AppLoadMonitor(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_executor(platform.executor),
      m_workspace(platform.workspace),
      m_windows(platform.windows),
      m_proc(std::move(platform.proc)),
      m_sys(std::move(platform.sys))
{}

AppLoadMonitor::~AppLoadMonitor()
{
    stop();
}

void AppLoadMonitor::start()
{
    if (m_running)
        return;
    m_running = true;
    // A stop source stays stopped once asked, so each start needs a fresh one.
    m_stop = std::stop_source();
    // Emptying both makes the next pass list the applications again and measure from a new
    // baseline, not across the time the loop stood still.
    m_previous.clear();
    m_known = {};
    m_previousAt = m_clock.continuous();
    pass();
}

void AppLoadMonitor::stop()
{
    m_running = false;
    m_next.cancel();
    m_stop.request_stop();
}

void AppLoadMonitor::pass()
{
    // The work below captures no pointer to the monitor, which may be gone before it ends; the
    // workspace it refers to must outlive it.
    const bool first = m_known.names.empty();
    m_executor.run(
        [proc = m_proc, sys = m_sys, &workspace = m_workspace, first](std::stop_token) {
            // The applications are listed once per start; GLib's index allows it off the main thread.
            return Pass{AppLoadReader::sample(proc), ProcessorTemperature::read(sys),
                first ? std::optional(known(workspace)) : std::nullopt};
        },
        [self = QPointer(this)](Pass result) {
            // A result can arrive after stop() or destruction; dropping it here also keeps it from
            // scheduling another pass.
            if (!self || !self->m_running)
                return;
            if (result.known)
                self->m_known = std::move(*result.known);
            assignObserved(self.data(), self->m_temperature, result.temperature, &AppLoadMonitor::temperatureChanged);
            const double now = self->m_clock.continuous();
            const bool wasEmpty = self->m_previous.empty();
            if (!wasEmpty) {
                const auto loads =
                    AppLoadReader::loads(self->m_previous, result.samples, now - self->m_previousAt, self->m_known);
                assignObserved(self.data(), self->m_apps,
                    rank(loads, result.samples, self->m_known, self->m_windows.clients()),
                    &AppLoadMonitor::appsChanged);
            }
            // Moved only now, because loads() and rank() above still read both samples.
            self->m_previous = std::move(result.samples);
            self->m_previousAt = now;
            // Without a baseline no interval was measured, so the next pass follows after 0.7 s
            // instead of 2 s.
            self->m_next = self->m_clock.after(wasEmpty ? firstPause : pause, [self] {
                if (self && self->m_running)
                    self->pass();
            });
        },
        m_stop.get_token());
}

void AppLoadMonitor::publish(std::vector<AppLoad> apps, std::optional<double> temperature)
{
    assignObserved(this, m_temperature, temperature, &AppLoadMonitor::temperatureChanged);
    assignObserved(this, m_apps, std::move(apps), &AppLoadMonitor::appsChanged);
}

std::vector<AppLoad> AppLoadMonitor::rank(const std::vector<AppLoadReader::Load>& loads,
    const AppLoadReader::Samples& current, const AppLoadReader::Applications& apps,
    const std::vector<platform::windows::ClientWindow>& windows)
{
    std::set<std::int64_t> owners;
    for (const auto& window : windows) {
        if (window.pid)
            owners.insert(*window.pid);
    }
    std::vector<AppLoad> listed;
    for (const auto& load : loads) {
        const auto name = apps.names.find(load.app);
        if (name == apps.names.end())
            continue;
        // The process showing a window, else the one that started first.
        std::optional<std::int32_t> windowed;
        std::optional<std::pair<std::uint64_t, std::int32_t>> oldest;
        for (const auto& [pid, sample] : current) {
            if (AppLoadReader::application(sample, apps) != load.app)
                continue;
            // Samples run in pid order, so the lowest pid that owns a window wins.
            if (!windowed && owners.contains(pid))
                windowed = pid;
            if (!oldest || std::pair(sample.start, pid) < *oldest)
                oldest = std::pair(sample.start, pid);
        }
        listed.push_back({load.app, name->second, load.cpu, load.memory,
            windowed ? windowed : (oldest ? std::optional(oldest->second) : std::nullopt)});
    }
    // Comparing whole percents lets memory decide between near equals: 12.4 and 11.6 both count as
    // 12. Full ties keep the order of the loads.
    std::stable_sort(listed.begin(), listed.end(), [](const AppLoad& a, const AppLoad& b) {
        const long ca = std::lround(a.cpu);
        const long cb = std::lround(b.cpu);
        return ca != cb ? ca > cb : a.memory > b.memory;
    });
    if (listed.size() > maxApps)
        listed.resize(maxApps);
    return listed;
}

void AppLoadMonitor::quit(const AppLoad& app)
{
    if (!app.pid)
        return;
    // Each window of the process is asked to close; the signal below is for a process that has
    // none.
    bool asked = false;
    for (const auto& window : m_windows.clients()) {
        if (window.pid == *app.pid) {
            m_windows.close(window.id);
            asked = true;
        }
    }
    if (asked)
        return;
    // A pid absent from the last sample has no path and start time to check against, so it is left
    // alone.
    const auto sampled = m_previous.find(*app.pid);
    if (sampled != m_previous.end())
        AppLoadReader::terminate(*app.pid, sampled->second.path, sampled->second.start, m_proc);
}

} // namespace vesk
