/*
 * Checks the geometry and timing of a desk pet against worked numbers. A screen and its visible
 * frame give the panel's edge and a route, a list of points inside a frame; a score then cuts that
 * route into timed beats of walking and pausing. The last tests turn a dragged selection into
 * fractions of an edge or frame, so a choice can be laid out again from the frame alone. Each test
 * builds its own values and shares only the constants below.
 */
#include "app/pet/CompanionRoute.h"
#include "app/pet/CompanionScore.h"
#include "app/pet/DockFit.h"
#include "app/pet/WidgetBoundary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace vesk;

namespace {

const Rect screen = Rect::make(0, 0, 1512, 982);
// It spans y 80 to 949, so with y upwards there is also a gap of 33 at the top, which must not
// count as a panel.
const Rect visible = Rect::make(0, 80, 1512, 869); // a panel 80 high at the bottom
constexpr double medium = 36;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

void expectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected)
{
    // The size check stops this helper before it can index past the end of the shorter list, but
    // the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << i;
    }
}

} // namespace

TEST(PetDockEdge, FromTheGaps)
{
    struct Case {
        Rect visible;
        std::optional<PetDockEdge> edge;
    };
    // Each gap is the distance between matching sides of the two rectangles. For example, 1512 -
    // (40 + 1432) leaves 40 on the right, equal to the left gap, and right wins that tie.
    const Case cases[] = {
        {visible, PetDockEdge::bottom}, {screen, std::nullopt},
        {Rect::make(5, 5, 1502, 972), std::nullopt},          // gaps of exactly 5
        {Rect::make(0, 0, 1512, 950), std::nullopt},          // a top panel never counts
        {Rect::make(60, 60, 1452, 922), PetDockEdge::bottom}, // equal side and bottom gaps
        {Rect::make(60, 0, 1452, 982), PetDockEdge::left}, {Rect::make(0, 0, 1450, 982), PetDockEdge::right},
        {Rect::make(40, 0, 1432, 982), PetDockEdge::right}, // equal left and right gaps
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dockEdge::of(screen, c.visible), c.edge) << c.visible.origin.x << "," << c.visible.origin.y;
        EXPECT_EQ(DockFit::isVertical(screen, c.visible).has_value(), c.edge.has_value());
    }
    EXPECT_EQ(dockEdge::rotation(PetDockEdge::left), -std::numbers::pi / 2);
    EXPECT_EQ(dockEdge::rotation(PetDockEdge::right), std::numbers::pi / 2);
}

TEST(PetDockEdge, AutomaticSpan)
{
    struct Case {
        Rect screen, visible;
        double size, span;
    };
    // The expected span is 1.65 times the panel's thickness over the edge less 20 at each end: 80
    // × 1.65 = 132 over 1512 - 40 = 1472, about 0.09. Results are held between 0.005 and 0.3.
    const Case cases[] = {
        {screen, visible, medium, 80 * 1.65 / 1472},
        {Rect::make(0, 0, 400, 982), Rect::make(0, 300, 400, 682), medium, 0.3},        // very thick on a short edge
        {Rect::make(0, 0, 40, 982), Rect::make(0, 100, 40, 882), medium, 0.3},          // edge shorter than size + 5
        {Rect::make(0, 0, 1512, 982), Rect::make(0, 6, 1512, 976), medium, 9.9 / 1472}, // thin
        {Rect::make(0, 0, 1512, 982), Rect::make(0, 6, 1512, 976), 1e6, 0.3},           // room below 1: undivided
        {Rect::make(0, 0, 1e9, 982), Rect::make(0, 6, 1e9, 976), medium, 0.005},        // raised to the floor
    };
    for (const auto& c : cases)
        EXPECT_NEAR(dockEdge::automaticSpan(c.screen, c.visible, c.size), c.span, 1e-5);
}

TEST(CompanionRoute, DockAndAreaCases)
{
    // The usable edge runs from 20 to 1492. A fifth of it is 294.4, centred on 756, so the walk
    // goes from 608.8 to 903.2. The frame adds 20 around that and widens to whole pixels, 588 to
    // 924, which leaves the first point at 20.8. The height is 80 + 18 - 1 = 97.
    const auto dock = CompanionRoute::dock(screen, visible, 0.2, medium, 0.5, 1);
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->frame, Rect::make(588, 77, 336, 40));
    expectPoints(dock->points, {{20.8, 20}, {315.2, 20}, {20.8, 20}});
    EXPECT_EQ(dock->times, (std::vector<double>{0, 0.5, 1}));
    // The route goes out and back, so its distance is twice 294.4.
    EXPECT_NEAR(dock->distance, 588.8, 1e-9);

    struct Span {
        double span, center, low, high;
    };
    const double innerLow = 20, innerWidth = 1472;
    // A span of 5 is cut to the whole edge and 0.001 is raised to 0.005. With the centre at 0 the
    // span keeps its length and shifts inwards to start at the edge's low end.
    const Span spans[] = {
        {5, 0.5, innerLow, innerLow + innerWidth},
        {0.001, 0.5, innerLow + 0.4975 * innerWidth, innerLow + 0.5025 * innerWidth},
        {0.2, 0, innerLow, innerLow + 0.2 * innerWidth},
    };
    for (const auto& s : spans) {
        const auto route = CompanionRoute::dock(screen, visible, s.span, medium, s.center);
        ASSERT_TRUE(route);
        // Points are relative to the route's frame, so its origin is added back to compare screen
        // positions.
        EXPECT_NEAR(route->points[0].x + route->frame.origin.x, s.low, 1e-9) << s.span;
        EXPECT_NEAR(route->points[1].x + route->frame.origin.x, s.high, 1e-9) << s.span;
    }
    for (const auto& [span, center] : {std::pair{inf, 0.5}, std::pair{0.2, notANumber}})
        EXPECT_FALSE(CompanionRoute::dock(screen, visible, span, medium, center));
    EXPECT_FALSE(CompanionRoute::dock(screen, screen, 0.2, medium)); // no panel

    // A left panel: the pet's centre line stands offset points inside the visible edge.
    const auto left = CompanionRoute::dock(screen, Rect::make(70, 0, 1442, 982), 0.5, medium, 0.5, 1.5);
    ASSERT_TRUE(left);
    EXPECT_NEAR(left->points[0].x + left->frame.origin.x, 70 + 18 - 1.5, 1e-9);

    const Rect large = Rect::make(0, 0, 2000, 2000);
    // The path lies 20 outside the rectangle, from (80, 80) to (320, 220), and the frame another
    // 20 beyond. The loop starts at the top left and ends where it began: 2 × (240 + 140) = 760,
    // with times as running shares of that distance.
    const auto orbit = CompanionRoute::around(Rect::make(100, 100, 200, 100), large, true, medium);
    ASSERT_TRUE(orbit);
    EXPECT_EQ(orbit->frame, Rect::make(60, 60, 280, 180));
    expectPoints(orbit->points, {{20, 160}, {260, 160}, {260, 20}, {20, 20}, {20, 160}});
    EXPECT_EQ(orbit->distance, 760);
    EXPECT_EQ(orbit->times, (std::vector<double>{0, 240.0 / 760, 380.0 / 760, 620.0 / 760, 1}));

    // Beyond the visible frame the corners clamp onto its inset border.
    const auto clamped = CompanionRoute::around(Rect::make(1900, 500, 400, 100), large, true, medium);
    ASSERT_TRUE(clamped);
    for (const Point& p : clamped->points)
        EXPECT_LE(p.x + clamped->frame.origin.x, 2000 - 20);
    EXPECT_FALSE(CompanionRoute::around(Rect::make(3000, 3000, 10, 10), large, true, medium));
    EXPECT_FALSE(CompanionRoute::around(Rect::make(100, 100, 39, 0), large, false, medium)); // narrower than 2 margins
    EXPECT_FALSE(CompanionRoute::around(Rect::make(notANumber, 0, 10, 10), large, true, medium));
    EXPECT_FALSE(CompanionRoute::around(Rect::make(100, 100, 200, 100), Rect::make(0, 0, 30, 2000), true, medium));

    // The open form runs back and forth 20 below the flat rectangle, at y 929, and is inset 20 at
    // each end, so x goes from 20 to 168 - 20 = 148.
    const auto notch = CompanionRoute::around(Rect::make(672, 949, 168, 0), visible, false, medium);
    ASSERT_TRUE(notch);
    expectPoints(notch->points, {{20, 20}, {148, 20}, {20, 20}});
    EXPECT_EQ(notch->frame, Rect::make(672, 909, 168, 40));
}

TEST(CompanionScore, BeatsOfARoute)
{
    const auto dock = CompanionRoute::dock(screen, visible, 0.2, medium);
    ASSERT_TRUE(dock);
    const auto score = CompanionScore::make(*dock, 23, PetDockEdge::bottom);
    ASSERT_EQ(score.beats.size(), 8u);
    using P = CompanionPose;
    // One leg of 294.4 at speed 23 takes 12.8 s and is split into two walks of 6.4 s. A trick
    // follows the first and a rest the second, so both legs take 4 × 6.4 + 2 × 1.35 + 2 × 0.9 =
    // 30.1 s.
    const std::pair<P, double> expected[] = {{P::walk, 6.4}, {P::trick, 1.35}, {P::walk, 6.4}, {P::rest, 0.9},
        {P::walk, 6.4}, {P::trick, 1.35}, {P::walk, 6.4}, {P::rest, 0.9}};
    double t = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(score.beats[i].pose, expected[i].first) << i;
        EXPECT_NEAR(score.beats[i].duration, expected[i].second, 1e-9) << i;
        EXPECT_NEAR(score.beats[i].start, t, 1e-9) << i;
        // The first four beats are the way out and the others the way back, so the facing flips at
        // the turn.
        EXPECT_EQ(score.beats[i].facing, i < 4 ? 1 : -1) << i;
        t += score.beats[i].duration;
    }
    EXPECT_NEAR(score.duration, 30.1, 1e-9);
    EXPECT_NEAR(score.beats[1].from.x, 20.8 + 147.2, 1e-9);

    // A long leg is cut into 12 steps, not 13.
    const auto far = CompanionRoute::through({{0, 0}, {2000, 0}}, Rect::make(0, 0, 3000, 100), medium);
    const auto long12 = CompanionScore::make(*far, 23, std::nullopt);
    // Each step is a walk and the pause after it, so 12 steps make 24 beats.
    EXPECT_EQ(long12.beats.size(), 24u);
    EXPECT_NEAR(long12.beats[0].duration, 2000.0 / 23 / 12, 1e-9);

    // Side panels face along y.
    const auto up = CompanionRoute::through({{0, 0}, {0, 100}}, Rect::make(-50, -50, 100, 200), medium);
    EXPECT_EQ(CompanionScore::make(*up, 23, PetDockEdge::left).beats[0].facing, -1);
    EXPECT_EQ(CompanionScore::make(*up, 23, PetDockEdge::right).beats[0].facing, 1);
    EXPECT_EQ(CompanionScore::make(*up, 23, std::nullopt).beats[0].facing, 1); // x unchanged keeps +1

    // A speed that is zero, negative or not finite gives an empty score instead of unusable
    // durations.
    for (double speed : {0.0, -5.0, inf, notANumber}) {
        const auto none = CompanionScore::make(*dock, speed, PetDockEdge::bottom);
        EXPECT_TRUE(none.beats.empty()) << speed;
        EXPECT_EQ(none.duration, 0);
    }
}

TEST(CompanionScore, MovingTimeAndPhase)
{
    const auto dock = CompanionRoute::dock(screen, visible, 0.2, medium);
    const auto score = CompanionScore::make(*dock, 23, PetDockEdge::bottom);
    // Dropping the pauses closes the gaps, so the third walk starts at 12.8 s but still leaves
    // from the point where the fifth beat of the full score does.
    const auto travel = score.travelling();
    ASSERT_EQ(travel.beats.size(), 4u);
    EXPECT_NEAR(travel.duration, 25.6, 1e-9);
    EXPECT_NEAR(travel.beats[2].start, 12.8, 1e-9);
    EXPECT_EQ(travel.beats[2].from, score.beats[4].from);

    // Moving time stands still during a pause: the trick lasts from 6.4 to 7.75 s, so 7 gives 6.4
    // and 8.75 gives 7.4. Time past the end wraps round, while negative time gives 0.
    const std::pair<double, double> moving[] = {
        {0, 0}, {3, 3}, {7, 6.4}, {7.75, 6.4}, {8.75, 7.4}, {30.1 + 3, 3}, {-4, 0}};
    for (const auto& [time, expected] : moving)
        EXPECT_NEAR(score.movingTime(time), expected, 1e-9) << time;
    // The phase is the way back from moving time to score time, with the pauses put in again: 7.4
    // + 1.35 = 8.75. Moving time beyond the 25.6 s of walking gives 0.
    EXPECT_NEAR(score.phase(7.4), 8.75, 1e-9);
    EXPECT_NEAR(travel.phase(7.4), 7.4, 1e-9);
    EXPECT_EQ(score.phase(1000), 0);
    EXPECT_EQ(CompanionScore().movingTime(5), 0);
}

TEST(DockFit, FromASelection)
{
    const auto fit = DockFit::make(Rect::make(500, 0, 500, 50), screen, visible, QStringLiteral("D"), medium);
    ASSERT_TRUE(fit);
    // The selection's middle, 750, becomes (750 - 20) / 1472 and its width 500 / 1472, both
    // fractions of the usable edge.
    EXPECT_NEAR(fit->center, 0.4959, 1e-4);
    EXPECT_NEAR(fit->span, 0.3397, 1e-4);
    EXPECT_FALSE(fit->vertical);
    EXPECT_EQ(fit->display, QStringLiteral("D"));
    EXPECT_FALSE(DockFit::make(Rect::make(500, 0, 39, 50), screen, visible, QStringLiteral("D"), medium));
    EXPECT_FALSE(DockFit::make(Rect::make(500, 0, 500, 50), screen, screen, QStringLiteral("D"), medium));
    const auto clipped = DockFit::make(Rect::make(-100, 0, 3000, 50), screen, visible, QStringLiteral("D"), medium);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->span, 1);
}

TEST(WidgetBoundary, FromASelection)
{
    const Rect frame = Rect::make(0, 80, 1000, 500);
    const QUuid id = QUuid::createUuid();
    // Dragging up or left gives negative sizes, so the corner (300, 380) with -100 each way must
    // equal the rectangle starting at (200, 280).
    const auto area = WidgetBoundary::make(Rect::make(300, 380, -100, -100), frame, QStringLiteral("D"), id);
    ASSERT_TRUE(area);
    EXPECT_EQ(area, WidgetBoundary::make(Rect::make(200, 280, 100, 100), frame, QStringLiteral("D"), id));
    // Fractions are taken from the frame's own origin, so y is (280 - 80) / 500 = 0.4.
    EXPECT_EQ(area->rect, Rect::make(0.2, 0.4, 0.1, 0.2));
    EXPECT_EQ(area->frame(frame), Rect::make(200, 280, 100, 100));
    EXPECT_FALSE(WidgetBoundary::make(Rect::make(0, 80, 43, 100), frame, QStringLiteral("D"), id));
    // The size is judged after clipping to the frame, so a selection 100 wide is refused here.
    EXPECT_FALSE(
        WidgetBoundary::make(Rect::make(990, 200, 100, 100), frame, QStringLiteral("D"), id)); // 10 wide inside
}
