#include "app/music/MusicSignalBars.h"
#include "platform/clock/ManualClock.h"
#include "tests/shared/design/ViewRender.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;
using test::distance;
using test::pixel;

namespace {

constexpr int bands = SignalBarsGeometry::barCount;

// Counts the paints a view really gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

class BarsFixture : public testing::Test {
protected:
    BarsFixture()
    {
        bars.setGeometry(0, 0, 170, 40);
        bars.installEventFilter(&counter);
        host.window.resize(170, 40);
        host.window.show();
        QCoreApplication::processEvents();
    }
    int paintsAfter(const std::function<void()>& change)
    {
        QCoreApplication::processEvents();
        counter.paints = 0;
        change();
        QCoreApplication::processEvents();
        return counter.paints;
    }
    // The height in points of bar i as drawn: ink counted down its middle column at 4 px a point.
    int drawnHeight(const QImage& image, int i) const
    {
        const int x = int(bars.geometry().centreX(i) * 4);
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += distance(pixel(image, x, y), Qt::white) > 40;
        return int(std::lround(rows / 4.0));
    }

    platform::clock::ManualClock clock;
    test::Host host;
    MusicSignalBars bars{clock, &host.window};
    PaintCounter counter;
};

std::vector<float> levels(float value)
{
    return std::vector<float>(bands, value);
}

} // namespace

TEST_F(BarsFixture, MeasuredLevelsSetTheBarsAndRepaintOnlyOnAChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> shown = levels(0.5f);
    shown[3] = nan;
    shown[4] = 5.0f;
    shown[5] = -1;
    shown.resize(12); // the missing bands rest at the floor
    EXPECT_GT(paintsAfter([&] { bars.configure(true, shown); }), 0);
    EXPECT_FALSE(bars.animating());
    EXPECT_EQ(clock.frameCount(), 0u);
    EXPECT_EQ(paintsAfter([&] { bars.configure(true, shown); }), 0) << "the same levels again";
    shown[0] = 0.75f;
    EXPECT_GT(paintsAfter([&] { bars.configure(true, shown); }), 0);

    const QImage image = test::render(bars, QStringLiteral("signal-bars-measured"), Qt::white, 4);
    struct Case {
        int bar;
        int height; // points
    } cases[] = {{0, 30}, {1, 20}, {3, 2}, {4, 40}, {5, 2}, {12, 2}, {16, 2}};
    for (const Case& c : cases)
        EXPECT_NEAR(drawnHeight(image, c.bar), c.height, 1) << c.bar;
    // Light ink at 0.85 over white, bars 2.5 points wide in slots of 10.
    const QColor ink = test::mixed(QColor::fromRgbF(0.07f, 0.07f, 0.07f), Qt::white, 0.85);
    EXPECT_LT(distance(pixel(image, 20, 80), ink), 4);
    EXPECT_GT(distance(pixel(image, 20 + 6, 80), ink), 100) << "outside the 2.5-point bar";

    // Inactive: the levels are kept but every bar rests at the floor, dimmed.
    bars.configure(false, shown);
    const QImage resting = test::render(bars, QStringLiteral("signal-bars-resting"), Qt::white, 4);
    for (const Case& c : cases)
        EXPECT_NEAR(drawnHeight(resting, c.bar), 2, 1) << c.bar;
    const QColor dim = test::mixed(QColor::fromRgbF(0.07f, 0.07f, 0.07f), Qt::white, 0.28);
    EXPECT_LT(distance(pixel(resting, 20, 80), dim), 4);
}

// The bars come from pictures kept per height; what they show is each bar drawn in its place, at
// any size and pixel ratio, over any background, and again after the heights changed and came back.
TEST_F(BarsFixture, TheKeptBarPicturesDrawWhatEachBarDrawnInPlaceWould)
{
    const auto drawnInPlace = [&](QColor background, double scale) {
        QImage image(bars.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(background);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.07f, 0.07f, 0.07f, bars.active() ? 0.85f : 0.28f));
        const SignalBarsGeometry g = bars.geometry();
        // Heights in whole pixels of the window the bars lie in, however they are rendered.
        const double ratio = bars.devicePixelRatioF();
        for (int i = 0; i < bands; ++i) {
            const double shown = std::round(g.height * bars.shownScale(i) * ratio) / ratio;
            const double radius = std::min(g.barWidth(), shown) / 2;
            painter.drawRoundedRect(
                QRectF(g.centreX(i) - g.barWidth() / 2, (g.height - shown) / 2, g.barWidth(), shown), radius, radius);
        }
        return image;
    };
    struct Case {
        QSize size;
        double scale;
        QColor background;
    } cases[] = {{{170, 40}, 1, Qt::white}, {{43, 13}, 2, QColor(40, 90, 160)}, {{64, 14}, 1.5, Qt::black},
        {{17, 5}, 1, QColor(200, 30, 30, 120)}};
    std::vector<float> uneven(bands);
    for (int i = 0; i < bands; ++i)
        uneven[std::size_t(i)] = float(i) / (bands - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        bars.resize(c.size);
        for (const bool active : {true, false})
            for (const std::vector<float>& shown : {uneven, levels(0.5f), uneven}) {
                bars.configure(active, shown);
                const QImage image = test::render(bars, QStringLiteral("signal-bars-kept"), c.background, c.scale);
                EXPECT_EQ(image, drawnInPlace(c.background, c.scale)) << active;
            }
        bars.configure(true, std::nullopt);
        for (int sample = 0; sample < 4; ++sample) {
            clock.advance(0.1);
            EXPECT_EQ(test::render(bars, QStringLiteral("signal-bars-kept"), c.background, c.scale),
                drawnInPlace(c.background, c.scale))
                << sample;
        }
    }
}

TEST_F(BarsFixture, PlaybackMotionLoopsOnTheCubicKeyframesUntilLevelsOrRest)
{
    bars.configure(true, std::nullopt);
    ASSERT_TRUE(bars.motion());
    ASSERT_TRUE(bars.animating());
    const SignalBarsGeometry geometry = bars.geometry();
    for (int i : {0, 8, 16}) {
        const auto values = geometry.motion(i);
        EXPECT_DOUBLE_EQ(bars.shownScale(i), values.front()) << i;
        EXPECT_DOUBLE_EQ(values.front(), values.back()) << i;
    }
    // At a key time the wave passes through that key's value; one loop later through it again.
    const double keyStep = SignalBarsGeometry::motionDuration / 32;
    // The wave is sampled at its own pace, not at every display frame.
    const double frame = MusicSignalBars::motionFrameInterval;
    double elapsed = 0;
    auto advanceTo = [&](double t) {
        clock.advance(t - elapsed);
        elapsed = t;
    };
    const auto values = geometry.motion(8);
    const Keyframes wave(
        std::vector<double>(values.begin(), values.end()), SignalBarsGeometry::motionDuration, Keyframes::Mode::cubic);
    for (double loop : {0.0, 1.0}) {
        advanceTo((loop * 32 + 8) * keyStep + frame / 2);
        const double at = std::fmod(std::floor(elapsed / frame) * frame, SignalBarsGeometry::motionDuration);
        EXPECT_NEAR(bars.shownScale(8), wave.value(at), 1e-9) << loop;
        EXPECT_NEAR(bars.shownScale(8), values[8], 0.03) << loop;
    }

    // The same mode again does not restart the loop.
    const double before = bars.shownScale(8);
    bars.configure(true, std::nullopt);
    EXPECT_EQ(bars.shownScale(8), before);

    // Levels end the loop at once, and so does rest; neither leaves a frame running.
    bars.configure(true, levels(0.5f));
    EXPECT_FALSE(bars.animating());
    EXPECT_EQ(bars.shownScale(8), 0.5);
    EXPECT_EQ(clock.frameCount(), 0u);
    bars.configure(true, std::nullopt);
    EXPECT_TRUE(bars.animating());
    bars.configure(false, std::nullopt);
    EXPECT_FALSE(bars.animating());
    EXPECT_EQ(clock.frameCount(), 0u);
    EXPECT_EQ(paintsAfter([&] { clock.advance(1); }), 0) << "no frames while inactive";
}

// The motion only suggests music: over a second of frames it is drawn again at most 30 times, and
// only when a bar grew or shrank by a pixel, so short bars that hardly move are drawn less.
TEST_F(BarsFixture, TheMotionRedrawsAtMostThirtyTimesASecondAndOnlyWhenABarMoves)
{
    struct Case {
        int height;
        int fewest;
        int most;
    };
    for (const Case& c : {Case{40, 20, 30}, Case{3, 1, 12}}) {
        bars.resize(170, c.height);
        QCoreApplication::processEvents();
        bars.configure(true, std::nullopt);
        ASSERT_TRUE(bars.animating());
        EXPECT_EQ(clock.frameCount(), 0u) << "sampled at its own pace, it wakes for no display frame";
        const int before = bars.motionRedraws();
        const int paints = paintsAfter([&] {
            for (int frame = 0; frame < 60; ++frame) {
                clock.advance(platform::clock::ManualClock::frameInterval);
                QCoreApplication::processEvents();
            }
        });
        const int redraws = bars.motionRedraws() - before;
        EXPECT_GE(redraws, c.fewest) << c.height;
        EXPECT_LE(redraws, c.most) << c.height;
        EXPECT_LE(paints, redraws) << c.height;
        bars.configure(false, std::nullopt);
    }
}

TEST_F(BarsFixture, ASizeOfZeroDrawsNothingAndAResizeRestartsTheMotion)
{
    bars.configure(true, std::nullopt);
    clock.advance(0.5);
    bars.resize(17, 40);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(bars.shownScale(8), bars.geometry().motion(8).front()) << "restarted at the first value";

    bars.resize(0, 0);
    QCoreApplication::processEvents();
    bars.configure(true, levels(1));
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    bars.render(&image);
    EXPECT_EQ(pixel(image, 1, 1), QColor(Qt::white));
}
