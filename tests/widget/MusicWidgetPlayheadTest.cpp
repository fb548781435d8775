// The music playhead: which samples it draws and how, and the running row on the manual clock,
// which steps each second, shows hours from one hour on and schedules nothing once it cannot move.
#include "tests/widget/MusicFaceFixture.h"
#include "widget/MusicWidgetPlayhead.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

} // namespace

TEST(MusicWidgetPlayhead, DrawsOnlyUsableSamplesClampedIntoTheTrack)
{
    struct Case {
        double elapsed, duration;
        bool drawn;
        const char* position;
        const char* length;
        double fraction;
        const char* value;
    };
    const Case cases[] = {
        {10, 0, false, "", "", 0, ""},
        {10, -1, false, "", "", 0, ""},
        {10, notANumber, false, "", "", 0, ""},
        {10, infinite, false, "", "", 0, ""},
        {notANumber, 200, false, "", "", 0, ""},
        {infinite, 200, false, "", "", 0, ""},
        {-5, 200, true, "0:00", "3:20", 0, "0:00 of 3:20"},
        {400, 300, true, "5:00", "5:00", 1, "5:00 of 5:00"},
        {59.9, 200, true, "0:59", "3:20", 59.9 / 200, "0:59 of 3:20"},
        {65, 210, true, "1:05", "3:30", 65.0 / 210, "1:05 of 3:30"},
        {10, 3725, true, "0:10", "62:05", 10.0 / 3725, "0:10 of 62:05"},
        // The text stops at 30 days; the bar keeps the true length.
        {10, 3'000'000, true, "0:10", "43200:00", 10.0 / 3'000'000, "0:10 of 43200:00"},
    };
    test::MusicFaceFixture fixture;
    const Date at = fixture.clock.now();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elapsed) + " of " + std::to_string(c.duration));
        MusicWidgetPlayhead playhead(fixture.clock, fixture.windows);
        playhead.set(WidgetPlaybackPosition{at, c.elapsed, c.duration}, false, true, Qt::black, Qt::gray);
        EXPECT_EQ(playhead.drawn(), c.drawn);
        EXPECT_EQ(playhead.rowHeight() > 0, c.drawn);
        EXPECT_EQ(playhead.positionText(), QString::fromUtf8(c.position));
        EXPECT_EQ(playhead.lengthText(), QString::fromUtf8(c.length));
        EXPECT_DOUBLE_EQ(playhead.fraction(), c.fraction);
        EXPECT_EQ(playhead.accessibleName(), QStringLiteral("Playback progress"));
        EXPECT_EQ(playhead.accessibleDescription(), QString::fromUtf8(c.value));
    }
    // The range the track plays in: it starts at the sample for a negative position and ends there
    // for one past the end.
    EXPECT_EQ(MusicWidgetPlayhead::span({at, -5, 200})->start, at);
    EXPECT_EQ(MusicWidgetPlayhead::span({at, 400, 300})->end, at);
    EXPECT_EQ(MusicWidgetPlayhead::span({at, 30, 200})->start, at.adding(-30));
}

TEST(MusicWidgetPlayhead, WithoutTimesOnlyTheBarTakesRoom)
{
    test::MusicFaceFixture fixture;
    MusicWidgetPlayhead playhead(fixture.clock, fixture.windows);
    playhead.set(WidgetPlaybackPosition{fixture.clock.now(), 50, 100}, false, false, Qt::black, Qt::gray);
    EXPECT_DOUBLE_EQ(playhead.rowHeight(), MusicWidgetPlayhead::barHeight);
    playhead.set(WidgetPlaybackPosition{fixture.clock.now(), 50, 100}, false, true, Qt::black, Qt::gray);
    EXPECT_GT(playhead.rowHeight(), MusicWidgetPlayhead::barHeight + MusicWidgetPlayhead::spacing);

    // Half the track fills half the bar, over a track at 0.22 of the ink.
    playhead.resize(200, int(std::ceil(playhead.rowHeight())));
    QImage image(playhead.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    playhead.render(&image);
    const int bar = image.height() - 2;
    EXPECT_LT(QColor(image.pixel(50, bar)).lightness(), 40);
    const QColor track(image.pixel(150, bar));
    EXPECT_NEAR(track.lightness(), 255 * 0.78, 12);
}

TEST(MusicWidgetPlayhead, RunningStepsEachSecondAndStopsAtTheEnd)
{
    test::MusicFaceFixture fixture;
    QWidget window;
    auto* playhead = new MusicWidgetPlayhead(fixture.clock, fixture.windows, &window);
    fixture.windows.setSeen(window, true);
    // 59:58.5 into a track of 1:01:40, sampled now.
    playhead->set(WidgetPlaybackPosition{fixture.clock.now(), 3598.5, 3700}, true, true, Qt::black, Qt::gray);
    EXPECT_EQ(playhead->positionText(), QStringLiteral("59:58"));
    EXPECT_EQ(playhead->lengthText(), QStringLiteral("61:40"));
    // The next repaint waits for the next whole second of the track, and only one is ever pending.
    EXPECT_EQ(fixture.clock.pendingCount(), 1u);
    fixture.clock.advance(0.49);
    EXPECT_EQ(playhead->positionText(), QStringLiteral("59:58"));
    fixture.clock.advance(0.01);
    EXPECT_EQ(playhead->positionText(), QStringLiteral("59:59"));
    EXPECT_EQ(fixture.clock.pendingCount(), 1u);
    fixture.clock.advance(1);
    EXPECT_EQ(playhead->positionText(), QStringLiteral("1:00:00"));
    EXPECT_GT(playhead->fraction(), 3599.0 / 3700);
    // The accessibility value keeps the sample.
    EXPECT_EQ(playhead->accessibleDescription(), QStringLiteral("59:58 of 61:40"));

    // Hidden, nothing is scheduled; seen again, the row catches up and ticks on.
    fixture.windows.setSeen(window, false);
    EXPECT_FALSE(playhead->ticking());
    EXPECT_EQ(fixture.clock.pendingCount(), 0u);
    fixture.clock.advance(30);
    fixture.windows.setSeen(window, true);
    EXPECT_TRUE(playhead->ticking());
    EXPECT_EQ(playhead->positionText(), QStringLiteral("1:00:30"));

    // At the end the row stands full and asks for no more wake-ups.
    fixture.clock.advance(200);
    EXPECT_EQ(playhead->positionText(), QStringLiteral("1:01:40"));
    EXPECT_DOUBLE_EQ(playhead->fraction(), 1);
    EXPECT_FALSE(playhead->ticking());
    EXPECT_EQ(fixture.clock.pendingCount(), 0u);
}

TEST(MusicWidgetPlayhead, StillAndFinishedRowsNeverWake)
{
    test::MusicFaceFixture fixture;
    QWidget window;
    auto* playhead = new MusicWidgetPlayhead(fixture.clock, fixture.windows, &window);
    fixture.windows.setSeen(window, true);
    const Date now = fixture.clock.now();
    struct Case {
        WidgetPlaybackPosition position;
        bool runs;
    };
    const Case cases[] = {
        {{now, 30, 200}, false},              // still
        {{now, 400, 300}, true},              // finished at the sample
        {{now.adding(-3600), 10, 200}, true}, // a stale sample of a track long over
        {{now, notANumber, 200}, true},       // unusable
    };
    for (const Case& c : cases) {
        playhead->set(c.position, c.runs, true, Qt::black, Qt::gray);
        EXPECT_FALSE(playhead->ticking());
        EXPECT_EQ(fixture.clock.pendingCount(), 0u);
    }
    // A running row whose window is destroyed leaves nothing behind.
    playhead->set(WidgetPlaybackPosition{now, 10, 200}, true, true, Qt::black, Qt::gray);
    EXPECT_EQ(fixture.clock.pendingCount(), 1u);
    delete playhead;
    EXPECT_EQ(fixture.clock.pendingCount(), 0u);
}
