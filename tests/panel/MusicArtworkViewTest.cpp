/*
 * Drives a music cover view with a hand-moved clock and checks its decoding, cross-fade, breathing
 * motion, turning record and drawn pixels. The fixture makes a host window and a view inside it;
 * the tests set look, cover, playing and on-screen state, advance the clock, then read the view's
 * counters and scale. Most motion tests begin with animating(), which leaves the view moving with
 * its first fade finished. Counts of frame and pending entries on the clock show whether the view
 * has really gone idle.
 */
#include "app/panel/MusicArtworkView.h"

#include "app/music/NativeMusicRecord.h"
#include "platform/clock/ManualClock.h"
#include "tests/panel/TileRender.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

// Passing moves as false gives the same style with its motion switched off, which the stop cases
// use.
MusicAppearance moving(MusicArtworkStyle style = MusicArtworkStyle::cover, bool moves = true)
{
    MusicAppearance look;
    look.style = style;
    look.movesArtwork = moves;
    return look;
}

class ArtworkTest : public testing::Test {
protected:
    ArtworkTest()
    {
        host = std::make_unique<Host>();
        view = new MusicArtworkView(clock, &host->window);
        view->setFrame(80, 60);
        view->setCornerRadius(9);
    }
    // Playing on screen with a cover that may move, the first cross-fade over.
    void animating()
    {
        // The motion needs a look that may move, playing and being on screen together; the tests
        // below take one away at a time. settle() comes last because the new cover starts a fade.
        view->setAppearance(moving());
        view->setData(png(Qt::red));
        view->setPlaying(true);
        view->setOnScreen(true);
        settle();
    }
    void reduceMotion() { host->desktop.setReduceMotion(true); }
    // Past the cross-fade's last display frame.
    void settle() { clock.advance(MusicArtworkView::fadeDuration + 0.05); }

    // Declared above host so that it outlives the window and the view inside it, which was given
    // this clock.
    platform::clock::ManualClock clock;
    std::unique_ptr<Host> host;
    // The window is its parent and deletes it. Replacing host therefore leaves this pointer
    // dangling until a new view is assigned.
    MusicArtworkView* view = nullptr;
};

} // namespace

TEST_F(ArtworkTest, CoversAreDecodedOncePerChangeAndCrossFade)
{
    view->setData(png(Qt::red));
    EXPECT_EQ(view->coverID(), 1);
    // The clock has not moved yet, so the picture must be decoded within setData itself and not in
    // a later frame.
    ASSERT_NE(view->decodedImage(), nullptr);
    EXPECT_EQ(view->decodedImage()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(view->fade(), 0);
    clock.advance(MusicArtworkView::fadeDuration / 2);
    EXPECT_GT(view->fade(), 0);
    EXPECT_LT(view->fade(), 1);
    settle();
    EXPECT_EQ(view->fade(), 1);

    // Equal bytes from another reading, and a second of breathing frames, decode nothing.
    view->setData(png(Qt::red));
    view->setAppearance(moving());
    view->setPlaying(true);
    view->setOnScreen(true);
    clock.advance(1);
    // Proves that frames did run in that second; without it the unchanged cover number below would
    // show little.
    EXPECT_GT(view->timelineEntries(), 0);
    EXPECT_EQ(view->coverID(), 1);

    // Bytes that are no image, and no bytes, are changes too: the placeholder fades in.
    for (const std::optional<QByteArray>& bytes :
        {std::optional(QByteArray("not an image")), std::optional<QByteArray>()}) {
        // Taken anew in each pass, as the number keeps climbing: 1 to 2 for the unreadable bytes,
        // then 2 to 3 for none. Both give a null image, yet both count as a change.
        const int before = view->coverID();
        view->setData(bytes);
        EXPECT_EQ(view->coverID(), before + 1);
        EXPECT_EQ(view->decodedImage(), nullptr);
        EXPECT_EQ(view->fade(), 0);
        settle();
    }

    // Under reduce motion the new cover stands at once.
    reduceMotion();
    view->setData(png(Qt::blue));
    EXPECT_EQ(view->fade(), 1);
}

// The scale check allows 6e-4 because 0.025 × 0.45 = 0.01125 a second, over a twentieth of a
// second, is about 0.00056.
TEST_F(ArtworkTest, TheCoverBreathesAtMostTwentyTimesASecondOnTheAbsoluteClock)
{
    animating();
    ASSERT_TRUE(view->animates());
    ASSERT_TRUE(view->timelineRunning());
    const int before = view->timelineEntries();
    // At twenty drawings a second the view takes one display frame in three. Where the second
    // begins within that rhythm may cost one, hence 19 or 20.
    clock.advance(1); // 60 display frames
    EXPECT_GE(view->timelineEntries() - before, 19);
    EXPECT_LE(view->timelineEntries() - before, 20);
    // Of the wall clock's time since the reference date, as of the last drawing (at most one
    // interval ago; the scale changes at most 0.025 × 0.45 a second).
    EXPECT_NEAR(view->scale(), MusicArtworkView::breathingScale(clock.now().secondsSinceReference), 6e-4);

    struct Case {
        double t, scale;
    };
    // One full breath lasts 2π / 0.45, about 13.96 s. The cases fit 1 + 0.025 × (1 - cos(0.45 t)):
    // 1 at its ends, 1.025 at a quarter and 1.05 halfway.
    const double breath = 2 * M_PI / 0.45;
    for (const Case& c : {Case{0, 1}, Case{breath / 2, 1.05}, Case{breath, 1}, Case{breath / 4, 1.025}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(MusicArtworkView::breathingScale(c.t), c.scale, 1e-9);
    }
}

TEST_F(ArtworkTest, AStoppedCoverCoastsThenFreezesAndNothingRunsWhileNothingMoves)
{
    animating();

    // Stopping coasts for 1.4 s; starting again inside them restarts without a freeze.
    view->setPlaying(false);
    EXPECT_TRUE(view->coasting());
    clock.advance(1);
    view->setPlaying(true);
    EXPECT_FALSE(view->coasting());
    // Two seconds after the first stop, beyond the 1.4 s at which that coast would have ended, so
    // a leftover end of it would show as a stopped timeline.
    clock.advance(1);
    EXPECT_TRUE(view->timelineRunning());
    view->setPlaying(false);
    // Checked 0.02 s before the coast's end and again 0.02 s after it.
    clock.advance(MusicArtworkView::coastDuration - 0.02);
    EXPECT_TRUE(view->timelineRunning());
    clock.advance(0.04);
    EXPECT_FALSE(view->coasting());
    EXPECT_FALSE(view->timelineRunning());
    // Neither a display frame nor a timed entry may stay registered, or the stopped cover would go
    // on waking the program.
    EXPECT_EQ(clock.frameCount(), 0u);
    EXPECT_EQ(clock.pendingCount(), 0u);
    const double frozen = view->scale();
    const int entries = view->timelineEntries();
    clock.advance(3);
    EXPECT_EQ(view->scale(), frozen);
    EXPECT_EQ(view->timelineEntries(), entries);

    // Leaving the screen, or reduce motion, stops at once, even a coast under way.
    struct Case {
        const char* name;
        std::function<void()> stop;
    };
    // The functions capture this and not the view, so they act on whichever view the loop has just
    // made.
    const std::vector<Case> cases{
        {"hidden", [this] { view->setOnScreen(false); }},
        {"hidden while coasting",
            [this] {
                view->setPlaying(false);
                view->setOnScreen(false);
            }},
        {"reduce motion", [this] { reduceMotion(); }},
        {"motion off", [this] { view->setAppearance(moving(MusicArtworkStyle::cover, false)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, because reduce motion stays set on the host's desktop and
        // would stop the cases after it.
        host = std::make_unique<Host>();
        view = new MusicArtworkView(clock, &host->window);
        view->setFrame(80, 60);
        animating();
        ASSERT_TRUE(view->timelineRunning());
        c.stop();
        EXPECT_FALSE(view->coasting());
        EXPECT_FALSE(view->timelineRunning());
        EXPECT_EQ(clock.frameCount(), 0u);
    }
}

TEST_F(ArtworkTest, TheRecordTurnsExactlyWhileTheCoverWouldMove)
{
    animating();
    view->setAppearance(moving(MusicArtworkStyle::vinyl));
    NativeMusicRecord* record = view->record();
    ASSERT_NE(record, nullptr);
    // In a frame of 80 by 60 the record is 60 wide, which leaves (80 - 60) / 2 = 10 at the left.
    EXPECT_EQ(record->size(), QSize(60, 60)); // the smaller side, centred
    EXPECT_EQ(record->pos(), QPoint(10, 0));
    EXPECT_TRUE(record->rotor().running());
    EXPECT_FALSE(view->timelineRunning()); // the record turns itself

    struct Case {
        const char* name;
        std::function<void()> change;
        bool turns;
    };
    // The cases build on each other: one switches a condition off and the next restores it. "no
    // cover" stands last because nothing after it brings a cover back.
    const std::vector<Case> cases{
        {"stopped", [this] { view->setPlaying(false); }, false},
        {"playing", [this] { view->setPlaying(true); }, true},
        {"motion off", [this] { view->setAppearance(moving(MusicArtworkStyle::vinyl, false)); }, false},
        {"motion on", [this] { view->setAppearance(moving(MusicArtworkStyle::vinyl)); }, true},
        {"no cover", [this] { view->setData(std::nullopt); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(record->rotor().running(), c.turns);
    }
    view->setAppearance(moving(MusicArtworkStyle::cover));
    EXPECT_EQ(view->record(), nullptr);
}

TEST_F(ArtworkTest, TheCoverFillsItsRoundedWindowAndTheBrokenCoverShowsThePlaceholder)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme));
        host = std::make_unique<Host>(VeskFinish::graphite, scheme);
        view = new MusicArtworkView(clock, &host->window);
        view->setFrame(80, 60);
        view->setCornerRadius(13);

        // Filling 80 by 60 from 4 by 8 takes a factor of 20, so the picture becomes 80 by 160.
        view->setData(png(Qt::red, {4, 8})); // taller than the frame: cut at top and bottom
        settle();
        QImage image = render(*view, QStringLiteral("music-artwork-cover-%1").arg(schemeName(scheme)));
        // Red close to the top edge and close to the left edge means that no side was left
        // unfilled.
        EXPECT_LE(distance(pixel(image, 40, 2), Qt::red), 40);
        EXPECT_LE(distance(pixel(image, 2, 30), Qt::red), 40);
        EXPECT_EQ(pixel(image, 0, 0), QColor(Qt::black)); // outside the rounded corner

        view->setData(QByteArray("\x89PNG broken", 11));
        settle();
        image = render(*view, QStringLiteral("music-artwork-placeholder-%1").arg(schemeName(scheme)));
        const QColor base = Finish::base(scheme);
        // Near the left edge the plain base colour must show, while the middle must hold a mark
        // that stands out clearly from it.
        EXPECT_LE(distance(pixel(image, 6, 30), base), 6);
        EXPECT_GT(distance(strongestInk(image, QRectF(30, 20, 20, 20), base), base), 40);
    }
}
