/*
 * Checks the panel that compares a disk's stored readings, from the journal in the defaults to the
 * texts, enabled states and rendered colours. A test stores a journal with keep, and show then
 * puts a new view on the history controller, making one only if none exists. Tests store the
 * journal before a controller is made. Measurements wait in the queued executor until it is
 * drained, which lets a test look at the panel while one is under way. No test moves the clock, so
 * expected dates can be worked out up front.
 */
#include "shared/TileDates.h"
#include "app/storage/StorageChangesView.h"
#include "app/storage/StorageHistoryController.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "shared/Measures.h"
#include "shared/design/DetailRow.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/FinishPalette.h"
#include "tests/shared/design/ViewRender.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;
using namespace vesk::test;

namespace {

// Ties the simulated volume, the watched folders and the journal's readings together; a test that
// used another identifier would find no history.
const QString disk = QStringLiteral("DISK");

class ChangesView : public ::testing::Test {
protected:
    ChangesView()
    {
        defaults = platform::defaults::Defaults::isolated(TestEnvironment::current().home() + "/prefs");
        volumes.addVolume(QStringLiteral("/"),
            platform::volumes::VolumeValues{QStringLiteral("System"), 1'000'000, 400'000, true}, disk);
        calendar = CalendarContext::current();
    }

    // Today's date at a time of day, in the pinned zone.
    Date today(int hour, int minute = 0) const { return calendar.date(calendar.day(clock.now()), QTime(hour, minute)); }
    // The reference bytes are no real file reference, so a measurement cannot resolve the folder
    // and names it in its message. Each call makes a new id, so a test has to keep the result and
    // use its id in the readings.
    WatchedDiskFolder watched(const char* name)
    {
        return {QUuid::createUuid(), QString::fromUtf8(name), disk, QByteArray("not a reference")};
    }
    // Writes straight to the defaults, under the controller's own key, as if earlier readings had
    // left it there.
    void keep(const StorageJournal& journal)
    {
        defaults->setData(StorageHistoryController::journalKey, encode(journal));
    }
    StorageChangesView& show(
        std::optional<Volume> volume, VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        // The old view goes first, because its parent window is replaced below and would otherwise
        // delete it as a child while the pointer still owned it. An existing controller stays, so
        // a measurement already started carries over to the new view.
        view.reset();
        if (!history)
            history = std::make_unique<StorageHistoryController>(*defaults, volumes, clock, executor);
        host = std::make_unique<Host>(finish, scheme);
        view = std::make_unique<StorageChangesView>(*history, std::move(volume), clock, calendar, &host->window);
        view->resize(560, view->heightForWidth(560));
        host->window.show();
        // Qt polishes widgets when they are first shown, which can change the height they need, so
        // it is asked for again.
        view->resize(560, view->heightForWidth(560));
        return *view;
    }
    // Passing std::nullopt gives a disk without an identifier, for which no history can be kept.
    Volume volume(std::optional<QString> id = disk) const
    {
        return {QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("System"), Capacity{1'000'000, 400'000}, id};
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
    bool shown(const QString& name) const
    {
        // A widget that does not exist counts as not shown. isVisibleTo asks about visibility
        // relative to the view, so the state of the window around it does not matter.
        auto* widget = find(name);
        return widget && widget->isVisibleTo(view.get());
    }
    // The row has to exist, since the result of find is used directly.
    QString value(const QString& row) const { return find<DetailRow>(row)->value(); }
    QString date(Date d) const { return TileDates::format(d, "yMMMdjmm", calendar); }

    // The order of these members matters, as they are destroyed from the last to the first. The
    // view goes before the window that is its parent and before the controller it refers to, and
    // the controller goes before the defaults, volumes, clock and executor it was given.
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::volumes::SimulatedVolumes volumes;
    // Half past nine, so that readings at 7, 8 and 9 o'clock lie in the past and on the same day.
    platform::clock::ManualClock clock{Date::fromQDateTime(QDateTime(QDate(2026, 6, 10), QTime(9, 30)))};
    platform::executor::QueuedExecutor executor;
    CalendarContext calendar;
    std::unique_ptr<StorageHistoryController> history;
    std::unique_ptr<Host> host;
    std::unique_ptr<StorageChangesView> view;
};

} // namespace

TEST(StorageChangesViewChange, SignedByteTexts)
{
    // The smallest value has no positive counterpart in 64 bits, so negating it would overflow;
    // its text is expected to show the largest value instead. The sign is U+2212, the real minus,
    // and not a hyphen.
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(StorageChangesView::change(0), QStringLiteral("No change"));
    EXPECT_EQ(StorageChangesView::change(1500), u'+' + Measures::bytes(1500));
    EXPECT_EQ(StorageChangesView::change(-1500), QChar(0x2212) + Measures::bytes(1500));
    EXPECT_EQ(StorageChangesView::change(min), QChar(0x2212) + Measures::bytes(max));
    EXPECT_EQ(StorageChangesView::change(max), u'+' + Measures::bytes(max));
}

TEST_F(ChangesView, EveryStateInBothFinishesAndSchemes)
{
    const WatchedDiskFolder music = watched("Music");
    const WatchedDiskFolder books = watched("Books");
    struct Case {
        const char* name;
        std::vector<DiskObservation> readings;
        std::vector<WatchedDiskFolder> folders;
        std::optional<Volume> volume;
        int measurements; // 1: one ran (and named the folder it could not resolve); 2: then another runs
        // What the panel shows.
        QString comparison;
        // Empty when the row for available space is expected to be hidden.
        QString available;
        std::map<QString, QString> changes;
        // No value when the row is hidden, which is also the case while any watched folder still
        // lacks two comparable readings.
        std::optional<QString> unattributed;
    };
    const QString awaiting = QStringLiteral("Awaiting comparable readings");
    const Date morning = today(8);
    const Date now = today(9);
    // The unattributed rest is the space used up minus what the folders gained. In "compared" free
    // space falls from 1000 to 700, so 300 went; Music gained 150 and Books lost 10, which
    // explains 140 and leaves 160. In "explained" Music gained all 300, so the rest reads "No
    // change". Without folders a gain of 200 in free space gives -200. In "one-folder-awaiting"
    // Books is missing from the second reading, so no rest can be stated.
    const std::vector<Case> cases = {
        {"no-volume", {}, {}, std::nullopt, 0, {}, {}, {}, {}},
        {"no-identifier", {}, {}, volume(std::nullopt), 0, {}, {}, {}, {}},
        {"no-readings", {}, {music, books}, volume(), 0,
            QStringLiteral("Take a first reading to start this disk’s local history."), {},
            {{"Music", awaiting}, {"Books", awaiting}}, {}},
        {"one-reading", {{now, 500, {}}}, {music}, volume(), 0,
            QStringLiteral("Reading saved ") + date(now) + ". A second reading in this period will show the change.",
            {}, {{"Music", awaiting}}, {}},
        {"compared",
            {{morning, 1000, {{music.id, 100}, {books.id, 50}}}, {now, 700, {{music.id, 250}, {books.id, 40}}}},
            {music, books}, volume(), 0, date(morning) + " → " + date(now), StorageChangesView::change(-300),
            {{"Music", StorageChangesView::change(150)}, {"Books", StorageChangesView::change(-10)}},
            StorageChangesView::change(160)},
        {"one-folder-awaiting", {{morning, 1000, {{music.id, 100}, {books.id, 50}}}, {now, 700, {{music.id, 250}}}},
            {music, books}, volume(), 0, date(morning) + " → " + date(now), StorageChangesView::change(-300),
            {{"Music", StorageChangesView::change(150)}, {"Books", awaiting}}, {}},
        {"no-folders", {{morning, 1000, {}}, {now, 1200, {}}}, {}, volume(), 0, date(morning) + " → " + date(now),
            StorageChangesView::change(200), {}, StorageChangesView::change(-200)},
        {"explained", {{morning, 1000, {{music.id, 100}}}, {now, 700, {{music.id, 400}}}}, {music}, volume(), 0,
            date(morning) + " → " + date(now), StorageChangesView::change(-300),
            {{"Music", StorageChangesView::change(300)}}, QStringLiteral("No change")},
        {"message", {}, {music}, volume(), 1,
            QStringLiteral("Reading saved ") + date(clock.now())
                + ". A second reading in this period will show the change.",
            {}, {{"Music", awaiting}}, {}},
        {"measuring", {{morning, 1000, {}}, {now, 1000, {}}}, {music}, volume(), 2, date(morning) + " → " + date(now),
            QStringLiteral("No change"), {{"Music", awaiting}}, {}},
    };
    for (const Case& c : cases) {
        // Dropped before the journal is replaced, so that the next controller starts from this
        // case's readings and not from the last one's.
        history.reset();
        StorageJournal journal;
        journal.folders = c.folders;
        // Without readings the disk gets no entry at all, as on a first start, and not an entry
        // with an empty list.
        if (!c.readings.empty())
            journal.volumes[disk].observations = c.readings;
        keep(journal);
        // Made here rather than in show, which keeps an existing controller, so the view opens on
        // a measurement that has already finished or is still waiting.
        if (c.measurements > 0) {
            history = std::make_unique<StorageHistoryController>(*defaults, volumes, clock, executor);
            if (c.measurements == 1) {
                history->measure();
                executor.drain();
            } else {
                // Left in the queue on purpose: the controller stays in its measuring state
                // through all four renderings.
                history->measure();
            }
        }
        for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                show(c.volume, finish, scheme);
                const std::string what = std::string(c.name) + " " + std::string(rawValue(finish));
                // A comparison needs both a volume and its identifier. Without either, the periods
                // and the note give way to the single line about missing history.
                const bool block = c.volume && c.volume->historyID;
                EXPECT_EQ(shown("storage-no-history"), !block) << what;
                EXPECT_EQ(shown("storage-periods"), block) << what;
                EXPECT_EQ(shown("storage-note"), block) << what;
                EXPECT_EQ(view->comparisonText(), c.comparison) << what;
                EXPECT_EQ(shown("storage-available"), !c.available.isEmpty()) << what;
                if (!c.available.isEmpty()) {
                    EXPECT_EQ(value("storage-available"), c.available) << what;
                }
                EXPECT_EQ(view->folderChanges(), c.changes) << what;
                EXPECT_EQ(shown("storage-unattributed"), c.unattributed.has_value()) << what;
                if (c.unattributed) {
                    EXPECT_EQ(value("storage-unattributed"), *c.unattributed) << what;
                }
                EXPECT_EQ(shown("storage-progress"), c.measurements == 2) << what;
                // A disk without an identifier cannot be measured: the button says so by being off.
                EXPECT_EQ(find("storage-measure")->isEnabled(), c.measurements != 2 && block) << what;
                if (!block) {
                    EXPECT_EQ(find<FittedLabel>("storage-no-history")->text(),
                        QStringLiteral("This disk can’t be told apart from others, so its history isn’t kept."))
                        << what;
                }
                // The message appears after the finished measurement, because the folder's made-up
                // reference could not be resolved.
                EXPECT_EQ(shown("storage-message"), c.measurements == 1) << what;
                const QImage image = render(*view,
                    QStringLiteral("storage-changes-%1-%2-%3")
                        .arg(QString::fromUtf8(c.name), rawText(finish),
                            scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light")));
                if (block) {
                    // The selected period sits on the finish's active fill.
                    auto* today = find<QAbstractButton>(QStringLiteral("storage-period-today"));
                    // Four pixels in from the left edge at half height, to meet the button's fill
                    // and not its label. The point is mapped to the view because the image shows
                    // the whole view.
                    const QPoint inside = today->mapTo(view.get(), QPoint(4, today->height() / 2));
                    // The small tolerance allows for rounding when colours are blended in drawing.
                    EXPECT_LE(distance(image.pixelColor(inside), activeFill(finish, scheme)), 8) << what;
                }
            }
        // Ends the measurement that "measuring" left waiting while its controller still exists;
        // for the other cases nothing is queued.
        executor.drain();
    }
}

TEST_F(ChangesView, WhileMeasuringOnlyThePeriodsStayEnabled)
{
    const WatchedDiskFolder music = watched("Music");
    StorageJournal journal;
    journal.folders = {music};
    keep(journal);
    show(volume());
    EXPECT_FALSE(shown("storage-message"));
    // The click only queues the work, so everything up to the drain below sees the panel in the
    // middle of a measurement.
    find<QAbstractButton>("storage-measure")->click();
    ASSERT_TRUE(history->measuring());
    auto* measure = find("storage-measure");
    auto* progress = find("storage-progress");
    EXPECT_TRUE(progress->isVisibleTo(view.get()));
    // Both positions are mapped to the view, since the two widgets need not share a parent. The
    // progress sign has to sit to the left of the button.
    EXPECT_LT(progress->mapTo(view.get(), QPoint()).x(), measure->mapTo(view.get(), QPoint()).x());
    EXPECT_FALSE(measure->isEnabled());
    EXPECT_FALSE(find("storage-watch")->isEnabled());
    auto* forget = find<QAbstractButton>("storage-forget");
    EXPECT_FALSE(forget->isEnabled());
    EXPECT_EQ(forget->accessibleName(), QStringLiteral("Forget Music"));
    EXPECT_EQ(forget->toolTip(), QStringLiteral("Forget folder and its history"));
    for (const char* period : {"storage-period-today", "storage-period-7-days", "storage-period-last-reading"})
        EXPECT_TRUE(find(period)->isEnabled()) << period;
    // Runs the measurement to its end, after which the button comes back and the progress sign
    // goes.
    executor.drain();
    EXPECT_TRUE(find("storage-measure")->isEnabled());
    EXPECT_FALSE(shown("storage-progress"));
    // The folder's reference is no file reference, so the measurement names it.
    EXPECT_TRUE(shown("storage-message"));
    EXPECT_EQ(history->message(), StorageHistoryController::incompletePrefix + "Music");

    // Forget works on the folder of its row; the row goes.
    find<QAbstractButton>("storage-forget")->click();
    // The folder has to leave the stored history as well as the panel; a row that was merely
    // hidden would pass only the second check.
    EXPECT_TRUE(history->folders(disk).empty());
    EXPECT_TRUE(view->folderChanges().empty());
    // Looked up by name again, as the button goes together with its row and an older pointer to it
    // must not be used.
    EXPECT_EQ(find("storage-forget"), nullptr);

    // "Watch folder…" opens the panel on this volume.
    find<QAbstractButton>("storage-watch")->click();
    // An ASSERT, because the next line uses the picker.
    ASSERT_NE(history->picker(), nullptr);
    EXPECT_EQ(history->picker()->windowTitle(), QStringLiteral("Watch a folder on System"));
}

TEST_F(ChangesView, SwitchingThePeriodRedrawsAtOnceAndWritesNothing)
{
    const WatchedDiskFolder music = watched("Music");
    StorageJournal journal;
    journal.folders = {music};
    // Five days in seconds: inside the seven-day period but outside today.
    const Date fiveDaysAgo = clock.now().adding(-5 * 86400);
    // Free space runs 1000, 900, 880, 850 and the folder 10, 20, 40, 80. Each period compares its
    // first reading with the newest: seven days gives 850 - 1000 = -150 and 80 - 10 = 70, today
    // starts at 7 o'clock and gives -50 and 60. The last-reading period takes just the two newest,
    // for -30 and 40.
    journal.volumes[disk].observations = {{fiveDaysAgo, 1000, {{music.id, 10}}}, {today(7), 900, {{music.id, 20}}},
        {today(8), 880, {{music.id, 40}}}, {today(9), 850, {{music.id, 80}}}};
    keep(journal);
    show(volume());
    EXPECT_EQ(view->period(), DiskPeriod::today);
    // Kept to show at the end that choosing a period changes only what is displayed and leaves the
    // stored bytes alone.
    const auto before = defaults->data(StorageHistoryController::journalKey);
    // Today comes last because the view starts on it; as the first step its click would change
    // nothing.
    const struct {
        const char* button;
        DiskPeriod period;
        std::int64_t free;
        std::int64_t folder;
        Date start;
    } steps[] = {
        {"storage-period-7-days", DiskPeriod::week, -150, 70, fiveDaysAgo},
        {"storage-period-last-reading", DiskPeriod::last, -30, 40, today(8)},
        {"storage-period-today", DiskPeriod::today, -50, 60, today(7)},
    };
    for (const auto& step : steps) {
        auto* button = find<QAbstractButton>(QString::fromUtf8(step.button));
        button->click();
        // Nothing is drained after the click, so the texts have to be right as soon as it returns.
        EXPECT_EQ(view->period(), step.period);
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(value("storage-available"), StorageChangesView::change(step.free)) << step.button;
        EXPECT_EQ(view->folderChanges().at("Music"), StorageChangesView::change(step.folder)) << step.button;
        // Seven days leave 150 - 70 = 80. The other two give 30 - 40 and 50 - 60, both -10: the
        // rest turns negative when the folder grew by more than free space fell.
        EXPECT_EQ(value("storage-unattributed"), StorageChangesView::change(-step.free - step.folder)) << step.button;
        EXPECT_EQ(view->comparisonText(), date(step.start) + " → " + date(today(9))) << step.button;
    }
    EXPECT_EQ(defaults->data(StorageHistoryController::journalKey), before);
    auto* periods = find("storage-periods");
    EXPECT_EQ(periods->accessibleName(), QStringLiteral("Compare readings"));
}
