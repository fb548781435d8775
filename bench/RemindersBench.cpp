// A forced refresh of the reminders from 2,000 tasks over four task lists in a private Evolution
// Data Server, end to end, with the main thread's own time beside it; and a throttled
// refreshIfNeeded, which must not reach the store. No desktop program reads tasks from the command
// line, so the figure stands alone.
#include "app/services/reminders/RemindersService.h"
#include "bench/OffscreenApplication.h"
#include "platform/calendar/ModuleReminderStore.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "tests/support/PrivateEds.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <memory>
#include <optional>

namespace {

using namespace vesk;

constexpr int lists = 4;
constexpr int tasksPerList = 500;

Date at(int day, int hour)
{
    return CalendarContext::current().date(QDate(2026, 3, day), QTime(hour, 0));
}

QByteArray taskList(int list)
{
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tallowmere bench//EN\r\n";
    for (int i = 0; i < tasksPerList; ++i) {
        const int day = 10 + i % 3; // today, tomorrow and the day after, in turn
        ics += "BEGIN:VTODO\r\nUID:task-" + QByteArray::number(list) + "-" + QByteArray::number(i)
            + "\r\nDTSTAMP:20260301T000000Z\r\nDUE:202603" + QByteArray::number(day).rightJustified(2, '0') + "T"
            + QByteArray::number(8 + i % 10).rightJustified(2, '0') + "0000\r\nSUMMARY:Task " + QByteArray::number(i)
            + " of list " + QByteArray::number(list) + "\r\nEND:VTODO\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

// The store on its private bus, kept for the whole run.
struct Served {
    test::TestEnvironment home;
    test::PrivateBus bus;
    std::optional<test::PrivateEds> eds;
    bool started = false;
    Served()
    {
        bench::offscreenApplication("RemindersBench");
        if (!test::PrivateEds::installed() || !bus.start())
            return;
        bus.exportEnvironment();
        for (int list = 0; list < lists; ++list) {
            const QString uid = QStringLiteral("list-%1").arg(list);
            test::PrivateEds::addLocalTaskList(uid, uid, taskList(list));
        }
        eds.emplace(bus);
        started = eds->start();
    }
    static Served& shared()
    {
        // Kept alive past main's end, so the store's processes are stopped by hand at exit.
        static Served* served = [] {
            auto* made = new Served;
            std::atexit([] { Served::shared().eds.reset(); });
            return made;
        }();
        return *served;
    }
};

// The real store, counting the calls that reach it.
class CountingStore final : public platform::calendar::ReminderStore {
public:
    CountingStore() { connect(&m_real, &ReminderStore::storeChanged, this, &ReminderStore::storeChanged); }
    platform::calendar::AuthorizationStatus authorizationStatus() override
    {
        ++calls;
        return m_real.authorizationStatus();
    }
    bool requestFullAccess() override
    {
        ++calls;
        return m_real.requestFullAccess();
    }
    std::vector<platform::calendar::StoreReminder> incompleteReminders(Date end) override
    {
        ++calls;
        return m_real.incompleteReminders(end);
    }
    void complete(const QString& identifier) override
    {
        ++calls;
        m_real.complete(identifier);
    }
    std::atomic<int> calls{0};

private:
    platform::calendar::ModuleReminderStore m_real;
};

double mainThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop until the items change, or at most 20 seconds.
bool awaitItems(RemindersService& service)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    QObject::connect(&service, &RemindersService::itemsChanged, &loop, [&] { loop.exit(0); });
    limit.start(20000);
    return loop.exec() == 0;
}

// The service over the served lists, which open on its first read.
struct ReadService {
    CountingStore store;
    platform::clock::ManualClock clock{at(10, 15)};
    platform::executor::ThreadPoolExecutor pool{2};
    RemindersService service{clock, pool, &store, nullptr};

    // False, with the benchmark skipped, without a server or when the first read finds no tasks.
    bool read(benchmark::State& state)
    {
        if (!Served::shared().started) {
            state.SkipWithError("no Evolution Data Server");
            return false;
        }
        service.refresh(true);
        if (!awaitItems(service) || service.items().size() != 40) {
            state.SkipWithError("the first read found no tasks");
            return false;
        }
        return true;
    }
};

void ForcedRefreshOfTwoThousandTasks(benchmark::State& state)
{
    ReadService read;
    if (!read.read(state))
        return;
    auto& [store, clock, pool, service] = read;
    double onMain = 0;
    int day = 10;
    for (auto _ : state) {
        // A day later the same earliest tasks are overdue, so every read changes what is shown.
        day = day == 10 ? 11 : 10;
        clock.setWall(at(day, 15));
        const double before = mainThreadSeconds();
        service.refresh(true);
        if (!awaitItems(service)) {
            state.SkipWithError("a read did not land");
            return;
        }
        onMain += mainThreadSeconds() - before;
    }
    state.counters["main_thread_ms"] = benchmark::Counter(onMain * 1000, benchmark::Counter::kAvgIterations);
    state.counters["items"] = double(service.items().size());
}
BENCHMARK(ForcedRefreshOfTwoThousandTasks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(25)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false)
    ->UseRealTime();

void ThrottledRefreshIfNeeded(benchmark::State& state)
{
    ReadService read;
    if (!read.read(state))
        return;
    auto& [store, clock, pool, service] = read;
    const int calls = store.calls;
    for (auto _ : state) {
        service.refreshIfNeeded();
        QCoreApplication::processEvents();
    }
    state.counters["store_calls"] = double(store.calls - calls);
}
BENCHMARK(ThrottledRefreshIfNeeded);

} // namespace
