// What another program's copy costs the clipboard history, on a private X server: 200 texts copied
// by xclip with the history off, on reading through Qt's clipboard, and on with the reader of its
// own. Each copy counts once xclip pastes it back (and, with the history on, once it is recorded);
// the figures are this process's CPU and its threads' wake-ups, per copy. Goals: at most 5 wake-ups
// a copy more than with the history off, and at most twice its CPU.
#include "app/tools/clipboard/ClipboardHistory.h"
#include "bench/InProcessProgram.h"
#include "bench/ProcessFigures.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/windows/ClipboardReader.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

using namespace vesk;

constexpr int copies = 200;
constexpr int patience = 15000;

QApplication& application()
{
    // Never destroyed: Qt's own statics are gone by the time a static would be.
    static QApplication* app = [] {
        platform::preferX11();
        static int argc = 1;
        static char name[] = "ClipboardCopiesBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs xclip to its end on the event loop, so that this process keeps answering meanwhile.
QByteArray xclip(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    process.start(
        QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + arguments);
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning)
        process.kill();
    return process.readAllStandardOutput();
}

// Waits on the event loop until the history's newest entry is `text`.
bool recorded(const ClipboardHistory& history, const QString& text)
{
    const auto front = [&] { return !history.entries().empty() && history.entries().front().title() == text; };
    if (front())
        return true;
    QEventLoop loop;
    QObject::connect(&history, &ClipboardHistory::entriesChanged, &loop, [&] {
        if (front())
            loop.quit();
    });
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    loop.exec();
    return front();
}

enum class Mode { off, qtClipboard, reader };

void Copies(benchmark::State& state, Mode mode)
{
    QApplication& app = application();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("no X display");
        return;
    }
    test::TestEnvironment home;
    auto defaults = platform::defaults::Defaults::isolated(home.makeFolder(QStringLiteral("defaults")));
    platform::clock::SystemClock clock;
    auto reader = mode == Mode::reader ? platform::windows::ClipboardReader::forDesktop() : nullptr;
    if (mode == Mode::reader && !reader) {
        state.SkipWithError("the clipboard reader did not open");
        return;
    }
    ClipboardHistory history(*defaults, clock, *app.clipboard(), std::move(reader));
    history.setEnabled(mode != Mode::off);
    for (auto _ : state) {
        const double cpuBefore = bench::processSeconds();
        const double wokenBefore = bench::ownWakeUps();
        for (int i = 0; i < copies; ++i) {
            const QString text = QStringLiteral("copy %1 of the clipboard benchmark").arg(i);
            xclip({QStringLiteral("-i")}, text.toUtf8());
            // xclip's parent ends before its child owns the clipboard: the copy counts once pasted.
            bool pasted = false;
            for (int attempt = 0; attempt < 50 && !pasted; ++attempt)
                pasted = xclip({QStringLiteral("-o")}) == text.toUtf8();
            if (!pasted || (mode != Mode::off && !recorded(history, text))) {
                state.SkipWithError("a copy was not seen");
                return;
            }
        }
        const double cpu = bench::processSeconds() - cpuBefore;
        const double woken = bench::ownWakeUps() - wokenBefore;
        state.counters["cpu_ms_per_copy"] = 1000 * cpu / copies;
        state.counters["wakeups_per_copy"] = woken / copies;
    }
}

BENCHMARK_CAPTURE(Copies, historyOff, Mode::off)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copies, historyOnThroughQt, Mode::qtClipboard)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copies, historyOnWithItsReader, Mode::reader)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runBenchmarks(argc, argv);
}
