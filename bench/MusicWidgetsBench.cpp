// The music widgets on one private X server with openbox, a bus and a sound server, while mpv
// plays a track with a cover: the built main program, connected to mpv, writes the music record;
// the built widget host shows the music (medium) and album sleeve (large) widgets with running
// playheads. Beside it Conky redraws every second the title, artist and position it reads through
// `${execi 1 playerctl …}`. Over 120 s: CPU seconds, context switches and resident memory of the
// host against Conky's (its own, and its CPU with the playerctl runs it waits for). Then mpv
// pauses and, once the widgets show it, 60 s more of the host alone: paused, the playheads
// schedule nothing, so the host should hardly wake. Goals: CPU and switches at most Conky's,
// memory at most 3.5 times. VESK_BENCH_SECONDS shortens the first window for a trial run.
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/panel/MusicSourceSelection.h"
#include "bench/ConkyPeer.h"
#include "bench/PrivateDesktop.h"
#include "platform/widgets/host/PlacedWidget.h"
#include "platform/widgets/host/WidgetStore.h"
#include "shared/ExchangeFile.h"
#include "shared/VeskSnapshot.h"
#include "shared/WidgetMusicSnapshot.h"
#include "tests/music/PlayerFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vesk;

double window()
{
    const int seconds = qEnvironmentVariableIntValue("VESK_BENCH_SECONDS");
    return seconds > 0 ? seconds : 120;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The CPU seconds of the children a process has waited for.
double childrenCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the command: cutime is field 16 of the line, cstime 17.
    if (fields.size() < 15)
        return 0;
    return double(fields[13].toLongLong() + fields[14].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

platform::widgets::PlacedWidget placed(const char* kind, const char* family, Point position)
{
    return {QUuid::createUuid(), QString::fromLatin1(kind), QString::fromLatin1(family), QString(), position, {}};
}

QString playerctl(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("mpv")} + arguments);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A child program whose output goes nowhere; ended with its owner.
struct Child {
    QProcess process;
    Child(const QString& program, const QStringList& arguments)
    {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
    }
    ~Child()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

void MusicWidgetsBesideConky(benchmark::State& state)
{
    test::TestEnvironment home;
    bench::PrivateDesktop desktop;
    if (const QString error = desktop.start(); !error.isEmpty())
        return state.SkipWithError(error.toStdString().c_str());
    qunsetenv("TALLOWMERE_SIMULATE");
    const QString script = test::mprisScript();
    for (const char* tool : {"mpv", "conky", "playerctl", "wmctrl"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return state.SkipWithError((std::string(tool) + " is missing").c_str());
    if (script.isEmpty())
        return state.SkipWithError("mpv-mpris is missing");

    // mpv is the desktop's music player and plays a looping tone with a cover beside it.
    const QString album = home.home() + QStringLiteral("/album");
    QDir().mkpath(album);
    QDir().mkpath(home.configHome());
    write(home.configHome() + QStringLiteral("/mimeapps.list"), "[Default Applications]\naudio/mpeg=mpv.desktop\n");
    write(album + QStringLiteral("/tone.wav"),
        test::toneWav(600, QStringLiteral("Tone Song"), QStringLiteral("Test Artist"), QStringLiteral("Test Album")));
    write(album + QStringLiteral("/cover.jpg"), test::solidJpeg(900));
    Child mpv(QStringLiteral("mpv"),
        {QStringLiteral("--no-config"), QStringLiteral("--script=") + script, QStringLiteral("--no-video"),
            QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"), QStringLiteral("--loop"),
            album + QStringLiteral("/tone.wav")});
    if (!bench::waitFor([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Playing"); }, 15))
        return state.SkipWithError("mpv never played");

    // The main program connects to the desktop's player as a user who chose it once.
    const auto snapshot = VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP));
    if (!snapshot)
        return state.SkipWithError("no container for the build's group");
    DesktopMusicStore store(snapshot);
    if (!store.write(MusicSourceSelection{MusicSource::appleMusic, true}, DesktopMusicStore::Key::musicSourceSelection))
        return state.SkipWithError("the music source could not be stored");
    Child main(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"), {});
    const QString recordFile = QFileInfo(*snapshot).dir().filePath(QStringLiteral("music-widget-v1.json"));
    const auto record = [&] { return ExchangeFile::read<WidgetMusicSnapshot>(recordFile); };
    if (!bench::waitFor(
            [&] {
                const auto music = record();
                return music && music->playing == true && music->position && music->artwork;
            },
            30))
        return state.SkipWithError("the main program wrote no playing record with a cover");

    platform::widgets::WidgetStore widgets(home.configHome() + QStringLiteral("/gr.marovin.vesk.widget/widgets.json"));
    if (!widgets.save({placed("vesk.music", "medium", {80, 80}), placed("vesk.music.sleeve", "large", {80, 300})}))
        return state.SkipWithError("the widgets could not be stored");
    Child host(QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-widget-host"), {});

    bench::ConkyWindows conky;
    const QByteArray text = "${execi 1 playerctl -p mpv metadata title}\n"
                            "${execi 1 playerctl -p mpv metadata artist}\n"
                            "${execi 1 playerctl -p mpv position --format '{{ duration(position) }}'}";
    if (!conky.start(
            home.home() + QStringLiteral("/conky-music.conf"), bench::conkyConfig(1100, 80, "conky music", text, 1)))
        return state.SkipWithError("no Conky configuration");
    const auto allShown = [] {
        const QStringList lines = bench::managedWindows();
        return lines.filter(QStringLiteral("conky music")).size() == 1
            && lines.filter(QStringLiteral("Tallowmere Music")).size() == 1
            && lines.filter(QStringLiteral("Tallowmere Album Sleeve")).size() == 1;
    };
    if (!host.process.waitForStarted(5000) || !bench::waitFor(allShown, 20))
        return state.SkipWithError("the host or Conky showed no window");
    bench::waitFor([] { return false; }, 10); // laid out, first timelines made, settled
    const std::vector<qint64> conkyPids = conky.pids();

    for (auto _ : state) {
        const double children0 = childrenCpuSeconds(conkyPids.front());
        bench::measureAgainstConky(state, host.process.processId(), conkyPids, window());
        const double children = childrenCpuSeconds(conkyPids.front()) - children0;
        state.counters["conky_children_cpu_s"] = children;
        const double conkyAll = state.counters["conky_cpu_s"] + children;
        state.counters["cpu_over_conky_with_children"] = conkyAll > 0 ? state.counters["host_cpu_s"] / conkyAll : 0;

        // Paused: once the record says so and the host has had its reload, the host alone.
        playerctl({QStringLiteral("pause")});
        if (!bench::waitFor([&] { return record() && record()->playing == false; }, 15))
            return state.SkipWithError("the main program never recorded the pause");
        bench::waitFor([] { return false; }, 5);
        bench::ProcessTally paused({host.process.processId()});
        const bench::Figures before = paused.sample();
        const double seconds = bench::watch(60, {&paused});
        const bench::Figures after = paused.sample();
        state.counters["paused_host_cpu_s"] = after.cpu - before.cpu;
        state.counters["paused_host_switches_per_s"] = (after.switches - before.switches) / seconds;
        state.counters["host_running"] = host.process.state() == QProcess::Running;
    }
}
BENCHMARK(MusicWidgetsBesideConky)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
