/*
 * Drives the timer tile by clicking its named buttons and checks three things: the widgets it
 * shows, the focus cycle in the model, and a counter of host engagements. The fixture builds the
 * tile over a model that outlives it, so one test can move between the full, compact and dense
 * forms while the model's state carries on. Tests move time with advance(). A click or a change of
 * stage can replace the tile's view, so widgets are looked up again afterwards. The label rules
 * are checked without the fixture, on hand-made progress values.
 */
#include "app/tools/timer/TimerTile.h"

#include "app/focus/FocusCycleController.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "tests/panel/TileRender.h"
#include "tests/shell/model/ModelFixture.h"

#include "app/tools/timer/TimerSoundSetting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// The host is declared before the tile, so members are destroyed in the reverse order and the tile
// goes while its host window still stands. show() must run before find(), ring() or click(), which
// all read the tile.
class TimerTileTest : public ModelFixture {
protected:
    TimerTile& show(bool compact, bool dense = false, ColorScheme scheme = ColorScheme::dark)
    {
        // The old tile was given a pointer to the old host's window, so it goes before that host
        // is replaced.
        tile.reset();
        // Only the first show() makes the model. Later calls in the same test keep it, along with
        // any timer or setting it holds; engaged is not reset either.
        if (!model)
            make();
        host = std::make_unique<Host>(VeskFinish::graphite, scheme);
        tile = std::make_unique<TimerTile>(
            *model, clock, compact, dense, [this] { ++engaged; }, &host->window);
        tile->resize(compact ? 166 : 320, compact ? 148 : 260);
        return *tile;
    }
    // Returns null when the current view has no such widget, which the tests use to prove that a
    // control is absent.
    template <typename T = ControlButton>
    T* find(const QString& name) const
    {
        return tile->findChild<T*>(name);
    }
    // Looks the ring up on each call instead of keeping a pointer, since a click can replace the
    // view that owns it.
    QWidget* ring() const { return tile->findChild<QWidget*>(QStringLiteral("timer-ring")); }
    // The ASSERT here leaves only this helper: when a button is missing the failure is recorded
    // and the calling test goes on.
    void click(const QString& name)
    {
        auto* button = find(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        // The old view's widgets go once the click is handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<Host> host;
    std::unique_ptr<TimerTile> tile;
    int engaged = 0;
};

} // namespace

TEST_F(TimerTileTest, IdleOffersThePresetsInRowsOfThreeAndTheCycleInEachForm)
{
    struct Case {
        bool compact, dense;
        const char* pomodoro;
        bool custom;
    };
    // The middle dot in the full form's label is not ASCII, so the expected text is read as UTF-8
    // below.
    for (const Case& c : {Case{false, false, "Pomodoro · 25/5", true}, Case{true, false, "Pomodoro", false},
             Case{true, true, "Pomodoro", false}}) {
        SCOPED_TRACE(c.pomodoro);
        show(c.compact, c.dense);
        auto* grid = tile->findChild<QGridLayout*>();
        ASSERT_NE(grid, nullptr);
        for (std::size_t i = 0; i < TimerTile::presets.size(); ++i) {
            const int minutes = TimerTile::presets[i];
            auto* preset = find(QStringLiteral("timer-%1").arg(minutes));
            ASSERT_NE(preset, nullptr);
            EXPECT_EQ(preset->text(), QStringLiteral("%1m").arg(minutes));
            EXPECT_EQ(preset->accessibleName(), QStringLiteral("%1 minute timer").arg(minutes));
            // The cell starts at -1, outside the grid, and is then compared with the preset's
            // index in reading order: index 4 belongs in row 4 / 3 = 1, column 4 % 3 = 1.
            int row = -1, column = -1, rows, columns;
            grid->getItemPosition(grid->indexOf(preset), &row, &column, &rows, &columns);
            EXPECT_EQ(row, int(i) / 3);
            EXPECT_EQ(column, int(i) % 3);
        }
        auto* pomodoro = find(QStringLiteral("timer-pomodoro"));
        ASSERT_NE(pomodoro, nullptr);
        EXPECT_EQ(pomodoro->text(), QString::fromUtf8(c.pomodoro));
        EXPECT_EQ(pomodoro->toolTip(), QStringLiteral("25 min focus, 5 min break, 4 rounds"));
        EXPECT_TRUE(pomodoro->prominent());
        auto* stepper = find<QSpinBox>(QStringLiteral("timer-custom"));
        // The stepper and its start button come and go together: both in the full form, neither in
        // the compact or dense one.
        EXPECT_EQ(stepper != nullptr, c.custom);
        EXPECT_EQ(find(QStringLiteral("timer-start")) != nullptr, c.custom);
        if (stepper) {
            EXPECT_EQ(stepper->value(), 20);
            EXPECT_EQ(stepper->minimum(), 1);
            EXPECT_EQ(stepper->maximum(), 180);
            EXPECT_EQ(stepper->singleStep(), 1);
        }
        render(*tile, QStringLiteral("timer-tile-idle-%1").arg(c.compact ? (c.dense ? "dense" : "compact") : "full"));
    }

    // The custom length starts a plain timer without engaging the host.
    show(false);
    find<QSpinBox>(QStringLiteral("timer-custom"))->setValue(7);
    click(QStringLiteral("timer-start"));
    ASSERT_TRUE(model->focusCycle().progress());
    // Seven minutes give a deadline 420 seconds after the fixture clock's present time.
    EXPECT_EQ(model->focusCycle().progress()->deadline, clock.now().adding(7 * 60));
    EXPECT_EQ(engaged, 0);
}

TEST_F(TimerTileTest, ARunningTimerCountsDownPausesResumesAndStops)
{
    show(true);
    click(QStringLiteral("timer-25"));
    EXPECT_EQ(engaged, 1);
    ASSERT_TRUE(tile->running());
    ASSERT_NE(ring(), nullptr);
    EXPECT_EQ(ring()->size(), QSize(78, 78));
    EXPECT_EQ(ring()->accessibleName(), QStringLiteral("Timer, 25:00 left"));
    // The symbol names what a click would do, so a running timer shows pause and a paused one
    // shows play.
    EXPECT_EQ(find(QStringLiteral("timer-pause-resume"))->symbol(), QStringLiteral("pause.fill"));

    advance(60);
    EXPECT_EQ(ring()->accessibleName(), QStringLiteral("Timer, 24:00 left"));
    const QImage image = render(*tile, QStringLiteral("timer-tile-running-compact"), Qt::black);
    // The arc starts at twelve o'clock in the signal colour; the rest of the circle is the track.
    const QPoint origin = ring()->mapTo(tile.get(), QPoint(0, 0));
    // The image covers the whole tile, so the ring's corner is mapped into it first. The ring is
    // 78 wide with its centre at x = 39: the sample at 40 falls just right of twelve o'clock, on
    // the arc, and the one at 30 falls nine pixels left of it, on the track. The same limit of 40
    // tells the two colours apart.
    EXPECT_LE(distance(pixel(image, origin.x() + 40, origin.y() + 2), signal(VeskFinish::graphite)), 40);
    EXPECT_GT(distance(pixel(image, origin.x() + 30, origin.y() + 2), signal(VeskFinish::graphite)), 40);

    click(QStringLiteral("timer-pause-resume"));
    EXPECT_EQ(engaged, 2);
    EXPECT_EQ(ring()->accessibleName(), QStringLiteral("Paused, 24:00 left"));
    // Fetched after the click, because the button that was clicked may have gone with the old
    // view.
    auto* toggle = find(QStringLiteral("timer-pause-resume"));
    EXPECT_EQ(toggle->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Resume"));
    advance(300); // nothing counts while paused
    EXPECT_EQ(ring()->accessibleName(), QStringLiteral("Paused, 24:00 left"));
    click(QStringLiteral("timer-pause-resume"));
    // Resuming goes on from the 24:00 left at the pause; the 300 seconds in between are not taken
    // off.
    EXPECT_EQ(ring()->accessibleName(), QStringLiteral("Timer, 24:00 left"));

    click(QStringLiteral("timer-stop"));
    // Start, pause, resume and stop each engaged the host once, which makes four.
    EXPECT_EQ(engaged, 4);
    EXPECT_FALSE(model->focusCycle().progress());
    EXPECT_FALSE(tile->running());
    EXPECT_NE(find(QStringLiteral("timer-25")), nullptr);

    // The cycle from the Pomodoro button; the ring of the dense form.
    show(true, true);
    click(QStringLiteral("timer-pomodoro"));
    EXPECT_EQ(ring()->size(), QSize(62, 62));
    EXPECT_EQ(ring()->accessibleName(), QStringLiteral("Focus 1/4, 25:00 left"));
}

TEST_F(TimerTileTest, SkipBreakShowsOnlyDuringABreakAndSkipsIt)
{
    // Finds the button by its accessible name and returns null when there is none, so one lambda
    // serves both the present and the absent case.
    const auto skip = [this]() -> ControlButton* {
        for (auto* button : tile->findChildren<ControlButton*>())
            if (button->accessibleName() == QStringLiteral("Skip break"))
                return button;
        return nullptr;
    };
    show(true);
    click(QStringLiteral("timer-pomodoro"));
    EXPECT_EQ(skip(), nullptr) << "not in a focus round";
    // A focus round lasts 25 minutes, so this step lands on its end and the cycle moves to the
    // break without a click.
    advance(25 * 60);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the round's view goes
    ASSERT_EQ(model->focusCycle().progress()->stage, FocusStage::rest);
    ControlButton* button = skip();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->symbol(), QStringLiteral("forward.fill"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Skip break"));
    render(*tile, QStringLiteral("timer-tile-break-compact"), Qt::black);
    // Between pause or resume and stop.
    const int at = button->x();
    EXPECT_GT(at, find(QStringLiteral("timer-pause-resume"))->x());
    EXPECT_LT(at, find(QStringLiteral("timer-stop"))->x());

    const int before = engaged;
    // Clicked directly, not through click(), which takes an object name; the deferred deletions
    // are therefore flushed by hand on the next line.
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(engaged, before + 1);
    const FocusProgress& next = *model->focusCycle().progress();
    EXPECT_EQ(next.stage, FocusStage::focus);
    EXPECT_EQ(next.round, 2);
    // Skipping moves on to round 2, but that round is left waiting instead of counting at once.
    EXPECT_TRUE(next.waiting);
    EXPECT_EQ(skip(), nullptr);
}

TEST_F(TimerTileTest, TheFullFormsSoundSwitchShowsAndWritesTheSetting)
{
    show(true);
    EXPECT_EQ(find<QCheckBox>(QStringLiteral("timer-sound")), nullptr) << "only in the full form";
    show(false);
    auto* sound = find<QCheckBox>(QStringLiteral("timer-sound"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->text(), QStringLiteral("Play a sound when time is up"));
    EXPECT_TRUE(sound->isChecked()) << "on when nothing is stored";
    // The one click must reach both the live setting and the stored defaults, hence the two checks
    // after it.
    sound->click();
    EXPECT_FALSE(model->timerSound().on());
    EXPECT_EQ(defaults->boolean(TimerSoundSetting::key), false);
    model->timerSound().setOn(true); // another view turns it back on
    // The same checkbox pointer is read again: the tile follows an outside change in place.
    EXPECT_TRUE(sound->isChecked());
    render(*tile, QStringLiteral("timer-tile-idle-full-sound"));
}

TEST(TimerTileLabel, TheFirstMatchingRuleNamesTheState)
{
    // A paused state is one without a deadline. Only its presence counts here, since label() is
    // given no clock; the 1000 is arbitrary.
    const auto progress = [](bool timer, bool counting, FocusStage stage, std::int64_t rounds, std::int64_t round) {
        FocusProgress p;
        p.timer = timer;
        if (counting)
            p.deadline = Date::fromReference(1000);
        p.stage = stage;
        p.plan.rounds = rounds;
        p.round = round;
        return p;
    };
    struct Case {
        FocusProgress progress;
        const char* label;
    };
    // The rules overlap, so their order matters: a plain timer is settled first as Paused or
    // Timer, then a rest stage gives Break, and only then does the number of rounds choose between
    // Focus and Focus 2/4.
    const Case cases[] = {
        {progress(true, false, FocusStage::focus, 1, 1), "Paused"},
        {progress(true, true, FocusStage::focus, 1, 1), "Timer"},
        {progress(false, true, FocusStage::rest, 4, 2), "Break"},
        {progress(false, false, FocusStage::rest, 4, 2), "Break"}, // a paused cycle keeps its label
        {progress(false, true, FocusStage::focus, 1, 1), "Focus"},
        {progress(false, true, FocusStage::focus, 4, 2), "Focus 2/4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimerTile::label(c.progress), QString::fromUtf8(c.label));
}
