// GLib's headers use the word Qt defines as a macro for its signals, so they come first.
#include <libecal/libecal.h>

#include "app/services/reminders/RemindersLink.h"
#include "app/services/reminders/RemindersService.h"
#include "platform/calendar/ModuleReminderStore.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "tests/support/PrivateEds.h"
#include "tests/support/TestServers.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using platform::calendar::AuthorizationStatus;
using platform::calendar::ModuleReminderStore;

// Fixes zone and locale, so the expected times do not depend on the machine's own settings. The
// function itself, not its result, is handed to the link and the service below.
CalendarContext berlin()
{
    return CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));
}

// Berlin is still on winter time on the March 2026 days used here, one hour ahead of UTC, so
// at(10, 15) is 14:00 UTC.
Date at(int day, int hour, int minute = 0)
{
    return berlin().date(QDate(2026, 3, day), QTime(hour, minute));
}

std::vector<QString> titles(const std::vector<ReminderItem>& items)
{
    std::vector<QString> out;
    for (const auto& i : items)
        out.push_back(i.title);
    return out;
}

// An unreadable or absent file gives an empty array rather than a failure, so a caller that polls
// simply finds nothing yet and tries again.
QByteArray listFile()
{
    QFile file(test::PrivateEds::taskListFile(QStringLiteral("chores")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The desktop's task lists with one local list "Chores".
class EdsReminders : public test::EdsTest {
protected:
    // Puts the list in place but leaves eds->start() to each test, which lets the first one look
    // at the store while no registry runs.
    void SetUp() override
    {
        EdsTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // asked for here before the list is added.
        if (IsSkipped() || HasFatalFailure())
            return;
        QFile fixture(QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/calendar/fixtures/chores.ics"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        ASSERT_TRUE(
            test::PrivateEds::addLocalTaskList(QStringLiteral("chores"), QStringLiteral("Chores"), fixture.readAll()));
    }

    // The order matters: the service was given a plain pointer to the store, so it goes first, and
    // both are gone before the base class tears down its side.
    void TearDown() override
    {
        service.reset();
        store.reset();
        EdsTest::TearDown();
    }

    // Call it once per test, after eds->start(). A second call would replace the store while the
    // earlier service still held its pointer. The drain runs whatever construction queued, so a
    // test starts with an empty queue.
    RemindersService& makeService()
    {
        store = std::make_unique<ModuleReminderStore>();
        service = std::make_unique<RemindersService>(clock, executor, store.get(), nullptr, berlin);
        executor.drain();
        return *service;
    }

    // Three in the afternoon on the day most of the tasks are due. The clock and executor are
    // declared before the service that uses them, so they also outlive it.
    platform::clock::ManualClock clock{at(10, 15)};
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<ModuleReminderStore> store;
    std::unique_ptr<RemindersService> service;
};

TEST_F(EdsReminders, TheTaskListReadsWhatIsDueTodayAndOverdueAtThreeInTheAfternoon)
{
    // Made before the registry runs and kept across its start: the same object must go from
    // unknown to fullAccess, so an early failed look may not be remembered as the final answer.
    ModuleReminderStore alone;
    EXPECT_EQ(alone.authorizationStatus(), AuthorizationStatus::unknown) << "no registry yet";
    EXPECT_FALSE(alone.requestFullAccess());
    ASSERT_TRUE(eds->start());
    EXPECT_EQ(alone.authorizationStatus(), AuthorizationStatus::fullAccess);

    platform::executor::QueuedExecutor own;
    auto link = std::make_shared<RemindersLink>(&alone, own, berlin);
    // The reading is returned directly, without a drain of the executor.
    const RemindersReading reading = link->read(at(10, 15));
    EXPECT_EQ(reading.access, AgendaAccess::ready);
    // The expected order is by due time, from 23:00 the day before to 13:00 today.
    EXPECT_EQ(titles(reading.items),
        (std::vector<QString>{
            "Water plants", "Buy milk", "Call plumber", "Lunch in an unknown zone", "Call the New York office"}));
    // Fatal on purpose, since the lines below index up to items[4].
    ASSERT_EQ(reading.items.size(), 5u);
    const ReminderItem& plants = reading.items[0];
    // The identifier is a JSON array of the list's UID and the task's UID.
    EXPECT_EQ(plants.id, QStringLiteral(R"(["chores","plants"])"));
    EXPECT_EQ(plants.list, QStringLiteral("Chores"));
    EXPECT_EQ(plants.due, at(9, 23));
    EXPECT_TRUE(plants.overdue);
    EXPECT_EQ(reading.items[1].due, at(10, 0)) << "a day alone is its midnight";
    // Overdue goes by the day, not the hour: at 15:00 neither this task, due at midnight, nor the
    // one due at 09:00 counts, while the one from the evening before does.
    EXPECT_FALSE(reading.items[1].overdue);
    EXPECT_EQ(reading.items[2].due, at(10, 9));
    EXPECT_FALSE(reading.items[2].overdue);
    EXPECT_EQ(reading.items[3].due, at(10, 12)) << "an unknown zone reads as a floating time";
    // New York moved to summer time on 8 March 2026, so 08:00 there is 12:00 UTC and 13:00 in
    // Berlin. With the winter offset it would come out as 14:00.
    EXPECT_EQ(reading.items[4].due, at(10, 13)) << "08:00 in New York, already on summer time";
}

TEST_F(EdsReminders, ATickOffIsSavedInTheListAndItsChangeNoticeRefreshes)
{
    ASSERT_TRUE(eds->start());
    RemindersService& reminders = makeService();
    reminders.refresh(true);
    executor.drain();
    ASSERT_EQ(reminders.items().size(), 5u);
    // A copy, because the service's own items change once the task is completed.
    const ReminderItem milk = reminders.items()[1];
    ASSERT_EQ(milk.title, QStringLiteral("Buy milk"));

    // Watches only from here on, so notices from the first load are not taken for the one the
    // tick-off causes.
    QSignalSpy changed(store.get(), &platform::calendar::ReminderStore::storeChanged);
    reminders.complete(milk);
    executor.drain();
    EXPECT_FALSE(reminders.message());
    // The notice arrives through the event loop, which qWaitFor keeps turning. The drain after it
    // runs the refresh the notice asked for, and only then is the ticked task missing from the
    // items.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 20000)) << "the list tells of the change";
    executor.drain();
    EXPECT_EQ(titles(reminders.items()),
        (std::vector<QString>{"Water plants", "Call plumber", "Lunch in an unknown zone", "Call the New York office"}));

    // The local list writes its file a moment after the change.
    const auto completedInFile = [&](const QByteArray& uid) {
        // Cuts out the text from the task's UID line to the next END:VTODO, so another task's
        // STATUS cannot satisfy the check. While the UID is absent, as in an empty file, start is
        // -1 and the wait goes on.
        return QTest::qWaitFor(
            [&] {
                const QByteArray file = listFile();
                const qsizetype start = file.indexOf("UID:" + uid);
                const qsizetype end = file.indexOf("END:VTODO", start);
                const QByteArray todo = file.mid(start, end - start);
                return start >= 0 && todo.contains("STATUS:COMPLETED") && todo.contains("PERCENT-COMPLETE:100")
                    && todo.contains("COMPLETED:");
            },
            20000);
    };
    ASSERT_TRUE(completedInFile("milk")) << listFile().toStdString();

    // An identifier of the earlier line-feed form, as a stored widget snapshot may hold it, still
    // names its task.
    reminders.complete(ReminderItem{QStringLiteral("chores\nplants"), QStringLiteral("Water plants"), {}, false, {}});
    executor.drain();
    EXPECT_FALSE(reminders.message());
    ASSERT_TRUE(completedInFile("plants")) << listFile().toStdString();

    // An identifier that names nothing succeeds and changes nothing.
    reminders.complete(ReminderItem{QStringLiteral("chores\nnobody"), QStringLiteral("Nobody"), {}, false, {}});
    reminders.complete(ReminderItem{QStringLiteral("elsewhere\nmilk"), QStringLiteral("Elsewhere"), {}, false, {}});
    executor.drain();
    EXPECT_FALSE(reminders.message());
}

TEST_F(EdsReminders, ATaskAddedElsewhereRaisesOneChangeNotice)
{
    ASSERT_TRUE(eds->start());
    RemindersService& reminders = makeService();
    reminders.refresh(true);
    executor.drain();
    QSignalSpy changed(store.get(), &platform::calendar::ReminderStore::storeChanged);

    GError* error = nullptr;
    // The test's own registry and client stand for another program: the task reaches the list
    // without passing through the store under test, which can learn of it only by being notified.
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    ASSERT_TRUE(registry) << error->message;
    ESource* source = e_source_registry_ref_source(registry, "chores");
    ASSERT_TRUE(source);
    // The 10 is how many seconds to wait for the backend to be connected.
    EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, 10, nullptr, &error);
    ASSERT_TRUE(client) << error->message;
    ICalComponent* todo = i_cal_component_new_from_string(
        "BEGIN:VTODO\r\nUID:added\r\nDUE;VALUE=DATE:20260310\r\nSUMMARY:Added elsewhere\r\nEND:VTODO\r\n");
    // Filled with a newly allocated string on success, which the caller frees. It stays null on
    // failure, and g_free accepts null.
    gchar* uid = nullptr;
    EXPECT_TRUE(
        e_cal_client_create_object_sync(E_CAL_CLIENT(client), todo, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error));
    g_free(uid);
    g_object_unref(todo);
    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);

    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 20000));
    // Whatever else the store tells of the one change comes within the same turns of the loop.
    QTest::qWait(300);
    // The wait above ends at the first notice, so only the extra 300 ms makes this count able to
    // catch a second one.
    EXPECT_EQ(changed.count(), 1);
    executor.drain();
    // The five from the fixture plus the added task, which is due on 10 March, the clock's today.
    EXPECT_EQ(reminders.items().size(), 6u);
}

TEST_F(EdsReminders, AFactoryKilledBeforeAReadLeavesTheItemsInPlace)
{
    ASSERT_TRUE(eds->start());
    RemindersService& reminders = makeService();
    reminders.refresh(true);
    executor.drain();
    // Copied, so the comparison after the second refresh is with the items as first read.
    const auto shown = reminders.items();
    ASSERT_EQ(shown.size(), 5u);

    eds->killFactory();
    reminders.refresh(true);
    executor.drain();
    EXPECT_EQ(reminders.access(), AgendaAccess::ready);
    EXPECT_EQ(reminders.items(), shown);
    // The one overdue task is "Water plants", so the summary has to survive along with the items.
    EXPECT_EQ(reminders.reading().detail, QStringLiteral("1 overdue"));
}

} // namespace
} // namespace vesk
