/*
 * Drives the reminders tile in a real window and checks what a user would see: texts, buttons,
 * colours and which face is up. A test fills the scripted store, shows the tile on a service over
 * it, and settles the executor; showing the tile starts the first read, so the rows appear after
 * that settle. Later steps click buttons or change the store, checking once before settling for
 * the immediate effect and once after it for the outcome. Pictures are rendered along the way
 * under the names given.
 */
#include "shared/TileDates.h"
#include "app/services/reminders/RemindersService.h"
#include "app/services/reminders/RemindersTile.h"
#include "platform/calendar/SimulatedReminderStore.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/workspace/linux/GioWorkspace.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/SymbolButton.h"
#include "tests/panel/TileRender.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

using platform::calendar::AuthorizationStatus;
using platform::calendar::DueComponents;
using platform::calendar::StoreReminder;

// Uses the current context because the service here is made without one of its own, so both must
// agree on where a day begins.
Date at(int day, int hour, int minute = 0)
{
    return CalendarContext::current().date(QDate(2026, 3, day), QTime(hour, minute));
}

// The identifier differs from the title and contains a line break, so a check on completions
// proves that the whole identifier reached the store, not the title.
StoreReminder task(const char* title, std::optional<DueComponents> due)
{
    return StoreReminder{QStringLiteral("chores\n") + title, QString::fromUtf8(title), due, QStringLiteral("Chores")};
}

// Without a time, the task is due on the day as a whole.
DueComponents on(int day, std::optional<QTime> time = std::nullopt)
{
    return {QDate(2026, 3, day), time, std::nullopt};
}

// Already in the order the tile shows: overdue, today, today at 14:30, undated. Tests pick rows by
// that position, so index 1 is "Buy milk".
std::vector<StoreReminder> dueTasks()
{
    return {task("Water the plants", on(7)), task("Buy milk", on(10)), task("Call the plumber", on(10, QTime(14, 30))),
        task("Someday", std::nullopt)};
}

// A service on a scripted store, read at 15:00 on 10 March, and the desktop's own applications.
struct Reminders {
    platform::calendar::SimulatedReminderStore store;
    platform::clock::ManualClock clock{at(10, 15)};
    platform::executor::QueuedExecutor executor;
    platform::workspace::GioWorkspace workspace;
    // Declared last so that it is destroyed first, while the store, clock, executor and workspace
    // it works on still exist.
    std::unique_ptr<RemindersService> service;

    // Fills the store but starts no read, which leaves a test free to set the store's status
    // before the tile is shown.
    explicit Reminders(std::vector<StoreReminder> tasks = dueTasks())
    {
        for (auto& t : tasks)
            store.reminders.push_back({std::move(t), false});
        service = std::make_unique<RemindersService>(clock, executor, &store, &workspace);
    }
    void settle() { executor.drain(); }
};

// A tile of a given form and scheme in its window, with ways to look up what is visible in it. The
// tile is a child of the window but also a member here, so it must stay declared after the host:
// it then goes first and leaves its parent, where a window destroyed first would delete it as a
// child and it would be destroyed twice.
struct Shown {
    test::Host host;
    RemindersTile tile;
    Shown(RemindersService& reminders, bool compact, bool dense, ColorScheme scheme = ColorScheme::dark)
        : host(VeskFinish::graphite, scheme), tile(reminders, compact, dense, &host.window)
    {
        // The tile gets the window's size by hand, as no layout here does it.
        host.window.resize(compact ? 240 : 420, compact ? 150 : 260);
        tile.resize(host.window.size());
        host.window.show();
    }
    QImage image(const QString& name)
    {
        return test::render(tile, name, Finish::base(ViewEnvironment::of(&tile).scheme), 2);
    }
    QStringList texts() const
    {
        QStringList out;
        // Visibility is asked relative to the tile, so it doesn't depend on the state of the
        // window. Hidden and empty labels are left out, which lets tests compare the whole list or
        // its size.
        for (const FittedLabel* text : tile.findChildren<FittedLabel*>())
            if (text->isVisibleTo(&tile) && !text->text().isEmpty())
                out << text->text();
        return out;
    }
    // Gives the first visible label with exactly this text, or null; a test must check that before
    // using one that may be absent.
    const FittedLabel* label(const QString& text) const
    {
        for (const FittedLabel* label : tile.findChildren<FittedLabel*>())
            if (label->isVisibleTo(&tile) && label->text() == text)
                return label;
        return nullptr;
    }
    std::vector<SymbolButton*> ticks() const
    {
        std::vector<SymbolButton*> out;
        // Hidden buttons are skipped, so the count is that of the rows shown, and an index matches
        // a row's position.
        for (SymbolButton* tick : tile.findChildren<SymbolButton*>(QStringLiteral("reminders-tick")))
            if (tick->isVisibleTo(&tile))
                out.push_back(tick);
        return out;
    }
    bool visible(const char* name) const
    {
        // A button that doesn't exist counts as not visible, so tests need not know whether the
        // tile hides it or leaves it out.
        const auto* button = tile.findChild<ControlButton*>(QString::fromUtf8(name));
        return button && button->isVisibleTo(&tile);
    }
    // The button must exist, visible or not: the result of the search is dereferenced unchecked.
    ControlButton& button(const char* name) const { return *tile.findChild<ControlButton*>(QString::fromUtf8(name)); }
};

// First in the file: a run of the whole program in one process reads the desktop's applications
// from the first test's folders.
TEST(RemindersTile, TheOpenButtonShowsOnlyWithATaskApplicationInstalled)
{
    QFile fixture(QStringLiteral(VESK_TEST_SOURCE_DIR "/services/reminders/fixtures/org.gnome.Todo.desktop"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The entry goes into the test's own data folder before the workspace is made, so that the
    // lookup can find it.
    const QString applications = test::TestEnvironment::current().dataHome() + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile installed(applications + QStringLiteral("/org.gnome.Todo.desktop"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write(fixture.readAll());
    // Closed before the lookup, so that the whole entry is on disk and not in the file's buffer.
    installed.close();

    Reminders r;
    Shown shown(*r.service, false, false);
    r.settle();
    EXPECT_EQ(r.service->taskApplication(), QStringLiteral("org.gnome.Todo.desktop"));
    EXPECT_TRUE(shown.visible("reminders-open"));
    EXPECT_EQ(shown.button("reminders-open").text(), QStringLiteral("Open Tasks"));
    shown.image(QStringLiteral("reminders-list-full-with-tasks-app"));
}

TEST(RemindersTile, EachFaceFormAndSchemeShowsItsPartsAndNoTaskApplicationMeansNoOpenButton)
{
    struct Face {
        const char* name;
        AuthorizationStatus status;
        bool withTasks;
        QStringList shows;
    };
    // Four faces in three forms and two schemes make 24 pictures. "Empty" is still the list face,
    // with a text in place of rows; the two prompt faces name no texts to look for.
    const Face faces[] = {
        {"connect", AuthorizationStatus::notDetermined, false, {}},
        {"denied", AuthorizationStatus::denied, false, {}},
        {"list", AuthorizationStatus::fullAccess, true,
            {"Water the plants", "Buy milk", "Call the plumber", "Someday"}},
        {"empty", AuthorizationStatus::fullAccess, false, {"Nothing due today"}},
    };
    struct Form {
        bool compact, dense;
        const char* name;
    };
    const Form forms[] = {{false, false, "full"}, {true, false, "compact"}, {true, true, "dense"}};
    for (const Face& face : faces) {
        for (const Form& form : forms) {
            for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
                const QString name =
                    QStringLiteral("reminders-%1-%2-%3").arg(face.name, form.name, test::schemeName(scheme));
                SCOPED_TRACE(name.toStdString());
                Reminders r(face.withTasks ? dueTasks() : std::vector<StoreReminder>{});
                r.store.status = face.status;
                Shown shown(*r.service, form.compact, form.dense, scheme);
                // A refusal is known only once read; before it the tile asks to connect.
                if (face.status == AuthorizationStatus::denied)
                    r.service->refresh(true);
                r.settle();
                const QImage image = shown.image(name);
                // The picture must hold something that differs from the base colour, which catches
                // a tile that draws nothing.
                EXPECT_TRUE(test::inked(image, QRectF(QPointF(0, 0), QSizeF(shown.tile.size())), Finish::base(scheme)));
                for (const QString& text : face.shows)
                    EXPECT_TRUE(shown.texts().contains(text)) << text.toStdString();
                const bool ready = face.status == AuthorizationStatus::fullAccess;
                EXPECT_EQ(shown.tile.face(), ready ? RemindersTile::Face::list : RemindersTile::Face::prompt);
                EXPECT_EQ(shown.visible("reminders-connect"), face.status == AuthorizationStatus::notDetermined);
                // The refresh button and the hint line belong to the full-size list; the compact
                // forms and the prompts go without them.
                const bool footer = ready && !form.compact;
                EXPECT_EQ(shown.visible("reminders-refresh"), footer);
                EXPECT_EQ(
                    shown.texts().contains(QStringLiteral("Due today and overdue · tick a circle to mark it done")),
                    footer);
                EXPECT_FALSE(shown.visible("reminders-open"));
            }
        }
    }
}

TEST(RemindersTile, RowsTellWhenEachIsDueUnlessDense)
{
    Reminders r;
    // Both tiles show the same service, so one settle fills them both and the differences come
    // from the form alone.
    Shown full(*r.service, false, false, ColorScheme::light);
    Shown dense(*r.service, true, true, ColorScheme::light);
    r.settle();
    full.image(QStringLiteral("reminders-rows-full-light"));
    // Formatted as the tile's context would, so the test doesn't fix the spacing or the day-period
    // mark; the check below still pins the twelve-hour reading of 14:30.
    const QString shortTime = TileDates::format(at(10, 14, 30), "jmm", CalendarContext::current());
    EXPECT_TRUE(shortTime.startsWith(QStringLiteral("2:30"))) << shortTime.toStdString();
    // The plumber's 14:30 has passed by 15:00 but still shows its time, as a task is overdue from
    // the next day on.
    for (const QString& when : {QStringLiteral("Overdue · Mar 7"), QStringLiteral("Today"), shortTime})
        EXPECT_TRUE(full.texts().contains(when)) << when.toStdString();
    const FittedLabel* overdue = full.label(QStringLiteral("Overdue · Mar 7"));
    ASSERT_TRUE(overdue);
    QColor red(255, 59, 48);
    // QColor compares the alpha too, so opaque red would not match.
    red.setAlphaF(0.85f);
    EXPECT_EQ(overdue->color(), red);
    EXPECT_EQ(full.label(QStringLiteral("Today"))->color(), Finish::secondary(ColorScheme::light));
    // An undated task shows its title alone: four titles, three second lines.
    EXPECT_EQ(full.texts().size(), 4 + 3 + 1);

    const auto ticks = full.ticks();
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[1]->accessibleName(), QStringLiteral("Mark Buy milk done"));
    EXPECT_EQ(ticks[1]->toolTip(), QStringLiteral("Mark done"));

    dense.image(QStringLiteral("reminders-rows-dense-light"));
    // Compares the whole list: no second lines, no hint, and the rows in due order.
    EXPECT_EQ(dense.texts(), (QStringList{"Water the plants", "Buy milk", "Call the plumber", "Someday"}));
    EXPECT_EQ(dense.ticks().size(), 4u);
}

TEST(RemindersTile, ADeniedAccessShowsItsTextWithoutButtonsOrRows)
{
    Reminders r;
    Shown shown(*r.service, false, false);
    r.settle();
    // Makes sure that rows were there, so that their absence later is a change and not a tile that
    // never filled.
    ASSERT_EQ(shown.ticks().size(), 4u);
    r.store.status = AuthorizationStatus::denied;
    // Forced, because the clock hasn't moved since the first read.
    r.service->refresh(true);
    r.settle();
    shown.image(QStringLiteral("reminders-denied-after-rows"));
    EXPECT_EQ(shown.tile.face(), RemindersTile::Face::prompt);
    EXPECT_TRUE(shown.ticks().empty());
    // Covers the buttons by type, not by name, so one added later is checked as well.
    for (const ControlButton* button : shown.tile.findChildren<ControlButton*>())
        EXPECT_FALSE(button->isVisibleTo(&shown.tile)) << button->objectName().toStdString();
}

TEST(RemindersTile, TheConnectButtonWaitsForThePendingRequest)
{
    Reminders r(std::vector<StoreReminder>{});
    r.store.status = AuthorizationStatus::notDetermined;
    Shown shown(*r.service, true, false);
    r.settle();
    ControlButton& connect = shown.button("reminders-connect");
    EXPECT_EQ(connect.text(), QStringLiteral("Connect Reminders"));
    connect.click();
    // Checked before settling: the button is disabled while the request is pending, so the second
    // click has no effect and the store counts one request.
    EXPECT_FALSE(connect.isEnabled());
    connect.click();
    r.settle();
    EXPECT_EQ(r.store.requests, 1);
    // The granted request leads to a read by itself; with no tasks stored, the list face shows its
    // empty text.
    EXPECT_EQ(shown.tile.face(), RemindersTile::Face::list);
    EXPECT_TRUE(shown.texts().contains(QStringLiteral("Nothing due today")));
}

TEST(RemindersTile, ATickRemovesItsRowAndAFailedSaveBringsItBackWithTheMessageEvenCompact)
{
    Reminders r;
    Shown shown(*r.service, true, false);
    r.settle();
    r.store.saveFailure = QStringLiteral("read-only list");
    shown.ticks()[1]->click();
    // The row is gone before the save has run; the failure is learnt at the settle below and
    // restores it.
    EXPECT_EQ(shown.ticks().size(), 3u);
    EXPECT_FALSE(shown.texts().contains(QStringLiteral("Buy milk")));
    r.settle();
    shown.image(QStringLiteral("reminders-failed-tick-compact-dark"));
    EXPECT_EQ(shown.ticks().size(), 4u);
    EXPECT_TRUE(shown.texts().contains(QStringLiteral("Couldn’t mark “Buy milk” done.")));

    r.store.saveFailure.reset();
    // "Water the plants" now saves, and one success clears the message even though it was about
    // another task.
    shown.ticks()[0]->click();
    r.settle();
    EXPECT_FALSE(shown.texts().contains(QStringLiteral("Couldn’t mark “Buy milk” done.")));
    // The last entry is checked because the failed attempt is recorded as well.
    EXPECT_EQ(r.store.completions.back(), QStringLiteral("chores\nWater the plants"));
}

} // namespace
} // namespace vesk
