// The glance island's level rows: their symbols, segments and labels, and the activities' tones.
#include "app/notch/NotchIsland.h"
#include "shared/design/FinishPalette.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using LevelRow = NotchIsland::LevelRow;

// A level lights its share of sixteen segments, rounded to the nearest: 3 gives 0.48 and lights
// none, 4 gives 0.64 and lights one, 97 gives 15.52 and lights all sixteen. The symbol changes at
// a threshold of its own, so 33 and 34 both light five segments but show different speakers. Mute
// overrides the level in all three fields, and a missing level reads as 0.
TEST(NotchIslandRows, SymbolsSegmentsAndLabelsFollowTheLevel)
{
    const struct Case {
        Glance glance;
        LevelRow row;
    } cases[] = {
        {Glance::sound(std::nullopt, false), {QStringLiteral("speaker.wave.1.fill"), 0, QStringLiteral("0")}},
        {Glance::sound(33, false), {QStringLiteral("speaker.wave.1.fill"), 5, QStringLiteral("33")}},
        {Glance::sound(34, false), {QStringLiteral("speaker.wave.3.fill"), 5, QStringLiteral("34")}},
        {Glance::sound(3, false), {QStringLiteral("speaker.wave.1.fill"), 0, QStringLiteral("3")}},
        {Glance::sound(4, false), {QStringLiteral("speaker.wave.1.fill"), 1, QStringLiteral("4")}},
        {Glance::sound(50, false), {QStringLiteral("speaker.wave.3.fill"), 8, QStringLiteral("50")}},
        {Glance::sound(97, false), {QStringLiteral("speaker.wave.3.fill"), 16, QStringLiteral("97")}},
        {Glance::sound(80, true), {QStringLiteral("speaker.slash.fill"), 0, QStringLiteral("Muted")}},
        {Glance::brightness(39), {QStringLiteral("sun.min.fill"), 6, QStringLiteral("39")}},
        {Glance::brightness(40), {QStringLiteral("sun.max.fill"), 6, QStringLiteral("40")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotchIsland::levelRow(c.glance), c.row) << c.glance.title().toStdString();
    }
    // Levels outside 0 to 100 are held to the ends of the bar.
    EXPECT_EQ(NotchIsland::litSegments(-20), 0);
    EXPECT_EQ(NotchIsland::litSegments(250), 16);
    // An activity carries no level, so its row comes back empty and must be tested before use.
    EXPECT_FALSE(NotchIsland::levelRow(Glance::makeActivity({})));
}

// The signal tone takes its colour from the finish, so it is checked against two of them; critical
// is compared with a fixed red.
TEST(NotchIslandRows, TonesHaveTheirColours)
{
    EXPECT_EQ(NotchIsland::color(NotchActivity::Tone::plain, VeskFinish::graphite), QColor(Qt::white));
    EXPECT_EQ(NotchIsland::color(NotchActivity::Tone::signal, VeskFinish::graphite), signal(VeskFinish::graphite));
    EXPECT_EQ(NotchIsland::color(NotchActivity::Tone::signal, VeskFinish::monochrome), signal(VeskFinish::monochrome));
    EXPECT_EQ(
        NotchIsland::color(NotchActivity::Tone::critical, VeskFinish::graphite), QColor::fromRgbF(1, 0.32f, 0.3f));
}

} // namespace
} // namespace vesk::test
