// A tool that streams 20,000 text deltas at once, read by the assistant service while the assistant
// window shows the conversation. Reported per run: the median main-thread time between two deltas
// taken in (reading the line, parsing it, appending it and telling the views), the main thread's
// CPU time per delta over the whole stream, how often the window repainted per second while it
// streamed, and whether every delta arrived, in order. No peer embeds this tool.
#include "app/services/assistant/AssistantConversation.h"
#include "app/services/assistant/AssistantService.h"
#include "app/services/assistant/AssistantWindowView.h"
#include "bench/OffscreenApplication.h"
#include "platform/clock/SystemClock.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace vesk;

// Measures the assistant service and its window against a made-up tool: a shell script in a
// temporary home that prints a prepared file of JSON lines. The environment, the file and the
// script must be in place before the service is built and asked. During a run, `turnsChanged`
// leaves a time stamp for each notice and `busyChanged` ends the event loop once the answer is
// complete. The gaps between stamps, the thread's CPU time and the counted repaints then become
// the reported figures, and the final answer is compared with the expected text.
constexpr int deltas = 20'000;

// Counts only the calling thread, so the tool's process and other threads stay out. Only the
// difference of two readings means anything.
double threadCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts the window's repaints: one update request per frame it draws.
class Repaints final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

void BM_AssistantStreamsTwentyThousandDeltas(benchmark::State& state)
{
    bench::offscreenApplication("AssistantBench");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString runtime = home.path() + QStringLiteral("/run");
    // Mode 0700 below, because the XDG base directory specification wants the runtime folder open
    // to its owner alone.
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));

    QByteArray stream;
    QString expected;
    for (int i = 0; i < deltas; ++i) {
        // The pieces read "d0 ", "d1 ", "d2 " and so on, so a lost, doubled or swapped one changes
        // the joined text. They hold nothing that JSON would need escaped.
        const QByteArray piece = "d" + QByteArray::number(i) + " ";
        // The raw string stops inside the text value; the tail closes that string, then the delta,
        // the event and the outer object. The newline matters, since the stream is read line by
        // line.
        stream +=
            R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":")"
            + piece + "\"}}}\n";
        expected += QString::fromLatin1(piece);
    }
    stream += R"({"type":"result","result":"done","is_error":false})"
              "\n";
    QFile out(home.path() + QStringLiteral("/stream.jsonl"));
    out.open(QIODevice::WriteOnly);
    out.write(stream);
    out.close();
    const QString bin = home.path() + QStringLiteral("/.local/bin");
    QDir().mkpath(bin);
    QFile tool(bin + QStringLiteral("/claude"));
    tool.open(QIODevice::WriteOnly);
    // With `exec`, cat takes the shell's place, so the process the service started is the one that
    // writes. The quotes keep a path with spaces in one piece.
    tool.write("#!/bin/sh\nexec cat '" + QFile::encodeName(out.fileName()) + "'\n");
    // Closing writes out the buffered script; Linux also refuses to run a file that is still open
    // for writing.
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    platform::clock::SystemClock clock;
    // Each iteration overwrites these, so the counters set after the loop describe the last one.
    double median = 0, cpu = 0, repaintRate = 0, inOrder = 1, seconds = 0;
    for (auto _ : state) {
        AssistantService service(nullptr, *QGuiApplication::clipboard());
        AssistantWindowView view(service, clock, 0, false, {});
        view.resize(580, 400);
        view.show();
        Repaints repaints;
        view.installEventFilter(&repaints);
        // Handles the events of showing the window first, so its opening is not part of the
        // stream's figures.
        QEventLoop settle;
        settle.processEvents();

        std::vector<qint64> stamps;
        // Room for every delta and two more notices, so the vector need not grow while the stream
        // is timed.
        stamps.reserve(deltas + 2);
        QElapsedTimer timer;
        QObject::connect(
            &service, &AssistantService::turnsChanged, &view, [&] { stamps.push_back(timer.nsecsElapsed()); });
        QEventLoop loop;
        // The signal also comes when the service turns busy, hence the check before quitting.
        QObject::connect(&service, &AssistantService::busyChanged, &loop, [&] {
            if (!service.busy())
                loop.quit();
        });
        repaints.count = 0;
        const double cpuBefore = threadCPUSeconds();
        timer.start();
        service.setDraft(QStringLiteral("Count to twenty thousand."));
        service.ask();
        loop.exec();
        seconds = double(timer.nsecsElapsed()) / 1e9;
        cpu = (threadCPUSeconds() - cpuBefore) / deltas;

        std::vector<qint64> gaps;
        // The first stamp has no predecessor and gives no gap. Stamps at 100, 130 and 170 µs give
        // gaps of 30 and 40; with two gaps, index 1 is taken, so the median is the upper one, 40.
        for (std::size_t i = 1; i < stamps.size(); ++i)
            gaps.push_back(stamps[i] - stamps[i - 1]);
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        median = gaps.empty() ? 0 : double(gaps[gaps.size() / 2]) / 1000;
        repaintRate = repaints.count / seconds;
        // Comparing the whole text checks completeness and order at once.
        inOrder = !service.turns().empty() && service.turns().back().answer == expected ? 1 : 0;
        benchmark::DoNotOptimize(view.conversation().refreshes());
    }
    state.counters["median_us_per_delta"] = median;
    state.counters["cpu_us_per_delta"] = cpu * 1e6;
    state.counters["repaints_per_second"] = repaintRate;
    state.counters["stream_seconds"] = seconds;
    state.counters["all_in_order"] = inOrder;
}
BENCHMARK(BM_AssistantStreamsTwentyThousandDeltas)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
