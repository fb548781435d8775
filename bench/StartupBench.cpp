// Start-up of the built main program beside a bare Qt program that shows a tray icon and a 248 × 32
// window, in one run on a private desktop (Xvfb with openbox, a sound server), once with a session
// bus and once with an address no bus answers. The benchmark itself is the tray: it holds the
// tray selection and times each program from its start to its request to dock an icon. The programs
// start in turn, seven times each, and each figure is the median: seconds to the tray, CPU seconds
// spent by then, and shared libraries mapped and resident size 10 s after the start, when the work
// left for after the tray is done. The main program starts as a login item does, without the
// dashboard; TALLOWMERE_BASELINE may name another build of it, which then runs in the same turns.
// Goals: ours at most 1.25 times the bare program to the tray, with and without a bus, and at most
// 40 MB resident.
#include "tests/support/TestEnvironment.h"

#include "bench/Median.h"
#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using namespace vesk;
using Moment = std::chrono::steady_clock::time_point;

constexpr std::uint32_t requestDock = 0;

// The system tray of the standards: owns the screen's tray selection and hears dock requests.
class TrayHost {
public:
    ~TrayHost()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    QString start()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return QStringLiteral("no X connection");
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        const xcb_window_t root = screens.data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        auto* owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        const bool owned = owner && owner->owner == m_window;
        free(owner);
        if (!owned)
            return QStringLiteral("another tray holds the selection");
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_connection, false, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<char*>(&manager));
        xcb_flush(m_connection);
        return {};
    }

    // Drops what earlier programs asked.
    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // The moment a window asks to dock, or nothing within `seconds`.
    std::optional<Moment> waitForDock(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const auto at = std::chrono::steady_clock::now();
                bool dock = false;
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    dock = message->type == m_opcode && message->data.data32[1] == requestDock;
                }
                free(event);
                if (dock)
                    return at;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(left.count()));
        }
    }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, name.size(), name.constData()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
};

struct Program {
    QString label;
    QString path;
    QStringList arguments;
    std::unique_ptr<test::TestEnvironment> home; // settings kept from one start to the next, as a user's
};

struct Figures {
    double seconds = 0;
    double cpu = 0;
    double libraries = 0;
    double rssMB = 0;
};

// Distinct shared objects in a process's maps.
int librariesOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> seen;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            seen.insert(line.mid(slash));
    }
    return int(seen.size());
}

std::optional<Figures> startOnce(Program& program, const QProcessEnvironment& base, TrayHost& tray)
{
    QProcessEnvironment environment = base;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(name));
    const QString home = program.home->home();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), program.home->configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), program.home->dataHome());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), program.home->cacheHome());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), program.home->runtimeDir());

    tray.drain();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const Moment begin = std::chrono::steady_clock::now();
    process.start(program.path, program.arguments);
    std::optional<Figures> figures;
    if (process.waitForStarted(5000)) {
        if (const std::optional<Moment> docked = tray.waitForDock(10)) {
            const qint64 pid = process.processId();
            Figures f;
            f.seconds = std::chrono::duration<double>(*docked - begin).count();
            f.cpu = bench::cpuSeconds(pid);
            std::this_thread::sleep_until(begin + std::chrono::seconds(10));
            f.libraries = librariesOf(pid);
            f.rssMB = bench::statusKB(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS") / 1024;
            figures = f;
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return figures;
}

void BM_ExecToTray(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "StartupBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    test::TestEnvironment scratch;
    qunsetenv("TALLOWMERE_SIMULATE");
    bench::PrivateDesktop desktop;
    if (const QString error = desktop.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    TrayHost tray;
    if (const QString error = tray.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }

    std::vector<Program> programs;
    programs.push_back({QStringLiteral("bare"), QStringLiteral(VESK_BENCH_DIR "/bare-tray"), {},
        std::make_unique<test::TestEnvironment>()});
    programs.push_back({QStringLiteral("ours"), QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"),
        {QStringLiteral("--without-dashboard")}, std::make_unique<test::TestEnvironment>()});
    if (const QByteArray baseline = qgetenv("TALLOWMERE_BASELINE"); !baseline.isEmpty())
        programs.push_back({QStringLiteral("baseline"), QString::fromLocal8Bit(baseline),
            {QStringLiteral("--without-dashboard")}, std::make_unique<test::TestEnvironment>()});

    const QProcessEnvironment withBus = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment withoutBus = withBus;
    withoutBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + scratch.runtimeDir() + QStringLiteral("/no-bus"));
    const struct {
        const char* label;
        const QProcessEnvironment* environment;
    } cases[] = {{"bus", &withBus}, {"no_bus", &withoutBus}};

    for (auto _ : state) {
        // A first start of each writes its settings and fills the page cache; it is not counted.
        for (Program& program : programs)
            startOnce(program, withBus, tray);
        for (const auto& c : cases) {
            std::vector<std::vector<Figures>> runs(programs.size());
            for (int turn = 0; turn < 7; ++turn)
                for (std::size_t i = 0; i < programs.size(); ++i)
                    if (auto figures = startOnce(programs[i], *c.environment, tray))
                        runs[i].push_back(*figures);
            for (std::size_t i = 0; i < programs.size(); ++i) {
                const std::string prefix = std::string(c.label) + "_" + programs[i].label.toStdString() + "_";
                const auto pick = [&](double Figures::*field) {
                    std::vector<double> values;
                    for (const Figures& f : runs[i])
                        values.push_back(f.*field);
                    return bench::median(values);
                };
                state.counters[prefix + "tray_s"] = pick(&Figures::seconds);
                state.counters[prefix + "cpu_s"] = pick(&Figures::cpu);
                state.counters[prefix + "libraries"] = pick(&Figures::libraries);
                state.counters[prefix + "rss_mb"] = pick(&Figures::rssMB);
                state.counters[prefix + "starts"] = double(runs[i].size());
            }
            state.counters[std::string(c.label) + "_ours_over_bare"] =
                state.counters[std::string(c.label) + "_ours_tray_s"]
                / state.counters[std::string(c.label) + "_bare_tray_s"];
        }
        double load[3] = {};
        if (::getloadavg(load, 3) > 0)
            state.counters["load_average_1min"] = load[0];
    }
}
BENCHMARK(BM_ExecToTray)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
