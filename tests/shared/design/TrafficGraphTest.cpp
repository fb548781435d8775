#include "shared/design/TrafficGraph.h"
#include "tests/shared/design/ViewRender.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cmath>

using namespace vesk;
using test::distance;
using test::pixel;

namespace {

constexpr int W = 440;
constexpr int H = 78;

// Renders at two pixels per point, so half-point rows can be checked.
QImage draw(std::vector<TrafficRate> points, const QString& name)
{
    static test::Host* host = nullptr;
    if (!host)
        host = new test::Host(VeskFinish::graphite, ColorScheme::dark);
    TrafficGraph graph(std::move(points), H, &host->window);
    graph.resize(W, H);
    return test::render(graph, name, Qt::black, 2);
}

// The device row wholly inside a horizontal line of width 1 at y.
int rowInside(double y)
{
    return int(std::ceil(2 * y - 1));
}

const QColor text = Finish::text(ColorScheme::dark);
const QColor secondary = Finish::secondary(ColorScheme::dark);
const QColor line = Finish::line(ColorScheme::dark);

} // namespace

TEST(TrafficGraph, WithFewerThanTwoPointsShowsOnlyTheGrid)
{
    for (std::size_t n : {0u, 1u}) {
        const QImage image =
            draw(std::vector<TrafficRate>(n, TrafficRate{500, 20}), QStringLiteral("traffic-%1").arg(n));
        for (int i = 0; i < 4; ++i) {
            const double y = 1 + i * (H - 2) / 3.0;
            EXPECT_LE(distance(pixel(image, 2 * W / 2, rowInside(y)), line), 2) << i;
            EXPECT_LE(distance(pixel(image, 0, rowInside(y)), line), 2) << i;
        }
        for (int y = 0; y < 2 * H; ++y) {
            bool onGrid = false;
            for (int i = 0; i < 4; ++i)
                onGrid = onGrid || std::abs(y / 2.0 + 0.25 - (1 + i * (H - 2) / 3.0)) < 1;
            if (!onGrid) {
                ASSERT_EQ(pixel(image, W, y), QColor(Qt::black)) << "row " << y;
            }
        }
    }
}

TEST(TrafficGraph, AllZeroRatesLieAlongTheBottomInset)
{
    const QImage image = draw(std::vector<TrafficRate>(45, TrafficRate{0, 0}), QStringLiteral("traffic-zero"));
    // The down line (drawn last) runs along y = H - 2, across the whole width.
    const int row = 2 * (H - 2) - 1; // [H - 2.5, H - 2]: only the line covers it
    for (int x : {4, W / 2, W, 2 * W - 4})
        EXPECT_LE(distance(pixel(image, x, row), text), 3) << x;
    EXPECT_EQ(pixel(image, W, 2 * (H - 6)), QColor(Qt::black));
}

TEST(TrafficGraph, NewestPointSitsOnTheRightEdgeOfFortyFiveSlots)
{
    // Exactly 45 points rising from 0: the oldest at the bottom-left corner, the newest top-right.
    std::vector<TrafficRate> ramp;
    for (int i = 0; i < 45; ++i)
        ramp.push_back(TrafficRate{double(i) * 1000, 0});
    const QImage image = draw(ramp, QStringLiteral("traffic-ramp"));
    EXPECT_LE(distance(pixel(image, 1, 2 * (H - 2) - 1), text), 40);
    EXPECT_LE(distance(pixel(image, 2 * W - 2, 5), text), 40);

    // Ten points fill only the last ten slots; the left part stays empty.
    const QImage ten = draw(std::vector<TrafficRate>(10, TrafficRate{0, 0}), QStringLiteral("traffic-ten"));
    const double first = 35.0 * W / 44;
    const int row = 2 * (H - 2) - 1;
    EXPECT_EQ(pixel(ten, int(2 * (first - 5)), row), QColor(Qt::black));
    EXPECT_LE(distance(pixel(ten, int(2 * (first + 5)), row), text), 3);
}

TEST(TrafficGraph, UpRatesDashedUnderSolidDownRates)
{
    // Up at the peak along the top inset, down at zero along the bottom.
    const QImage image = draw(std::vector<TrafficRate>(45, TrafficRate{0, 800}), QStringLiteral("traffic-up-down"));
    int inked = 0, gaps = 0;
    for (int x = 8; x < 2 * W - 8; ++x)
        (distance(pixel(image, x, 4), secondary) <= 3 ? inked : gaps)++;
    EXPECT_GT(inked, W / 3);
    EXPECT_GT(gaps, W / 3);
    for (int x = 8; x < 2 * W - 8; x += 7)
        ASSERT_LE(distance(pixel(image, x, 2 * (H - 2) - 1), text), 3) << x;
}

TEST(TrafficGraph, IsHiddenFromAssistiveToolsAndKeepsItsHeight)
{
    test::Host host;
    host.window.show();
    TrafficGraph graph({}, 78, &host.window);
    graph.show();
    EXPECT_EQ(graph.height(), 78);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&graph)->state().invisible);
    EXPECT_EQ(TrafficGraph({}, 40).height(), 40);
}
