/*
 * Drives the music transport row through real panel services, a manual clock and a fake player,
 * then inspects the resulting buttons. Two routes feed the row: read() pushes a ready-made reading
 * straight into the services, while the busy test lets the simulated player answer through the
 * actor queue. Nothing moves by itself, so a test has to drain the actor for queued work and
 * advance the clock for polls and springs. Rows built in one test share the same services, so one
 * reading updates them together.
 */
#include "app/music/MusicPlaybackControls.h"
#include "app/music/MusicPressStyle.h"
#include "tests/panel/MusicFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

class ControlsTest : public testing::Test, protected MusicFixture {
protected:
    MusicProgram program{clock, players, workspace, store, false, QStringLiteral("program")};
    PanelServices& services = *program.services;
    Host host;

    // The window is the parent and owns the row, so the returned reference stays valid as long as
    // host does. A test may call this several times to compare variants side by side.
    MusicPlaybackControls& row(bool extra, bool small = false, const QString& identifier = QStringLiteral("music"))
    {
        auto* controls = new MusicPlaybackControls(services, clock, extra, small, identifier, &host.window);
        host.window.show();
        controls->show();
        return *controls;
    }
    // An empty shuffle or repeat means the player did not report it, which is different from
    // reporting false or off: the row hides the button in the first case and shows it without
    // accent in the second.
    void read(std::optional<bool> shuffle, std::optional<MusicRepeatMode> repeat)
    {
        NowPlaying reading;
        reading.title = QStringLiteral("Song");
        reading.isPlaying = true;
        reading.shuffle = shuffle;
        reading.repeatMode = repeat;
        services.updateMusic(MusicAccess::connected, reading, false);
    }
};

// isHidden() tells whether the button itself was hidden, whatever the state of its parents. The
// names come out in the fixed order of the list, not by position on screen.
QStringList shown(const MusicPlaybackControls& row)
{
    QStringList names;
    for (const MusicControlButton* b : {&row.shuffle(), &row.previous(), &row.toggle(), &row.next(), &row.repeat()})
        if (!b->isHidden())
            names << b->objectName();
    return names;
}

} // namespace

TEST_F(ControlsTest, TheRowShowsShuffleAndRepeatOnlyWhenAskedAndReported)
{
    auto& desktop = row(true, false, QStringLiteral("desktop-music"));
    auto& plain = row(false);
    auto& small = row(false, true);
    const QStringList three{"desktop-music-previous", "desktop-music-toggle", "desktop-music-next"};
    // No reading has arrived yet, so even a row asked for the extra buttons shows three.
    EXPECT_EQ(shown(desktop), three);
    read(true, MusicRepeatMode::one);
    EXPECT_EQ(shown(desktop),
        (QStringList{"desktop-music-shuffle", "desktop-music-previous", "desktop-music-toggle", "desktop-music-next",
            "desktop-music-repeat"}));
    // The same reading reached this row too, but it was built without the extra buttons.
    EXPECT_EQ(shown(plain), (QStringList{"music-previous", "music-toggle", "music-next"}));

    // Playing: pause; shuffle on in accent; repeat one.
    EXPECT_EQ(desktop.toggle().symbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(desktop.toggle().toolTip(), QStringLiteral("Pause Music"));
    EXPECT_EQ(desktop.shuffle().toolTip(), QStringLiteral("Turn shuffle off"));
    EXPECT_EQ(desktop.shuffle().accessibleName(), QStringLiteral("Shuffle on"));
    EXPECT_TRUE(desktop.shuffle().accented());
    EXPECT_EQ(desktop.repeat().symbol(), QStringLiteral("repeat.1"));
    EXPECT_EQ(desktop.repeat().accessibleName(), QStringLiteral("Repeat one"));
    EXPECT_TRUE(desktop.repeat().accented());
    EXPECT_EQ(desktop.previous().accessibleName(), QStringLiteral("Previous Track"));

    // An empty reading reports neither shuffle nor repeat, so both buttons have to go away again,
    // and the toggle falls back to play.
    services.updateMusic(MusicAccess::connected, NowPlaying{}, false);
    EXPECT_EQ(shown(desktop), three);
    EXPECT_EQ(desktop.toggle().symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(desktop.toggle().accessibleName(), QStringLiteral("Play Music"));

    read(false, MusicRepeatMode::off);
    EXPECT_EQ(desktop.shuffle().toolTip(), QStringLiteral("Turn shuffle on"));
    EXPECT_FALSE(desktop.shuffle().accented());
    EXPECT_EQ(desktop.repeat().symbol(), QStringLiteral("repeat"));
    EXPECT_FALSE(desktop.repeat().accented());

    // The sizes by `small`: circles and spacing.
    EXPECT_EQ(small.toggle().size(), QSize(36, 36));
    EXPECT_EQ(small.next().size(), QSize(28, 28));
    EXPECT_EQ(desktop.toggle().size(), QSize(50, 50));
    EXPECT_EQ(desktop.repeat().size(), QSize(26, 32));
    // QRect::right() is x + width - 1, so one more is subtracted to get the real gap. With a
    // toggle at x 100 and 36 wide, right() is 135; a next button at x 144 gives 144 - 135 - 1 = 8.
    EXPECT_EQ(small.next().x() - small.toggle().geometry().right() - 1, 8);
    EXPECT_EQ(plain.next().x() - plain.toggle().geometry().right() - 1, 16);
}

TEST_F(ControlsTest, TheRepeatTooltipNamesTheModeAndWhereAPressTakesIt)
{
    struct Case {
        MusicSource source;
        MusicRepeatMode mode;
        const char* tooltip;
    };
    // The next mode depends on the player as well as the current mode. Apple Music cycles off,
    // all, one, off; Spotify goes from all straight to off, and a reported one also leads to off.
    const std::vector<Case> cases{
        {MusicSource::appleMusic, MusicRepeatMode::off, "Repeat off · Set repeat all"},
        {MusicSource::appleMusic, MusicRepeatMode::all, "Repeat all · Set repeat one"},
        {MusicSource::appleMusic, MusicRepeatMode::one, "Repeat one · Set repeat off"},
        {MusicSource::spotify, MusicRepeatMode::off, "Repeat off · Set repeat all"},
        {MusicSource::spotify, MusicRepeatMode::all, "Repeat all · Set repeat off"},
        {MusicSource::spotify, MusicRepeatMode::one, "Repeat one · Set repeat off"},
    };
    auto& controls = row(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooltip);
        services.applySelection({c.source, false});
        read(false, c.mode);
        EXPECT_EQ(controls.repeat().toolTip(), QString::fromUtf8(c.tooltip));
        EXPECT_EQ(controls.repeat().accessibleName(), Music::title(c.mode));
    }
}

TEST_F(ControlsTest, WhileACommandRunsEveryButtonIgnoresPressesAndEnablesAgainAfter)
{
    // Connects through the player itself instead of read(), because a command needs a player that
    // can receive events and later report a changed track.
    runPlayer();
    services.applySelection({MusicSource::appleMusic, true});
    services.refresh();
    program.actor.drain();
    ASSERT_EQ(services.musicAccess(), MusicAccess::connected);
    auto& controls = row(true);
    ASSERT_TRUE(controls.isEnabled());

    QTest::mouseClick(&controls.next(), Qt::LeftButton);
    ASSERT_TRUE(services.musicBusy());
    for (const MusicControlButton* b : {&controls.previous(), &controls.toggle(), &controls.next()})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Counted after the first click, so the comparison below is about the second press alone.
    const auto sent = player.sent.size();
    QTest::mouseClick(&controls.previous(), Qt::LeftButton);
    EXPECT_EQ(player.sent.size(), sent);

    // The changed track is what lets the next command settle. Each round drains the queued reading
    // and then moves the clock by one poll interval; the limit of 20 turns a command that never
    // settles into a failed assertion instead of an endless loop.
    play("Other", "Artist", 200, 0);
    for (int i = 0; i < 20 && services.musicBusy(); ++i) {
        program.actor.drain();
        clock.advance(PanelServices::commandPoll);
    }
    ASSERT_FALSE(services.musicBusy());
    EXPECT_TRUE(controls.previous().isEnabled());
    EXPECT_TRUE(controls.next().isEnabled());
}

TEST_F(ControlsTest, APressDimsAndShrinksOnASpringAndUnderReduceMotionOnlyDims)
{
    auto& controls = row(false);
    MusicControlButton& toggle = controls.toggle();
    auto* style = qobject_cast<MusicPressStyle*>(toggle.graphicsEffect());
    ASSERT_TRUE(style);
    // The circle's edge at the left middle: ink at rest, background once shrunk.
    const auto edge = [&] {
        QImage image = render(controls, QStringLiteral("music-controls-pressed"), Qt::black);
        return pixel(image, toggle.x(), toggle.y() + toggle.height() / 2);
    };
    EXPECT_GT(distance(edge(), Qt::black), 40);
    EXPECT_FALSE(style->isEnabled()); // at rest the button paints directly

    QTest::mousePress(&toggle, Qt::LeftButton);
    EXPECT_TRUE(style->animating());
    // Partway through the spring, the opacity must lie strictly between rest and pressed, which
    // rules out a jump. The full second below is enough for it to settle exactly on the pressed
    // values.
    clock.advance(0.05);
    EXPECT_LT(style->opacity(), 1);
    EXPECT_GT(style->opacity(), MusicPressStyle::pressedOpacity);
    clock.advance(1);
    EXPECT_FALSE(style->animating());
    EXPECT_DOUBLE_EQ(style->opacity(), MusicPressStyle::pressedOpacity);
    EXPECT_DOUBLE_EQ(style->scale(), MusicPressStyle::pressedScale);
    EXPECT_EQ(edge(), QColor(Qt::black));
    QTest::mouseRelease(&toggle, Qt::LeftButton);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(style->opacity(), 1);
    EXPECT_FALSE(style->isEnabled());

    // Switched on after the row exists, so the next press has to pick it up. From here the clock
    // is not advanced: the opacity must change at once on press and on release. The scale stays 1,
    // so the edge pixel keeps its ink, merely dimmed.
    host.desktop.setReduceMotion(true);
    QTest::mousePress(&toggle, Qt::LeftButton);
    EXPECT_FALSE(style->animating());
    EXPECT_DOUBLE_EQ(style->opacity(), MusicPressStyle::pressedOpacity);
    EXPECT_DOUBLE_EQ(style->scale(), 1);
    EXPECT_GT(distance(edge(), Qt::black), 40);
    QTest::mouseRelease(&toggle, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(style->opacity(), 1);
}
