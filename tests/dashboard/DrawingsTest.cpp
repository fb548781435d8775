// The dashboard's drawn pieces: the chassis, the speaker grille, the capacity strip and the plot.
#include "app/dashboard/ActivityPlot.h"
#include "app/dashboard/CapacityStrip.h"
#include "app/dashboard/SpeakerGrille.h"
#include "app/dashboard/StudioChassis.h"
#include "shared/Json.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/InkText.h"
#include "tests/shared/design/ViewRender.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;
using namespace vesk::test;

namespace {

// Checks drawn widgets in two ways: static geometry functions are compared with exact numbers,
// then the widget is rendered in a Host window and single pixels are compared with the expected
// colours. Pixel positions follow from the geometry, so a change to a gap, inset or margin moves
// the probes as well. Colour checks allow a small distance for blending, while the magenta ground
// must come back exactly where nothing is painted. Traces are built from ages, so expected
// positions do not depend on the current time.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Ages are seconds back from one fixed date, and the points keep the order of the list. Pass the
// oldest first and end with age 0: {60, 0} then {0, 1} gives a sample a minute before the newest
// and then the newest itself.
ActivityTrace traceOf(std::vector<std::pair<double, double>> agesAndValues)
{
    const Date newest = Date::fromReference(800'000'000);
    ActivityTrace trace;
    for (const auto& [age, value] : agesAndValues)
        trace.points.push_back({newest.adding(-age), value});
    return trace;
}

// Finds the first stop at or after t and blends it with the one before. It needs a non-empty list
// of rising stops, with t not before the first. Each colour is weighted by its own alpha, as black
// adds nothing: halfway between red 0.4 at alpha 0.5 and red 0.8 at alpha 1, the result is 0.4 *
// 0.5 * 0.5 + 0.8 * 1 * 0.5 = 0.5.
QColor colourAt(double t, const QGradientStops& stops)
{
    for (std::size_t i = 1; i < std::size_t(stops.size()); ++i) {
        const auto& [from, a] = stops[qsizetype(i - 1)];
        const auto& [to, b] = stops[qsizetype(i)];
        if (t <= to) {
            const double f = (t - from) / (to - from);
            // Over the black layer under the gradient.
            auto channel = [&](double x, double y, double ax, double ay) { return (x * ax * (1 - f) + y * ay * f); };
            return QColor::fromRgbF(float(channel(a.redF(), b.redF(), a.alphaF(), b.alphaF())),
                float(channel(a.greenF(), b.greenF(), a.alphaF(), b.alphaF())),
                float(channel(a.blueF(), b.blueF(), a.alphaF(), b.alphaF())));
        }
    }
    return stops.back().second;
}

} // namespace

TEST(StudioChassis, DrawsTheFinishesBodyAndGivesItsContentTheDarkScheme)
{
    for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        Host host(finish, ColorScheme::light);
        auto* ink = new InkText(QString(), QStringLiteral("Inside"), TextStyle{13});
        // A sibling of the chassis in the same light window, which shows that the dark scheme
        // stays inside the chassis.
        auto* outside = new InkText(QString(), QStringLiteral("Outside"), TextStyle{13});
        auto* layout = new QVBoxLayout(&host.window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* chassis = new StudioChassis(ink);
        layout->addWidget(chassis);
        layout->addWidget(outside);
        host.window.resize(300, 140);
        host.window.show();

        EXPECT_EQ(ink->color(), Finish::text(ColorScheme::dark)) << "the content reads light on the dark body";
        EXPECT_EQ(outside->color(), Finish::text(ColorScheme::light)) << "the window keeps its own scheme";
        // The chassis insets its content by 21 on the left and top; the position is final only
        // once the window has been shown and laid out.
        EXPECT_EQ(ink->geometry().topLeft(), QPoint(21, 21));

        const QImage image = render(*chassis, QStringLiteral("dashboard-chassis-") + rawText(finish), Qt::magenta);
        const QPointF probe(image.width() - 40.0, image.height() / 2.0); // on the body, away from the text
        const QPointF diagonal(chassis->width(), chassis->height());
        // Projects the probe onto the diagonal, giving 0 at the top left corner and 1 at the
        // bottom right. For a body of 300 by 100 the probe (260, 50) gives (78000 + 5000) / 100000
        // = 0.83.
        const double t = QPointF::dotProduct(probe, diagonal) / QPointF::dotProduct(diagonal, diagonal);
        EXPECT_LE(
            distance(pixel(image, int(probe.x()), int(probe.y())), colourAt(t, StudioChassis::bodyStops(finish))), 3);
        EXPECT_EQ(pixel(image, 0, 0), QColor(Qt::magenta)) << "the corner is rounded off";
    }
    // The finishes' bodies differ where they start.
    EXPECT_NE(StudioChassis::bodyStops(VeskFinish::graphite).front().second,
        StudioChassis::bodyStops(VeskFinish::monochrome).front().second);
}

TEST(SpeakerGrille, HolesLieInStaggeredRowsWithinTheRadius)
{
    const QSizeF side(77, 77);
    // This is 34.65. Rows lie 3.5 apart, so row 9 at 31.5 fits and row 10 at 35 does not, which
    // makes 19 rows from -9 to 9.
    const double radius = 0.45 * 77;
    const std::vector<QPointF> holes = SpeakerGrille::holes(side);
    ASSERT_FALSE(holes.empty());
    EXPECT_LE(holes.size(), 19u * 19u);
    // Rows are grouped by the exact double, so holes of one row must share an identical dy. Halves
    // such as 38.5 and 3.5 are exact in binary, which makes the later lookup of rows[3.5] work.
    std::map<double, std::vector<double>> rows; // dy to the dxs of its holes
    for (const QPointF& hole : holes) {
        const QPointF offset = hole - QPointF(38.5, 38.5);
        EXPECT_LT(std::hypot(offset.x(), offset.y()), radius) << offset.x() << ", " << offset.y();
        rows[offset.y()].push_back(offset.x());
    }
    // Has to come before the lookups by key below, because operator[] on a map adds an empty row
    // for a missing key and would change the count.
    EXPECT_EQ(rows.size(), 19u) << "every row from -9 to 9 reaches into the disc";
    for (const auto& [dy, dxs] : rows) {
        const double r = dy / 3.5;
        ASSERT_DOUBLE_EQ(r, std::round(r));
        // Odd rows are shifted by 2, half of the column step of 4. The test is != 0 because the
        // remainder of a negative odd row is -1, not 1.
        const double shift = int(std::round(r)) % 2 != 0 ? 2 : 0;
        for (std::size_t i = 0; i < dxs.size(); ++i) {
            // Adding 400, a multiple of 4, keeps the dividend positive without changing the
            // remainder: -34 in row 1 gives -34 - 2 + 400 = 364, which is 91 steps of 4.
            EXPECT_DOUBLE_EQ(std::fmod(dxs[i] - shift + 400, 4), 0) << "row " << r;
            if (i > 0) {
                // Also fixes the order of the list: the holes of a row come from left to right
                // without a break.
                EXPECT_DOUBLE_EQ(dxs[i] - dxs[i - 1], 4);
            }
        }
    }
    EXPECT_EQ(rows[0].size(), 17u) << "the middle row runs from -32 to 32";
    EXPECT_EQ(rows[0].front(), -32);
    // At -34 the hole is hypot(34, 3.5) = 34.18 from the centre, just within 34.65.
    EXPECT_EQ(rows[3.5].front(), -34) << "the next row is shifted by half a column";

    Host host;
    // A stack object that is also a child of the window, so it is declared after the host. It is
    // then destroyed first and leaves its parent; the other way round, the window would delete it.
    SpeakerGrille grille(&host.window);
    grille.resize(SpeakerGrille::sizeFor(77));
    EXPECT_EQ(grille.disc(), QRectF(8, 8, 77, 77));
    EXPECT_TRUE(hiddenFromAccessibility(grille));
    host.window.show();
    const QImage image = render(grille, QStringLiteral("dashboard-speaker-grille"), Finish::base(ColorScheme::light));
    // The middle hole is centred at 8 + 38.5 = 46.5, the centre of pixel 46. The next hole in the
    // row is 4 further on, so pixel 48 lies halfway between them.
    const int c = 8 + 38; // the pixel under the middle hole
    EXPECT_LT(qGray(image.pixel(c, c)), 10) << "a hole";
    EXPECT_GT(qGray(image.pixel(c + 2, c)), 15) << "the metal between two holes";
}

TEST(CapacityStrip, CellsFollowTheWidth)
{
    struct Case {
        double width;
        std::size_t cells;
        double cellWidth;
        double step;
    };
    // The step is the width divided by the number of cells, and a cell is 2 narrower than its step
    // but at least 1 wide. So 70 gives ten steps of 7 with cells of 5, and even a width of 2 keeps
    // one cell.
    for (const Case& c : {Case{70, 10, 5, 7}, Case{13, 1, 11, 13}, Case{5, 1, 3, 5}, Case{2, 1, 1, 2}}) {
        const std::vector<QRectF> cells = CapacityStrip::cells(QSizeF(c.width, 13));
        ASSERT_EQ(cells.size(), c.cells) << c.width;
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i], QRectF(double(i) * c.step, 0, c.cellWidth, 13)) << c.width << " cell " << i;
    }
    struct Fill {
        double fraction;
        double width;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Finite fractions are clamped to 0 to 1, so 3 fills all 70. Infinity counts as no reading and
    // gives 0, not a full strip.
    for (const Fill& f :
        {Fill{0.25, 17.5}, Fill{0, 0}, Fill{1, 70}, Fill{3, 70}, Fill{-0.5, 0}, Fill{notANumber, 0}, Fill{infinity, 0}})
        EXPECT_DOUBLE_EQ(CapacityStrip::fillWidth(70, f.fraction), f.width) << f.fraction;
}

TEST(CapacityStrip, FillsCellsInTheActiveColourOverTheTrack)
{
    for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        Host host(finish, ColorScheme::dark);
        CapacityStrip strip(0.25, &host.window);
        strip.resize(70, 13);
        EXPECT_TRUE(hiddenFromAccessibility(strip));
        host.window.show();
        const QColor fill = activeFill(finish, ColorScheme::dark);
        const QColor track = Finish::line(ColorScheme::dark);
        const QString name = QStringLiteral("dashboard-capacity-strip-") + rawText(finish);

        // The fill ends at 0.25 * 70 = 17.5, inside the third cell, which spans 14 to 19. Pixel 16
        // is wholly filled and 18 wholly track; pixel 17 is half of each and is not probed.
        QImage image = render(strip, name + QStringLiteral("-quarter"), Qt::magenta);
        EXPECT_LE(distance(pixel(image, 2, 6), fill), 2);
        EXPECT_EQ(pixel(image, 6, 6), QColor(Qt::magenta)) << "the gap between the first cells";
        EXPECT_LE(distance(pixel(image, 9, 6), fill), 2);
        EXPECT_LE(distance(pixel(image, 16, 6), fill), 2) << "3.5 of the third cell's 5 points";
        EXPECT_LE(distance(pixel(image, 18, 6), track), 2);
        EXPECT_LE(distance(pixel(image, 37, 6), track), 2);

        for (const double empty : {0.0, -1.0, notANumber}) {
            strip.setFraction(empty);
            image = render(strip, name + QStringLiteral("-empty"), Qt::magenta);
            EXPECT_LE(distance(pixel(image, 2, 6), track), 2) << empty;
            EXPECT_LE(distance(pixel(image, 65, 6), track), 2) << empty;
        }
        strip.setFraction(1);
        image = render(strip, name + QStringLiteral("-full"), Qt::magenta);
        EXPECT_LE(distance(pixel(image, 2, 6), fill), 2);
        EXPECT_LE(distance(pixel(image, 65, 6), fill), 2);
    }
}

TEST(ActivityPlot, PlacesPointsFromTheNewestSample)
{
    const QSizeF chart(200, 125);
    // The inset is 3 on each side, leaving 194 by 119. Age 30 gives x = 3 + 0.5 * 194 = 100, and
    // value 0.5 gives y = 3 + 0.5 * 119 = 62.5.
    const std::vector<QPointF> points = ActivityPlot::points(traceOf({{60, 0}, {30, 0.5}, {0, 1}}), chart);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], QPointF(3, 122)) << "a minute old at the leading edge, 0 two points over the bottom line";
    EXPECT_EQ(points[1], QPointF(100, 62.5)) << "30 seconds back in the middle";
    EXPECT_EQ(points[2], QPointF(197, 3)) << "the newest at the trailing edge, 1 two points under the top line";

    EXPECT_EQ(ActivityPlot::points(traceOf({{0, 0.3}}), chart), std::vector<QPointF>{QPointF(197, 0.7 * 119 + 3)});
    EXPECT_TRUE(ActivityPlot::points(ActivityTrace{}, chart).empty());
    EXPECT_EQ(ActivityPlot::gridLines(125), (std::array<double, 3>{1, 62.5, 124}));

    struct Value {
        ActivityTrace trace;
        QString text;
    };
    // The text takes the last sample, not the highest, and rounds to the nearest percent: 0.426
    // reads 43 and 0.424 reads 42. A value that is not a number reads 0.
    for (const Value& v : {Value{{}, QStringLiteral("No samples")},
             Value{traceOf({{1, 0.9}, {0, 0.426}}), QStringLiteral("Current utilization 43 percent")},
             Value{traceOf({{0, 0.424}}), QStringLiteral("Current utilization 42 percent")},
             Value{traceOf({{0, notANumber}}), QStringLiteral("Current utilization 0 percent")}})
        EXPECT_EQ(ActivityPlot::accessibleValue(v.trace), v.text);
}

TEST(ActivityPlot, DrawsTheGridAloneWithoutSamplesAndTheDotOnTheNewest)
{
    for (const auto& [finish, scheme] :
        {std::pair{VeskFinish::graphite, ColorScheme::light}, std::pair{VeskFinish::monochrome, ColorScheme::dark}}) {
        Host host(finish, scheme);
        ActivityPlot plot({}, &host.window);
        plot.resize(400, 125);
        host.window.show();
        EXPECT_EQ(plot.accessibleName(), QStringLiteral("Activity history"));
        EXPECT_EQ(plot.accessibleDescription(), QStringLiteral("No samples"));
        const QString name = QStringLiteral("dashboard-activity-plot-") + rawText(finish);
        const QColor ground = Finish::base(scheme);
        const QColor line = Finish::line(scheme);
        const QRectF chart = plot.chart();
        ASSERT_GT(chart.width(), 300);

        QImage image = render(plot, name + QStringLiteral("-empty"), ground);
        // Dashes of 3 on and 4 off, from the leading edge: x 0-2 drawn, 3-6 clear.
        for (const int y : {1, 62, 124}) {
            // The lines at 1 and 124 are centred on pixel boundaries, where smoothing can share
            // them between two pixel rows, while 62.5 is the centre of row 62. The limit of 40
            // leaves room for such a blend.
            EXPECT_LE(distance(pixel(image, 1, y), line), 40) << y;
            EXPECT_LE(distance(pixel(image, 5, y), ground), 1) << y;
        }
        EXPECT_LE(distance(pixel(image, 100, 40), ground), 1) << "no line without samples";

        plot.setTrace(traceOf({{50, 0.2}, {20, 0.8}, {0, 0.5}}));
        EXPECT_EQ(plot.accessibleDescription(), QStringLiteral("Current utilization 50 percent"));
        image = render(plot, name + QStringLiteral("-trace"), ground);
        // These points are relative to the chart but are used as pixels of the whole widget, so
        // the check relies on the chart starting at the widget's top left corner.
        const QPointF newest = ActivityPlot::points(plot.trace(), chart.size()).back();
        EXPECT_LE(distance(pixel(image, int(newest.x()), int(newest.y())), activeFill(finish, scheme)), 30);
        // The trace falls from 0.8 to 0.5 here, so it runs between y 26.8 and 62.5. At y 100 the
        // probe is below the line and clear of the grid lines at 62.5 and 124.
        EXPECT_GT(distance(pixel(image, int(newest.x()) - 20, 100), ground), 4) << "the area is shaded under the line";
        EXPECT_GT(distance(pixel(image, image.width() - 3, 5), ground), 20) << "the scale's 100% on the right";
    }
}
