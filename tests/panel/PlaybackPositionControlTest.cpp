#include "app/panel/PlaybackPositionControl.h"

#include "app/music/MusicSignalView.h"

#include "tests/panel/MusicFixture.h"

#include <QAbstractButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;
using namespace vesk::test;
using platform::players::four;

namespace {

class PositionTest : public testing::Test, protected MusicFixture {
protected:
    // The main program connected to a player at 30 s of a 200 s track.
    PositionTest() : main(clock, players, workspace, store, false, QStringLiteral("main"))
    {
        runPlayer();
        select(MusicSource::appleMusic, true);
        read();
        EXPECT_EQ(main.services->musicAccess(), MusicAccess::connected);
    }
    void read()
    {
        main.services->refreshMusic(true, false, std::nullopt);
        main.actor.drain();
    }
    std::unique_ptr<PlaybackPositionControl> control(bool onScreen = true)
    {
        auto c = std::make_unique<PlaybackPositionControl>(*main.services, clock);
        c->setOnScreen(onScreen);
        return c;
    }
    // The positions the player was told to go to.
    std::vector<double> seeks() const
    {
        std::vector<double> at;
        for (const auto& e : player.sent)
            if (e.eventID == four("setd"))
                if (const auto* data = e.parameter(four("data")))
                    at.push_back(data->realValue().value_or(-1));
        return at;
    }
    void finishCommand()
    {
        for (int i = 0; i < 20 && main.services->musicBusy(); ++i) {
            main.actor.drain();
            clock.advance(PanelServices::commandPoll);
        }
        main.actor.drain();
    }
    static void drag(QSlider& slider, double seconds) { slider.setValue(int(std::lround(seconds * 10))); }

    MusicProgram main;
};

} // namespace

TEST(Timecode, MinutesAndTwoDigitSecondsClampedToZeroAndThirtyDays)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00"},
        {59.99, "0:59"},
        {65.9, "1:05"},
        {3600, "60:00"},
        {3725, "62:05"},
        {1e9, "43200:00"},
        {-5, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "43200:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackPositionControl::timecode(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST_F(PositionTest, TheTimesFollowTheReadingOncePerSecondOnlyWhilePlayingOnScreen)
{
    auto c = control();
    EXPECT_FALSE(c->isHidden());
    EXPECT_EQ(c->elapsedText(), QStringLiteral("0:30"));
    EXPECT_EQ(c->timeButton()->text(), QStringLiteral("\u22122:50"));
    EXPECT_EQ(c->timeButton()->accessibleName(), QStringLiteral("Remaining 2:50"));
    EXPECT_EQ(c->timeButton()->toolTip(), QStringLiteral("Show track duration"));
    EXPECT_EQ(c->slider()->objectName(), QStringLiteral("music-position"));
    EXPECT_EQ(c->slider()->accessibleName(), QStringLiteral("Playback position"));
    EXPECT_EQ(c->wave(), nullptr);

    // With a width, the level display stands between the times, 10 high.
    PlaybackPositionControl waved(*main.services, clock, true, 38);
    ASSERT_NE(waved.wave(), nullptr);
    EXPECT_EQ(waved.wave()->size(), QSize(38, 10));

    clock.advance(1);
    EXPECT_EQ(c->elapsedText(), QStringLiteral("0:31"));
    c->setOnScreen(false);
    EXPECT_FALSE(c->timelineRunning());
    clock.advance(5);
    EXPECT_EQ(c->elapsedText(), QStringLiteral("0:31"));

    // Paused: nothing to redraw.
    c->setOnScreen(true);
    play("Song", "Artist", 200, 40, false);
    read();
    EXPECT_EQ(c->elapsedText(), QStringLiteral("0:40"));
    EXPECT_FALSE(c->timelineRunning());

    // Past the end it reads the length; at the end the time left is −0:00.
    play("Song", "Artist", 200, 250, false);
    read();
    EXPECT_EQ(c->elapsedText(), QStringLiteral("3:20"));
    EXPECT_EQ(c->timeButton()->text(), QStringLiteral("\u22120:00"));
    EXPECT_EQ(c->slider()->value(), c->slider()->maximum());

    // No length: the control is gone, whatever was chosen.
    for (std::optional<double> length : {std::optional<double>(), std::optional<double>(0)}) {
        play("Stream", "Artist", length, 12);
        read();
        EXPECT_TRUE(c->isHidden());
        EXPECT_FALSE(c->timelineRunning());
    }
    play("Song", "Artist", 200, 30);
    read();
    EXPECT_FALSE(c->isHidden());
}

TEST_F(PositionTest, TheTimeButtonSwitchesEveryControlOfTheProgramAndIsKept)
{
    auto a = control();
    auto b = control(false);
    a->timeButton()->click();
    for (auto* c : {a.get(), b.get()}) {
        EXPECT_EQ(c->timeButton()->text(), QStringLiteral("3:20"));
        EXPECT_EQ(c->timeButton()->accessibleName(), QStringLiteral("Duration 3:20"));
        EXPECT_EQ(c->timeButton()->toolTip(), QStringLiteral("Show time remaining"));
    }
    EXPECT_EQ(main.defaults->boolean(PanelServices::remainingTimeKey), false);

    // A control made later, and the same settings read again, start from the kept choice; the
    // other program keeps its own.
    EXPECT_EQ(control()->timeButton()->text(), QStringLiteral("3:20"));
    MusicProgram helper(clock, players, workspace, store, true, QStringLiteral("helper"));
    EXPECT_TRUE(helper.services->remainingTime());
    platform::defaults::Defaults reread(main.defaults->filePath());
    EXPECT_EQ(reread.boolean(PanelServices::remainingTimeKey), false);

    b->timeButton()->click();
    EXPECT_EQ(a->timeButton()->text(), QStringLiteral("\u22122:50"));
}

TEST_F(PositionTest, ADragSeeksOnReleaseAndOtherMovesSeekAtOnce)
{
    auto c = control();
    QSlider& slider = *c->slider();

    // Dragging: the time follows the thumb, the timeline stands, nothing is sent until release.
    slider.setSliderDown(true);
    EXPECT_TRUE(c->editingPosition());
    EXPECT_FALSE(c->timelineRunning());
    drag(slider, 100);
    drag(slider, 120);
    EXPECT_EQ(c->elapsedText(), QStringLiteral("2:00"));
    clock.advance(3);
    EXPECT_EQ(c->elapsedText(), QStringLiteral("2:00"));
    EXPECT_TRUE(seeks().empty());
    slider.setSliderDown(false);
    main.actor.drain();
    EXPECT_EQ(seeks(), std::vector<double>{120});

    // While the command runs the slider is disabled and keeps the chosen place.
    EXPECT_FALSE(slider.isEnabled());
    EXPECT_EQ(c->elapsedText(), QStringLiteral("2:00"));
    play("Song", "Artist", 200, 121);
    finishCommand();
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_EQ(c->scrubPosition(), std::nullopt);
    EXPECT_EQ(c->elapsedText(), QStringLiteral("2:01"));

    // A click or a key step seeks at once.
    slider.triggerAction(QAbstractSlider::SliderPageStepAdd);
    main.actor.drain();
    ASSERT_EQ(seeks().size(), 2u);
    EXPECT_NEAR(seeks().back(), 131, 0.1);
    finishCommand();

    // Refused (another command runs): the slider goes back to the reading at once.
    ASSERT_TRUE(main.services->command(PlaybackAction::toggle()));
    slider.setEnabled(true); // as a keyboard step could still reach it
    const int before = int(seeks().size());
    drag(slider, 10);
    main.actor.drain();
    EXPECT_EQ(int(seeks().size()), before);
    EXPECT_EQ(c->scrubPosition(), std::nullopt);
    EXPECT_NE(c->elapsedText(), QStringLiteral("0:10"));
    finishCommand();

    // A new track drops a choice still held by a drag.
    slider.setSliderDown(true);
    drag(slider, 50);
    play("Other", "Artist", 180, 5);
    read();
    EXPECT_EQ(c->scrubPosition(), std::nullopt);
    EXPECT_EQ(c->elapsedText(), QStringLiteral("0:05"));
}
