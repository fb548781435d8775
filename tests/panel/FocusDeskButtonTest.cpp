/*
 * Places a FocusDeskButton on a real VeskModel with a simulated calendar, and checks its two
 * forms: an idle menu that starts a focus and a running row that pauses, resumes or ends it.
 * show() builds the model, reads the agenda and then builds the control. Tests act through menu
 * items, clicks or the model itself, then compare the control with the focus cycle's progress. The
 * shared clock drives deadlines and countdown, so times can be stated exactly.
 */
#include "app/focus/FocusCycleController.h"
#include "app/panel/FocusDeskButton.h"
#include "app/panel/PanelServices.h"
#include "platform/calendar/SimulatedEventStore.h"
#include "shared/design/ControlButton.h"
#include "tests/panel/TileRender.h"
#include "tests/shell/model/ModelFixture.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

class FocusDeskButtonTest : public ModelFixture {
protected:
    FocusDeskButtonTest() { clock.setWall(at(2026, 3, 10, 9)); }

    // The model with `events` in its calendar, today's agenda read, and the control for it.
    FocusDeskButton& show(std::vector<platform::calendar::StoreEvent> events = {},
        const QString& title = QStringLiteral("Start focus"), bool offersCycle = true,
        VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::dark)
    {
        // The button goes before the model it was built on. The stored cycle is removed while
        // neither model exists, so the new one cannot pick up a focus that an earlier case left
        // running. Events are also set before the new model reads its agenda.
        button.reset();
        model.reset();
        defaults->remove(FocusCycleController::defaultKey); // each case starts with nothing running
        calendar.storeEvents = std::move(events);
        model = std::make_unique<VeskModel>(VeskModel::Platform{clock, executor, *defaults, hardware, power,
            performance, network, volumes, widgets, store, VeskSnapshot::groupID(), false, &calendar});
        model->services().refresh();
        settle();
        host = std::make_unique<Host>(finish, scheme);
        // The callback records whether there is progress at that moment: false for a start that
        // has yet to happen, true for an action on a running or paused focus.
        button = std::make_unique<FocusDeskButton>(
            *model, clock, [this] { engaged.push_back(bool(model->focusCycle().progress())); }, title, offersCycle,
            &host->window);
        return *button;
    }

    // The menu's items as it opens now; "-" for a divider.
    std::vector<QString> items()
    {
        QMenu* menu = button->menu();
        if (!menu)
            return {};
        // Sends the signal a real opening would send, so the menu can bring its items up to date
        // without a popup on screen.
        emit menu->aboutToShow();
        std::vector<QString> out;
        for (QAction* action : menu->actions())
            out.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }
    // Calls items() first so that the menu is filled. It returns straight after the trigger,
    // because starting a focus takes the menu away; an item that is not found fails the test.
    void choose(const QString& item)
    {
        items();
        for (QAction* action : button->menu()->actions())
            if (action->text() == item)
                return action->trigger();
        FAIL() << item.toStdString();
    }
    // Flushes deferred deletions first, so a name cannot match a widget the control has already
    // let go. The result is null when the current form has no such control.
    QAbstractButton* control(const char* name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return button->findChild<QAbstractButton*>(QString::fromUtf8(name));
    }
    QWidget* time()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return button->findChild<QWidget*>(QStringLiteral("focus-time"));
    }

    platform::calendar::SimulatedEventStore calendar;
    std::unique_ptr<Host> host;
    // Declared after the host, so it is destroyed while the window still exists.
    std::unique_ptr<FocusDeskButton> button;
    std::vector<bool> engaged; // whether something ran when each engage came
};

const std::vector<QString> minutes{
    QStringLiteral("15 minutes"), QStringLiteral("25 minutes"), QStringLiteral("50 minutes")};

std::vector<QString> join(std::vector<QString> head, const std::vector<QString>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

TEST_F(FocusDeskButtonTest, IdleMenuOffersTheNextMeetingTheCycleAndTheMinutes)
{
    const auto standup = storeEvent("Standup", at(2026, 3, 10, 10, 30), at(2026, 3, 10, 10, 45));
    const auto running = storeEvent("Review", at(2026, 3, 10, 8, 30), at(2026, 3, 10, 9, 30));
    struct Case {
        const char* name;
        std::vector<platform::calendar::StoreEvent> events;
        bool offersCycle;
        std::vector<QString> items;
    };
    // At 9:00 Standup at 10:30 is ahead and gets an item. With Review running from 8:30 to 9:30
    // there is no meeting item, not even for Standup. Without the cycle its item and divider go
    // too, and with no meeting either just the minutes remain.
    const Case cases[] = {
        {"no meeting", {}, true, join({"Focus cycle", "-"}, minutes)},
        {"a meeting ahead", {standup}, true, join({"Until Standup · 10:30\u202FAM", "-", "Focus cycle", "-"}, minutes)},
        // The meeting under way is the one on the desk, and it has started: no meeting item at all.
        {"a meeting under way", {running, standup}, true, join({"Focus cycle", "-"}, minutes)},
        {"single timer", {standup}, false, join({"Until Standup · 10:30\u202FAM", "-"}, minutes)},
        {"single timer, no meeting", {}, false, minutes},
    };
    for (const Case& c : cases) {
        show(c.events, c.offersCycle ? QStringLiteral("Start focus") : QStringLiteral("Single timer"), c.offersCycle);
        EXPECT_EQ(items(), c.items) << c.name;
        auto* start = control("focus-start");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->text(), c.offersCycle ? QStringLiteral("Start focus") : QStringLiteral("Single timer"));
        EXPECT_EQ(button->timeText(), QString());
    }
}

TEST_F(FocusDeskButtonTest, MenuItemsEngageAndStart)
{
    struct Case {
        QString item;
        Date deadline;
        bool single;
    };
    // All count from 9:00, so 15 minutes ends at 9:15. The meeting item ends at Standup's start,
    // not its end. The cycle's first deadline is 25 minutes on, and it is the one case that is not
    // single.
    const Case cases[] = {
        {QStringLiteral("Until Standup · 10:30\u202FAM"), at(2026, 3, 10, 10, 30), true},
        {QStringLiteral("Focus cycle"), at(2026, 3, 10, 9, 25), false},
        {QStringLiteral("15 minutes"), at(2026, 3, 10, 9, 15), true},
        {QStringLiteral("50 minutes"), at(2026, 3, 10, 9, 50), true},
    };
    for (const Case& c : cases) {
        engaged.clear();
        show({storeEvent("Standup", at(2026, 3, 10, 10, 30), at(2026, 3, 10, 10, 45))});
        choose(c.item);
        EXPECT_EQ(engaged, std::vector<bool>{false}) << c.item.toStdString(); // engaged before it started
        ASSERT_TRUE(model->focusCycle().progress());
        EXPECT_EQ(model->focusCycle().progress()->deadline, c.deadline) << c.item.toStdString();
        EXPECT_EQ(model->focusCycle().progress()->single, c.single);
        EXPECT_EQ(button->menu(), nullptr); // the running row took its place
    }
}

TEST_F(FocusDeskButtonTest, RunningRowShowsTheTimeLeft)
{
    struct Case {
        const char* name;
        std::function<void(VeskModel&)> setUp;
        const char* text;
        const char* help; // empty for the live countdown
        const char* symbol;
    };
    // Elapsed time is the length less what should remain: 25 minutes less 90 seconds leaves 1:30.
    // Part of a second rounds up, so 0.2 seconds left reads 0:01 and not 0:00. From 9:00 to 10:15
    // reads 75:00, as minutes do not turn into hours.
    const Case cases[] = {
        {"live",
            [this](VeskModel& m) {
                m.startFocus(25);
                clock.advance(25 * 60 - 90);
            },
            "1:30", "", "pause.fill"},
        {"paused",
            [this](VeskModel& m) {
                m.startFocus(25);
                clock.advance(25 * 60 - 90);
                m.focusCycle().pause();
            },
            "1:30", "Paused", "play.fill"},
        {"paused near the end",
            [this](VeskModel& m) {
                m.startFocus(15);
                clock.advance(15 * 60 - 0.2);
                m.focusCycle().pause();
            },
            "0:01", "Paused", "play.fill"},
        {"long", [](VeskModel& m) { m.startFocus(at(2026, 3, 10, 10, 15)); }, "75:00", "", "pause.fill"},
    };
    for (const Case& c : cases) {
        // Earlier cases have moved the clock; "long" has a fixed deadline and gives 75:00 just
        // from 9:00.
        clock.setWall(at(2026, 3, 10, 9));
        show();
        c.setUp(*model);
        EXPECT_EQ(button->timeText(), QString::fromUtf8(c.text)) << c.name;
        ASSERT_NE(time(), nullptr);
        EXPECT_EQ(time()->toolTip(), QString::fromUtf8(c.help)) << c.name;
        // A non-empty help text marks the paused cases, which have a different accessible name for
        // the time and for the toggle.
        EXPECT_EQ(time()->accessibleName(), *c.help ? QString() : QStringLiteral("Focus time remaining")) << c.name;
        EXPECT_GE(time()->sizeHint().width(), FocusDeskButton::timeWidth);
        // The cast is unchecked and relies on this object name belonging to a ControlButton;
        // symbol() is not part of QAbstractButton.
        auto* toggle = static_cast<ControlButton*>(control("focus-pause-resume"));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->symbol(), QString::fromUtf8(c.symbol)) << c.name;
        EXPECT_EQ(toggle->accessibleName(), *c.help ? QStringLiteral("Resume focus") : QStringLiteral("Pause focus"));
        EXPECT_EQ(control("focus-end")->accessibleName(), QStringLiteral("End focus timer"));
    }
}

TEST_F(FocusDeskButtonTest, PauseResumeAndEndEngageThenReachTheController)
{
    show();
    model->startFocus(25);
    clock.advance(60);
    control("focus-pause-resume")->click();
    ASSERT_TRUE(model->focusCycle().progress());
    // While paused there is no deadline, just the remaining 25 - 1 = 24 minutes. Resuming sets a
    // new deadline 24 minutes from then, whatever the pause took.
    EXPECT_FALSE(model->focusCycle().progress()->deadline);
    EXPECT_EQ(model->focusCycle().progress()->remaining, 24 * 60);
    clock.advance(600); // paused time does not count
    control("focus-pause-resume")->click();
    EXPECT_EQ(model->focusCycle().progress()->deadline, clock.now().adding(24 * 60));
    control("focus-end")->click();
    EXPECT_FALSE(model->focusCycle().progress());
    // One entry for each click. The last is true as well, so End engages before it stops the
    // focus.
    EXPECT_EQ(engaged, (std::vector<bool>{true, true, true}));
    EXPECT_NE(button->menu(), nullptr);
}

TEST_F(FocusDeskButtonTest, CountdownChangesOnlyAtWholeSeconds)
{
    show();
    host->window.show(); // the countdown moves only on screen
    model->startFocus(15);
    clock.advance(0.4);
    // Taken once the countdown is running, as the number of waiting callbacks that later ticks
    // must not exceed.
    const std::size_t pending = clock.pendingCount();
    std::vector<QString> seen{time()->accessibleDescription()};
    // Twelve steps of 0.25 seconds go from 0.4 to 3.4 seconds in. Steps shorter than a second
    // would reveal a change at the wrong time; at the end 14:56.6 is left, which rounds up to
    // 14:57.
    for (int step = 0; step < 12; ++step) {
        clock.advance(0.25);
        if (time()->accessibleDescription() != seen.back())
            seen.push_back(time()->accessibleDescription());
    }
    // 0.4 s in it reads 15:00; it turns at 1, 2 and 3 seconds.
    EXPECT_EQ(seen,
        (std::vector<QString>{
            QStringLiteral("15:00"), QStringLiteral("14:59"), QStringLiteral("14:58"), QStringLiteral("14:57")}));
    EXPECT_EQ(button->timeText(), QStringLiteral("14:57"));
    // One callback for the label's next second stands in for the last: nothing piles up.
    EXPECT_EQ(clock.pendingCount(), pending);
    host->window.hide();
    EXPECT_EQ(clock.pendingCount(), pending - 1) << "hidden, the countdown stops";
}

TEST_F(FocusDeskButtonTest, Renders)
{
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
            const QString look = QStringLiteral("%1-%2").arg(rawText(finish), schemeName(scheme));
            show({}, QStringLiteral("Start focus"), true, finish, scheme);
            button->adjustSize();
            render(*button, QStringLiteral("focus-idle-") + look, Qt::black, 2);
            model->startFocus(25);
            // Removes what the idle form has let go before the size is taken and the running row
            // is drawn.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            button->adjustSize();
            const QImage image = render(*button, QStringLiteral("focus-running-") + look, Qt::black, 2);
            // The countdown takes the leftmost timeWidth of the row, so something other than the
            // black ground must be drawn there, in the light scheme too.
            EXPECT_TRUE(inked(image, QRectF(0, 0, FocusDeskButton::timeWidth, button->height()), Qt::black))
                << look.toStdString();
        }
}
