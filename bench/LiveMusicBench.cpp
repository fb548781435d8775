// The built Live Music helper as a user runs it, warm: on a private X server with openbox, a
// private session bus and sound server, the player switched on in a temporary container. Start to
// mapped window (the median and the slowest of five starts, after one that warms the caches); then,
// with the last one left showing and nothing playing, its resident memory and its CPU time over
// 60 s. Targets: 300 ms, 60 MB and 0.1 % of one core.
#include "app/desktop-music/DesktopMusicStore.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

using namespace vesk;
using bench::cpuSeconds;
using bench::scheduledSeconds;

// Path of the built helper inside the bundle folder, fixed at compile time through
// VESK_BUNDLE_DIR, so the bundle must exist there before this runs.
const QString helper = QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-live-music");

double statusKB(qint64 pid, const QByteArray& field)
{
    return bench::statusKB(QStringLiteral("/proc/%1/status").arg(pid), field);
}

// Watches the display for a viewable top-level window of a process.
class MapWatch {
public:
    // Opens a connection of its own and takes the root window of the display's first screen. Both
    // atoms are looked up once here, so a poll costs only property and attribute requests.
    explicit MapWatch(const QString& display)
    {
        m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_clients = atom("_NET_CLIENT_LIST");
        m_pid = atom("_NET_WM_PID");
    }
    ~MapWatch() { xcb_disconnect(m_connection); }

    // Walks the window list that the window manager keeps on the root, so it depends on one that
    // maintains _NET_CLIENT_LIST. A window counts when its _NET_WM_PID equals pid and the server
    // reports it viewable, which means that it and its ancestors are mapped. Windows that carry no
    // pid are passed over.
    bool mapped(qint64 pid) const
    {
        for (xcb_window_t window : cardinals(m_root, m_clients)) {
            const auto owner = cardinals(window, m_pid);
            if (owner.empty() || owner.front() != pid)
                continue;
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            // xcb hands over replies allocated with malloc, which the caller must free. Freeing
            // null is harmless, so a failed request needs no branch.
            std::free(a);
            if (viewable)
                return true;
        }
        return false;
    }

private:
    // The 0 for only_if_exists makes the server create a name nobody has used yet, so the atom
    // stays right when a window manager starts using it later. Without a reply the result is 0.
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }

    // Reads a property of whatever type as 32-bit values, which serves both the window list and
    // the pid. The limit of 4096 counts four-byte units, so at most 4096 values come back. An
    // absent property has format 0 and gives an empty vector.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property) const
    {
        std::vector<std::uint32_t> values;
        xcb_get_property_reply_t* r = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            // The length is in bytes: three windows report 12, and 12 / 4 gives 3 values.
            values.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return values;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clients = 0, m_pid = 0;
};

void StartMemoryAndIdleCpu(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "LiveMusicBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    // A home of its own, which the helper inherits.
    test::TestEnvironment home;
    // Removed before the helper starts, because a child process inherits this environment.
    qunsetenv("TALLOWMERE_SIMULATE");
    bench::PrivateDesktop desktop;
    if (const QString error = desktop.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    DesktopMusicStore store(VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP)));
    if (!store.write(true, DesktopMusicStore::Key::enabled)) {
        state.SkipWithError("the store could not be written");
        return;
    }
    // Needs the display that desktop.start() brought up. Being declared after the desktop, it is
    // also destroyed first, so its connection closes before the desktop goes.
    const MapWatch watch(desktop.display.name());

    for (auto _ : state) {
        std::vector<double> starts;
        // Declared outside the run loop so that the sixth helper is still alive for the memory and
        // CPU readings below.
        QProcess process;
        for (int run = 0; run < 6; ++run) {
            // The previous helper is stopped at the start of the next run, before the clock is
            // read. Its shutdown is therefore not timed, and the last one is left running.
            if (process.state() != QProcess::NotRunning) {
                process.terminate();
                process.waitForFinished(5000);
            }
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const auto begin = std::chrono::steady_clock::now();
            process.start(helper, {});
            process.waitForStarted(5000);
            // Polls every half millisecond, which bounds how finely a start can be told. The loop
            // ends on a mapped window, on the helper's exit or after ten seconds.
            while (!watch.mapped(process.processId()) && process.state() == QProcess::Running
                && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10))
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            // The loop above can also end without a window, so this second look tells success from
            // an exit or a timeout.
            if (!watch.mapped(process.processId())) {
                state.SkipWithError("the helper showed no window");
                return;
            }
            if (run > 0) // the first warms the caches
                starts.push_back(ms);
        }
        std::sort(starts.begin(), starts.end());
        // Five samples remain, so index 2 is the middle one: sorted starts of 210, 220, 230, 250
        // and 400 ms give a median of 230 and a maximum of 400.
        state.counters["start_to_mapped_ms_median"] = starts[starts.size() / 2];
        state.counters["start_to_mapped_ms_max"] = starts.back();

        // Settled, showing, nothing playing.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const qint64 pid = process.processId();
        state.counters["rss_mb"] = statusKB(pid, "VmRSS") / 1024;
        state.counters["peak_rss_mb"] = statusKB(pid, "VmHWM") / 1024;
        // Both CPU figures are read before and after the minute and subtracted, which leaves the
        // cost of starting up out.
        const double before = cpuSeconds(pid);
        const double scheduledBefore = scheduledSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        const double used = cpuSeconds(pid) - before;
        const double scheduled = scheduledSeconds(pid) - scheduledBefore;
        state.counters["idle_cpu_s_over_60s"] = used;
        state.counters["idle_scheduled_s_over_60s"] = scheduled;
        // Taken from the scheduled time, not from cpuSeconds: 0.06 s over the minute is 0.06 / 60
        // * 100 = 0.1 percent.
        state.counters["idle_cpu_percent_of_core"] = scheduled / 60 * 100;
        state.counters["still_running"] = process.state() == QProcess::Running;

        store.write(false, DesktopMusicStore::Key::enabled);
        // A helper that has not ended within ten seconds of the store's change is killed by
        // QProcess's destructor when the iteration ends.
        process.waitForFinished(10000);
    }
}
// One iteration already holds all six starts and the idle minute; the figures to read are the
// counters, not the time the framework prints.
BENCHMARK(StartMemoryAndIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
