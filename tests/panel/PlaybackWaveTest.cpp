/*
 * Drives one wave through changes of playing, visibility and reduced motion, and checks on a
 * manual clock that it animates and wakes the clock only when it plays, is visible and motion is
 * not reduced.
 */
#include "app/music/MusicSignalBars.h"
#include "app/panel/PlaybackWave.h"
#include "platform/clock/ManualClock.h"
#include "tests/shared/design/ViewRender.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(PlaybackWave, MovesOnlyWhilePlayingSeenAndMotionIsNotReduced)
{
    platform::clock::ManualClock clock;
    test::Host host;
    PlaybackWave wave(clock, &host.window);
    wave.resize(34, 14);
    host.window.show();
    struct Step {
        bool playing, visible, reduce;
        bool moves;
    } steps[] = {
        {false, true, false, false},
        {true, true, false, true},
        {true, false, false, false},
        {true, true, true, false},
        {true, true, false, true},
    };
    // The wave is kept from step to step, so the transitions count too: the last step proves that
    // motion resumes after hiding and reduced motion had stopped it.
    for (const Step& s : steps) {
        wave.setPlaying(s.playing);
        wave.setSurfaceVisible(s.visible);
        host.desktop.setReduceMotion(s.reduce);
        EXPECT_EQ(wave.bars().animating(), s.moves) << s.playing << s.visible << s.reduce;
        EXPECT_EQ(wave.bars().active(), s.moves);
        EXPECT_EQ(clock.pendingCount() + clock.frameCount() > 0, s.moves) << "it wakes the program only to move";
        const int before = wave.bars().motionRedraws();
        clock.advance(1);
        EXPECT_EQ(wave.bars().motionRedraws() > before, s.moves);
    }
    EXPECT_TRUE(wave.bars().motion());
}
