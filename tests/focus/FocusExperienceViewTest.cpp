// The focus screen on the model's focus cycle: what the card shows in each state, the plan pickers,
// today's figures and the face's countdown.
#include "app/focus/FocusCycleController.h"
#include "app/focus/FocusExperienceView.h"
#include "app/focus/FocusFace.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/shell/model/ModelFixture.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <functional>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Puts the screen in a host window on the model's own controller and the manual clock. Tests bring
// the controller into a state and read the screen back through its accessors or by object name.
class FocusScreen : public ModelFixture {
protected:
    FocusExperienceView& show(VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::dark)
    {
        // The view is a child of the host's window, so it goes first; replacing the host
        // beforehand would have the window delete a view this pointer still owns.
        view.reset();
        // Builds a model if the test has none yet and otherwise keeps the one whose state was
        // prepared.
        if (!model)
            make();
        host = std::make_unique<Host>(finish, scheme);
        view = std::make_unique<FocusExperienceView>(*model, clock, nullptr, &host->window);
        view->resize(640, view->sizeHint().height());
        host->window.show();
        return *view;
    }
    FocusCycleController& focus() { return model->focusCycle(); }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
    // Asks whether the widget would show once the view itself is visible, so hidden parents inside
    // the view count and the host window does not. A name that is not found reads as not shown.
    bool shown(const QString& name) const
    {
        auto* widget = find(name);
        return widget && widget->isVisibleTo(view.get());
    }
    void runOut() { advance(focus().progress()->deadline->since(clock.now())); }

    // Declared before the view because members are destroyed in reverse order: the view must go
    // before the window that is its parent.
    std::unique_ptr<Host> host;
    std::unique_ptr<FocusExperienceView> view;
};

} // namespace

TEST_F(FocusScreen, EachStateShowsItsFaceTitleAndControlsInBothFinishesAndSchemes)
{
    struct Case {
        const char* name;
        std::function<void()> enter;
        // Texts expected on the face and the card; an empty one means the screen has nothing there
        // in that state. `options` also covers the start button, which appears together with the
        // options while idle.
        const char *stage, *time, *status, *title, *subtitle;
        bool skip, options;
    };
    const Case cases[] = {
        {"idle", [] {}, "F O C U S", "25", "", "", "", false, true},
        {"focusing",
            [this] {
                focus().startCycle();
                advance(60);
            },
            "F O C U S", "24:00", "", "Make this time yours.", "Round 1 of 4", false, false},
        {"on-break",
            [this] {
                focus().startCycle();
                runOut();
            },
            "B R E A K", "5:00", "", "Take a breath.", "Round 1 of 4", true, false},
        {"paused-round",
            [this] {
                focus().startCycle();
                // 1500 seconds less 90 leaves 1410, shown as 23:30, and the pause holds it there.
                advance(90);
                focus().pause();
            },
            "F O C U S", "23:30", "PAUSED", "Make this time yours.", "Round 1 of 4", false, false},
        {"paused-break",
            [this] {
                focus().startCycle();
                runOut();
                advance(60);
                focus().pause();
            },
            "B R E A K", "4:00", "PAUSED", "Take a breath.", "Round 1 of 4", true, false},
        {"waiting-break",
            [this] {
                focus().startCycle();
                // Waking ten minutes past the round's deadline leaves the break waiting with its
                // full time, and the face says READY where a break paused by hand says PAUSED.
                clock.suspend(25 * 60 + 600);
            },
            "B R E A K", "5:00", "READY", "Take a breath.", "Round 1 of 4", true, false},
        {"waiting-round",
            [this] {
                focus().startCycle();
                runOut();
                // Skipping the break prepares round two, which waits because the default plan does
                // not run on by itself.
                focus().skipBreak();
            },
            "F O C U S", "25:00", "READY", "Ready when you are.", "Round 2 of 4", false, false},
        {"single", [this] { focus().startSingle(clock.now().adding(600)); }, "F O C U S", "10:00", "",
            "Make this time yours.", "Single focus timer", false, false},
        {"single-paused",
            [this] {
                focus().startSingle(clock.now().adding(600), QStringLiteral("Work"));
                focus().pause();
            },
            "F O C U S", "10:00", "PAUSED", "Make this time yours.", "Work", false, false},
        {"plain-timer", [this] { focus().startTimer(5); }, "F O C U S", "5:00", "", "Make this time yours.", "Timer",
            false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an idle controller to start from, so the run stored by the previous one
        // is removed before the model is made.
        defaults->remove(FocusCycleController::defaultKey);
        make();
        c.enter();
        for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
            for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
                // The state is entered once and the screen built four times over it. Each view is
                // created after the fact, so it has to read the present state and cannot rely on
                // having heard the change. The clock stands still here, so the time shown is the
                // same in all four.
                show(finish, scheme);
                EXPECT_EQ(view->faceStage(), QString::fromUtf8(c.stage));
                EXPECT_EQ(view->faceTime(), QString::fromUtf8(c.time));
                EXPECT_EQ(view->faceStatus(), QString::fromUtf8(c.status));
                EXPECT_EQ(view->title(), QString::fromUtf8(c.title));
                EXPECT_EQ(view->subtitle(), QString::fromUtf8(c.subtitle));
                EXPECT_EQ(shown(QStringLiteral("focus-skip-break")), c.skip);
                EXPECT_EQ(shown(QStringLiteral("focus-options")), c.options);
                EXPECT_EQ(shown(QStringLiteral("focus-cycle-start")), c.options);
                EXPECT_TRUE(shown(QStringLiteral("focus-daily-summary")));
                const QImage image = render(*view,
                    QStringLiteral("focus-screen-%1-%2-%3")
                        .arg(QString::fromUtf8(c.name), rawText(finish),
                            scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light")));
                // The card's surface at its middle left edge, inside the border.
                EXPECT_LE(distance(pixel(image, 4, image.height() / 2), Finish::surface(scheme)), 6);
            }
    }
}

TEST_F(FocusScreen, IdleShowsThePlanAndItsPickersFollowTheStoredPlan)
{
    make();
    show();
    auto* minutes = find<SegmentedControl>(QStringLiteral("focus-plan-focus"));
    ASSERT_NE(minutes, nullptr);
    EXPECT_EQ(minutes->text(0), QStringLiteral("15 min"));
    EXPECT_EQ(find<SegmentedControl>(QStringLiteral("focus-plan-rounds"))->text(2), QStringLiteral("6"));
    // Position 1 is the default plan's 25 minutes, between 15 at position 0 and 50 at position 2.
    EXPECT_EQ(minutes->selected(), std::optional<int>(1));

    // A stored 30-minute plan selects no segment; the face and the line still show 30.
    focus().setPlan({30, 5, 4, false});
    EXPECT_EQ(minutes->selected(), std::nullopt);
    EXPECT_EQ(view->faceTime(), QStringLiteral("30"));
    // Choosing 50 minutes stores the plan, and the face follows at once.
    minutes->choose(2);
    // The picker changes the minutes alone; break, rounds and the automatic flag stay as stored.
    EXPECT_EQ(focus().plan(), (FocusPlan{50, 5, 4, false}));
    EXPECT_EQ(view->faceTime(), QStringLiteral("50"));
    find<QCheckBox>(QStringLiteral("focus-auto-next"))->click();
    EXPECT_TRUE(focus().plan().automaticNextRound);

    // The options open and close; while something runs they are gone, and they come back as they were.
    find<QAbstractButton>(QStringLiteral("focus-options"))->click();
    EXPECT_TRUE(view->optionsOpen());
    EXPECT_TRUE(minutes->isVisibleTo(view.get()));
    // Opening the options posts a request to lay the card out again. It is delivered here, since
    // the size hint read next could otherwise still be that of the closed card.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view->resize(640, view->sizeHint().height()); // the card grows with its options
    render(*view, QStringLiteral("focus-screen-idle-options"));
    find<ControlButton>(QStringLiteral("focus-cycle-start"))->click();
    ASSERT_TRUE(focus().progress());
    EXPECT_FALSE(shown(QStringLiteral("focus-options")));
    minutes->choose(0); // refused while running: the stored value shows again
    EXPECT_EQ(focus().plan().minutes, 50);
    EXPECT_EQ(minutes->selected(), std::optional<int>(2));
    // Ending the run through the model brings back the idle card. The options were open when the
    // cycle started, and that choice has outlasted the run.
    model->endFocus();
    EXPECT_TRUE(shown(QStringLiteral("focus-options")));
    EXPECT_TRUE(view->optionsOpen());
}

TEST_F(FocusScreen, TodaysFiguresAreWholeMinutesAndFinishedRounds)
{
    const CalendarContext calendar = CalendarContext::current();
    const Date day = calendar.startOfDay(calendar.day(clock.now()));
    struct Case {
        double seconds;
        std::int64_t completed;
        const char *minutes, *rounds;
    };
    // Part of a minute is dropped, so 59 seconds show as 0 min even beside a finished round, and
    // minutes are not folded into hours: 90000 / 60 gives 1500.
    for (const Case& c : {Case{0, 0, "0 min", "0"}, Case{59, 1, "0 min", "1"}, Case{90000, 12, "1500 min", "12"}}) {
        FocusCycleSaved saved;
        // The zero case leaves the journal without a day, so the screen must show zeros when there
        // is no entry for today.
        if (c.seconds > 0)
            saved.journal.days = {{day, c.seconds, c.completed}};
        // Written before the model is made, because the stored record is read when the controller
        // starts.
        defaults->setData(FocusCycleController::defaultKey, encode(saved));
        model.reset();
        make();
        show();
        auto* today = find(QStringLiteral("focus-today"));
        ASSERT_NE(today, nullptr);
        // The first text in the block is the figure itself.
        const auto texts = today->findChildren<InkText*>();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front()->text(), QString::fromUtf8(c.minutes));
        EXPECT_EQ(find(QStringLiteral("focus-rounds-completed"))->findChildren<InkText*>().front()->text(),
            QString::fromUtf8(c.rounds));
    }
    EXPECT_EQ(find(QStringLiteral("focus-saved-note"))->accessibleName(),
        QStringLiteral("Saved on this computer.\nLast seven days."));
}

TEST_F(FocusScreen, TheFaceCountsDownOnlyWhileShownAndOnlyAtWholeSeconds)
{
    make();
    show();
    auto* face = find<FocusFace>(QStringLiteral("focus-face"));
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->ticking()) << "idle: nothing to count";
    focus().startCycle();
    EXPECT_TRUE(face->ticking());
    advance(0.4);
    // 1499.6 seconds are left and a started second counts whole, so the face still reads 25:00.
    // The next 0.6 brings the remainder to exactly 1499, which is 24:59.
    EXPECT_EQ(view->faceTime(), QStringLiteral("25:00"));
    advance(0.6);
    EXPECT_EQ(view->faceTime(), QStringLiteral("24:59"));
    EXPECT_EQ(face->accessibleDescription(), QStringLiteral("24:59"));
    // The round itself goes on while the window is hidden; what stops is the face's own ticking,
    // and showing the window again has to start it.
    host->window.hide();
    EXPECT_FALSE(face->ticking()) << "a hidden card wakes for nothing";
    host->window.show();
    EXPECT_TRUE(face->ticking());
    focus().pause();
    EXPECT_FALSE(face->ticking());
}

TEST_F(FocusScreen, SkipBreakEndsTheBreak)
{
    make();
    show();
    // The screen is already up, so the skip button must appear and vanish through the controller's
    // changes and not by building a new view.
    focus().startCycle();
    runOut();
    ASSERT_TRUE(shown(QStringLiteral("focus-skip-break")));
    find<ControlButton>(QStringLiteral("focus-skip-break"))->click();
    EXPECT_EQ(focus().progress()->stage, FocusStage::focus);
    EXPECT_EQ(focus().progress()->round, 2);
    EXPECT_FALSE(shown(QStringLiteral("focus-skip-break")));
}

// Without a pet on the desk the idle line promises no pet's company.
TEST_F(FocusScreen, TheIdleLineLeavesThePetOutWhileNoneIsShown)
{
    show();
    // Stays in place if no label matches, so a failure says that the line is missing instead of
    // comparing with an empty text.
    QString line = QStringLiteral("(no rounds line)");
    for (auto* label : view->findChildren<FittedLabel*>())
        if (label->text().contains(QStringLiteral(" rounds.")))
            line = label->text();
    // Compared whole, so a phrase added before or after the count of rounds fails the test.
    EXPECT_EQ(line, QStringLiteral("%1 rounds.").arg(focus().plan().rounds));
    render(*view, QStringLiteral("focus-idle-without-pet"));
}
