#include "app/desktop-music/views/VinylArtwork.h"
#include "app/music/NativeMusicRecord.h"
#include "app/music/RecordRotor.h"
#include "platform/clock/ManualClock.h"
#include "tests/shared/design/ViewRender.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vesk;
using test::distance;
using test::pixel;

namespace {

constexpr double pi = std::numbers::pi;

// A cover of one colour with a red dot at the top centre, to see which way the record turns.
QByteArray markedCover(QColor ground = QColor(0, 0, 255))
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(QPointF(50, 16), 8, 8);
    painter.end();
    return test::pngBytes(image);
}

RotorView::Image anImage()
{
    auto image = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::white);
    return image;
}

class RotorFixture : public testing::Test {
protected:
    double wall() const { return clock.now().secondsSinceReference; }
    void advance(double seconds) { clock.advance(seconds); }

    platform::clock::ManualClock clock;
    RotorView view{clock};
};

void settle()
{
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(RotorFixture, SpinsUpAlongTheModelThenTurnsOnceEveryTwentySeconds)
{
    view.configure(anImage(), true, true);
    const double start = wall();
    EXPECT_EQ(view.generation(), 1);
    EXPECT_TRUE(view.running());
    // The model's angle one second on is where the spin-up will end.
    EXPECT_NEAR(view.restingAngle(), view.rotor().degrees(start + 1), 1e-9);

    // The 25 linear keyframes stay within a frame's motion of the model.
    for (double at : {0.1, 0.28, 0.6, 0.9}) {
        advance(at - (wall() - start));
        EXPECT_NEAR(view.angle(), view.rotor().degrees(wall()), 18.0 / 60 + 0.05) << at;
    }
    EXPECT_NEAR(view.rotor().degrees(start + 0.28) - view.rotor().degrees(start), 1.85, 0.01);

    // Settled: the endless turn, 18 degrees a second, continuing from the model's angle.
    advance(1.0 - (wall() - start));
    EXPECT_TRUE(view.moving());
    const double settled = view.angle();
    EXPECT_NEAR(settled, view.rotor().degrees(start + 1), 0.35);
    advance(10);
    EXPECT_NEAR(view.angle() - settled, 180, 0.35);
    advance(10); // one whole turn from the settle: the loop starts over at its first value
    EXPECT_LT(view.angle(), settled + 360.01);
    EXPECT_NEAR(std::remainder(view.angle() - settled, 360), 0, 0.35);
    // The endless turn is sampled on its own pace, not on every display frame.
    EXPECT_EQ(clock.frameCount(), 0u);
    EXPECT_GT(clock.pendingCount(), 0u);
}

TEST_F(RotorFixture, StoppingCoastsOrHaltsAndThenAsksForNoFrames)
{
    struct Case {
        bool coasts;
        double span;
    } cases[] = {{true, RotorView::coast}, {false, 0}};
    for (const Case& c : cases) {
        view.configure(anImage(), true, c.coasts);
        advance(30);
        const double before = view.angle();
        const int generation = view.generation();
        view.configure(view.image(), false, c.coasts);
        const double stoppedAt = wall();
        EXPECT_EQ(view.generation(), generation + 1) << c.coasts;
        // The record comes to rest where the model puts it after the span: at most 5.04 degrees on.
        const double rest = view.rotor().degrees(stoppedAt + c.span);
        EXPECT_NEAR(view.restingAngle(), rest, 1e-9);
        // Within a frame's motion (and the endless turn's small lead on the model) of the shown angle.
        const double further = std::remainder(rest - before, 360);
        EXPECT_GE(further, -0.35) << c.coasts;
        EXPECT_LE(further, 5.04 + 0.35) << c.coasts;
        if (!c.coasts) {
            EXPECT_EQ(view.angle(), rest) << "at once";
            EXPECT_FALSE(view.moving());
            EXPECT_EQ(clock.frameCount(), 0u);
        }
        advance(1.5);
        EXPECT_EQ(view.angle(), rest) << c.coasts;
        EXPECT_FALSE(view.moving());
        EXPECT_EQ(clock.frameCount(), 0u) << c.coasts;
        EXPECT_EQ(clock.pendingCount(), 0u) << c.coasts;
    }
}

// Counts the view's paints and the angle each one drew.
struct PaintLog : QObject {
    explicit PaintLog(RotorView& view) : view(view) { view.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            angles.push_back(view.angle());
        return false;
    }
    RotorView& view;
    std::vector<double> angles;
};

TEST_F(RotorFixture, ATurnIsDrawnOnlyOnceTheRimHasMovedAPixelAndItsRestExactly)
{
    view.resize(58, 58);
    view.show();
    settle();
    PaintLog log(view);
    view.configure(anImage(), true, false);
    const auto run = [&](double seconds) {
        for (int frame = 0; frame < qRound(seconds * 60); ++frame) {
            advance(1.0 / 60);
            settle();
        }
    };
    run(11);
    // 29 px of radius at 18 degrees a second moves the rim about 9 px a second: some 9 paints a
    // second once turning, never one for each of the 60 frames.
    const double rim = 29 * view.devicePixelRatioF();
    ASSERT_GT(log.angles.size(), 80u);
    EXPECT_LT(log.angles.size(), 11 * 12u);
    for (std::size_t i = 2; i < log.angles.size(); ++i)
        EXPECT_GE((log.angles[i] - log.angles[i - 1]) * pi / 180 * rim, 0.9 * RotorView::drawStep) << i;

    view.configure(view.image(), false, false);
    run(0.1);
    ASSERT_FALSE(log.angles.empty());
    EXPECT_EQ(log.angles.back(), view.restingAngle()) << "the rest is drawn however close it was";
}

TEST_F(RotorFixture, AStopWithinASecondLeavesTheSettleStepNothingToDo)
{
    view.configure(anImage(), true, false);
    advance(0.5);
    view.configure(view.image(), false, false);
    const double rest = view.angle();
    EXPECT_EQ(view.generation(), 2);
    advance(1.0); // past the first start's settle time
    EXPECT_FALSE(view.moving());
    EXPECT_EQ(view.angle(), rest);
    EXPECT_EQ(clock.frameCount(), 0u);

    // Started again, it settles one second after the new start only, from where it stopped.
    view.configure(view.image(), true, false);
    EXPECT_NEAR(view.rotor().phase, std::fmod(rest, 360), 1e-9);
    advance(0.99);
    const double spinning = view.angle();
    advance(0.02);
    EXPECT_TRUE(view.moving());
    advance(5);
    EXPECT_NEAR(view.angle() - spinning, 18 * 5.01, 0.7);
}

TEST_F(RotorFixture, TheSameActivityChangesOnlyTheImage)
{
    const RotorView::Image first = anImage();
    view.configure(first, true, true);
    advance(2);
    const double angle = view.angle();
    const RotorView::Image second = anImage();
    view.configure(second, true, false);
    EXPECT_EQ(view.image(), second);
    EXPECT_EQ(view.generation(), 1);
    EXPECT_EQ(view.angle(), angle);
    view.configure(nullptr, true, false);
    EXPECT_EQ(view.image(), nullptr);
    EXPECT_TRUE(view.running());
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

class RecordFixture : public testing::Test {
protected:
    platform::clock::ManualClock clock;
    test::Host host;
};

TEST_F(RecordFixture, RendersTheLabelOncePerPressingKey)
{
    NativeMusicRecord record(clock, 58, &host.window);
    QSignalSpy renders(&record, &NativeMusicRecord::pressingChanged);
    const QByteArray blue = markedCover();
    const QByteArray green = markedCover(QColor(0, 255, 0));
    struct Step {
        const char* what;
        std::function<void()> change;
        int renders;
    } steps[] = {
        {"first cover and size in one turn",
            [&] {
                record.setData(blue);
                record.setSize(60);
                record.setSize(58);
            },
            1},
        {"playing, active, coasting",
            [&] {
                record.setPlaying(true);
                record.setActive(true);
                record.setCoasts(true);
            },
            0},
        {"the same bytes again", [&] { record.setData(QByteArray(blue.constData(), blue.size())); }, 0},
        {"another cover", [&] { record.setData(green); }, 1},
        {"another finish", [&] { ViewEnvironment::install(record).setFinish(VeskFinish::monochrome); }, 1},
        {"another scheme", [&] { host.desktop.setColorScheme(ColorScheme::dark); }, 1},
        {"another size", [&] { record.setSize(103); }, 1},
        {"no cover", [&] { record.setData(std::nullopt); }, 1},
        {"nothing new", [&] { record.setSize(103); }, 0},
    };
    settle();
    renders.clear();
    for (const Step& step : steps) {
        step.change();
        settle();
        EXPECT_EQ(renders.count(), step.renders) << step.what;
        renders.clear();
    }
    const NativeMusicRecord::Pressing key = record.key();
    EXPECT_EQ(key.finish, VeskFinish::monochrome);
    EXPECT_EQ(key.scheme, ColorScheme::dark);
    EXPECT_EQ(key.size, 103);
    EXPECT_FALSE(key.data);
    ASSERT_TRUE(record.pressing());
    EXPECT_EQ(record.pressing()->size(), QSize(206, 206)) << "two pixels per point";
    EXPECT_EQ(record.pressing()->devicePixelRatio(), 2);
    EXPECT_EQ(record.rotor().image(), record.pressing());
}

TEST_F(RecordFixture, TheCoverTurnsClockwiseUnderTheStillLayers)
{
    constexpr double size = 100;
    constexpr double scale = 2;
    NativeMusicRecord record(clock, size, &host.window);
    record.setData(markedCover());
    settle();
    auto markerAt = [&](const QImage& image, double degrees) {
        // The dot covers 25 to 41 points above the centre on the unturned cover; 30 is between grooves.
        const double a = degrees * pi / 180;
        const QPointF p(size / 2 + 30 * std::sin(a), size / 2 - 30 * std::cos(a));
        return pixel(image, int(p.x() * scale), int(p.y() * scale));
    };
    const QColor red(255, 0, 0);
    const QImage still = test::render(record, QStringLiteral("music-record-still"), Qt::black, scale);
    EXPECT_LT(distance(markerAt(still, 0), red), 60);
    // The spindle stays in the middle, drawn over the cover.
    EXPECT_LT(distance(pixel(still, int(size), int(size)), QColor::fromRgbF(0.08f, 0.08f, 0.08f)), 12);

    record.setActive(true);
    // Turn until the model stands near a quarter turn, then stop dead there.
    while (record.rotor().rotor().degrees(clock.now().secondsSinceReference) < 90)
        clock.advance(1.0 / 60);
    record.setActive(false);
    const double angle = record.rotor().angle();
    const QImage turned = test::render(record, QStringLiteral("music-record-turned"), Qt::black, scale);
    EXPECT_LT(distance(markerAt(turned, angle), red), 60) << angle;
    EXPECT_GT(distance(markerAt(turned, -angle), red), 120) << "not anticlockwise";
    EXPECT_EQ(clock.frameCount(), 0u);
}

TEST_F(RecordFixture, TheArmSwingsInWhilePlayingAndJumpsUnderReduceMotion)
{
    NativeMusicRecord record(clock, 58, &host.window);
    record.setPlaying(true);
    EXPECT_EQ(record.armAngle(), VinylTonearm::restingAngle);
    clock.advance(NativeMusicRecord::armSwing / 2);
    EXPECT_GT(record.armAngle(), VinylTonearm::restingAngle);
    EXPECT_LT(record.armAngle(), VinylTonearm::playingAngle);
    clock.advance(NativeMusicRecord::armSwing);
    EXPECT_EQ(record.armAngle(), VinylTonearm::playingAngle);

    host.desktop.setReduceMotion(true);
    record.setPlaying(false);
    EXPECT_EQ(record.armAngle(), VinylTonearm::restingAngle);
    EXPECT_EQ(clock.frameCount(), 0u);
}

TEST_F(RecordFixture, ASizeOfZeroDrawsNothing)
{
    NativeMusicRecord record(clock, 0, &host.window);
    record.setData(markedCover());
    record.setActive(true);
    settle();
    EXPECT_EQ(record.pressing(), nullptr);
    EXPECT_EQ(record.size(), QSize(0, 0));
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    record.render(&image);
    EXPECT_EQ(pixel(image, 1, 1), QColor(Qt::black));
}
