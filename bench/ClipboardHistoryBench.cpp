// The clipboard history's costs: the main loop's wake-ups over 60 s with the history on and
// nothing copied (goal: none; a 0.7 s poll would make 86), and the heap the history holds after 50
// texts at the size cap, beside their payload (goal: at most 10 % over it).
#include "app/tools/clipboard/ClipboardHistory.h"
#include "bench/OffscreenApplication.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QEventLoop>
#include <QTimer>

#include <malloc.h>

namespace {

using namespace vesk;

// The main loop's wake-ups over 60 s, less the one of the timer ending them.
int idleWakeups()
{
    int wakeups = 0;
    const auto counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeups; });
    QEventLoop idle;
    QTimer::singleShot(60'000, &idle, &QEventLoop::quit);
    idle.exec();
    QObject::disconnect(counting);
    return std::max(0, wakeups - 1);
}

void settle()
{
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
}

void BM_ClipboardHistoryIdleWakeups(benchmark::State& state)
{
    auto& app = bench::offscreenApplication("ClipboardHistoryBench");
    test::TestEnvironment home;
    auto defaults = platform::defaults::Defaults::isolated(home.makeFolder(QStringLiteral("defaults")));
    platform::clock::SystemClock clock;
    ClipboardHistory history(*defaults, clock, *app.clipboard());
    for (auto _ : state) {
        // The same program with the history off, then on; the setting's write settles first.
        settle();
        state.counters["wakeups_60s_off"] = idleWakeups();
        history.setEnabled(true);
        settle();
        state.counters["wakeups_60s"] = idleWakeups();
    }
    state.counters["poll_would_make"] = 60 / 0.7;
}
BENCHMARK(BM_ClipboardHistoryIdleWakeups)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ClipboardHistoryMemoryAtTheCaps(benchmark::State& state)
{
    auto& app = bench::offscreenApplication("ClipboardHistoryBench");
    test::TestEnvironment home;
    auto defaults = platform::defaults::Defaults::isolated(home.makeFolder(QStringLiteral("defaults")));
    platform::clock::SystemClock clock;
    for (auto _ : state) {
        ClipboardHistory history(*defaults, clock, *app.clipboard());
        history.setEnabled(true);
        app.clipboard()->clear();
        // Large blocks are mapped apart from the heap's arena; both count.
        const auto heap = [] {
            const auto info = mallinfo2();
            return info.uordblks + info.hblkhd;
        };
        const auto before = heap();
        qint64 payload = 0;
        for (int i = 0; i < int(ClipboardHistory::limit); ++i) {
            QString text(ClipboardHistory::textLimit, QLatin1Char('a' + i % 26));
            text[0] = QChar(u'0' + i % 10);
            text[1] = QChar(u'0' + i / 10);
            app.clipboard()->setText(text);
            payload += ClipboardHistory::textLimit;
        }
        // What the clipboard itself holds is not the history's.
        app.clipboard()->clear();
        const auto after = heap();
        state.counters["entries"] = double(history.entries().size());
        state.counters["payload_mb"] = double(payload) / 1e6;
        state.counters["held_mb"] = double(after - before) / 1e6;
        state.counters["over_payload_percent"] = 100.0 * (double(after - before) - double(payload)) / double(payload);
    }
}
BENCHMARK(BM_ClipboardHistoryMemoryAtTheCaps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
