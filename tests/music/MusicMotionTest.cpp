#include "app/music/MusicRotor.h"
#include "app/music/SignalBarsGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace vesk;

TEST(MusicRotor, SpinsUpCoastsAndKeepsItsPlace)
{
    MusicRotor rotor;
    EXPECT_EQ(rotor.degrees(50), 0) << "at rest";
    rotor.setPlaying(true, 0);
    // One time constant in: about 1.85 degrees covered, the speed about 11.4 degrees a second.
    EXPECT_NEAR(rotor.degrees(0.28), 1.85, 0.01);
    EXPECT_NEAR(rotor.speedAt(0.28), 11.4, 0.05);
    EXPECT_NEAR(rotor.speedAt(100), 18, 1e-9);
    EXPECT_EQ(rotor.degrees(-3), rotor.phase) << "before the change";

    // Stopping after long play keeps the angle within one turn and the full speed.
    const double playedTo = rotor.degrees(1000);
    rotor.setPlaying(false, 1000);
    EXPECT_GE(rotor.phase, 0);
    EXPECT_LT(rotor.phase, 360);
    EXPECT_NEAR(std::fmod(playedTo, 360), rotor.phase, 1e-6);
    EXPECT_NEAR(rotor.speed, 18, 1e-9);
    // It coasts at most speed × response further: 5.04 degrees, nearly all of it within 1.4 s.
    EXPECT_NEAR(rotor.degrees(1e6) - rotor.phase, 5.04, 1e-9);
    EXPECT_GT(rotor.degrees(1001.4) - rotor.phase, 5.0);

    // A restart continues from where the record came to rest.
    const double rested = rotor.degrees(1010);
    rotor.setPlaying(true, 1010);
    EXPECT_NEAR(rotor.degrees(1010), std::fmod(rested, 360), 1e-9);
    EXPECT_GT(rotor.degrees(1011), rotor.degrees(1010));
}

TEST(SignalBarsGeometry, FloorsAndWidthsFollowTheSize)
{
    struct Case {
        double width, height;
        double slot, barWidth, floor;
    } cases[] = {
        {17, 40, 1, 0.5, 0.05},
        {170, 1, 10, 2.5, 1},
        {340, 4, 20, 2.5, 0.5},
    };
    for (const Case& c : cases) {
        const SignalBarsGeometry bars{c.width, c.height};
        EXPECT_DOUBLE_EQ(bars.slot(), c.slot) << c.width;
        EXPECT_DOUBLE_EQ(bars.barWidth(), c.barWidth) << c.width;
        EXPECT_DOUBLE_EQ(bars.floor(), c.floor) << c.height;
        EXPECT_DOUBLE_EQ(bars.centreX(16), c.width - c.slot / 2) << c.width;
    }
    EXPECT_FALSE((SignalBarsGeometry{0, 40}.drawable()));
    EXPECT_FALSE((SignalBarsGeometry{17, 0}.drawable()));
}

TEST(SignalBarsGeometry, LevelsOutsideTheRangeTakeTheFloorOrTheTop)
{
    const SignalBarsGeometry bars{170, 40};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> levels{0.5f, nan, 5.0f, -1.0f, 0.01f, inf};
    const std::span<const float> shown(levels);
    struct Case {
        int bar;
        bool active;
        double scale;
    } cases[] = {
        {0, true, 0.5},
        {1, true, 0.05},
        {2, true, 1},
        {3, true, 0.05},
        {4, true, 0.05},
        {5, true, 0.05},
        {6, true, 0.05},
        {16, true, 0.05},
        {0, false, 0.05},
        {2, false, 0.05},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(bars.scale(shown, c.bar, c.active), c.scale) << c.bar << " active " << c.active;
    EXPECT_DOUBLE_EQ(bars.scale(std::nullopt, 3, true), 0.05) << "no levels";
}

TEST(SignalBarsGeometry, PlaybackMotionLoopsSeamlesslyAboveTheFloor)
{
    const SignalBarsGeometry tall{170, 40};
    auto range = [](const auto& values) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return *high - *low;
    };
    for (int i = 0; i < SignalBarsGeometry::barCount; ++i) {
        const auto values = tall.motion(i);
        EXPECT_DOUBLE_EQ(values.front(), values.back()) << i;
        EXPECT_GE(*std::min_element(values.begin(), values.end()), tall.floor()) << i;
        EXPECT_LE(*std::max_element(values.begin(), values.end()), 1.0) << i;
    }
    // The middle of the row swings most, and the phases differ from bar to bar.
    EXPECT_GT(range(tall.motion(8)), 2 * range(tall.motion(0)));
    EXPECT_NE(tall.motion(3)[0], tall.motion(4)[0]);
    // At a height of 1 point every value is raised to the full-height floor.
    for (double v : SignalBarsGeometry{170, 1}.motion(8))
        EXPECT_EQ(v, 1);
}
