// The gauge strip and the GPU pixel grid: how many cells light, where they lie, and in which colour.
#include "tests/support/TestEnvironment.h"
#include "widget/GPUActivityPixels.h"
#include "widget/GaugeStrip.h"
#include "widget/LitCount.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;

namespace {

// Compares false with every number, so a plain clamp between 0 and 1 can let it through; the
// counts and the painting below must turn it into no lit cells.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The appearance and the host's scheme are both light, so the indicator colour is the same
// whichever of the two the chassis follows.
WidgetLook lightLook()
{
    return widgetChassis(VeskAppearance::light, VeskFinish::graphite,
        platform::widgets::WidgetEnvironment{platform::widgets::WidgetFamily::medium, ColorScheme::light,
            platform::widgets::RenderingMode::fullColor, true});
}

// Two pixels per point, so a point's coordinates are doubled before its pixel is read. The white
// ground has lightness 255, which tells bare canvas from anything dark drawn on it.
QImage canvas(QSize size)
{
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    return image;
}

// Each channel may differ by at most 7, which allows for rounding in blending. Alpha is not
// compared.
bool isIndicator(QColor seen, const WidgetLook& look)
{
    const QColor want = look.palette().indicator();
    return std::abs(seen.red() - want.red()) < 8 && std::abs(seen.green() - want.green()) < 8
        && std::abs(seen.blue() - want.blue()) < 8;
}

} // namespace

TEST(Gauges, LitCountsRoundHalfAwayFromZeroAndClamp)
{
    struct Case {
        double fraction;
        int cells;
        int lit;
    };
    // The product is rounded, not cut off: 0.36 of 36 is 12.96 and lights 13, while 0.01 of 36 is
    // 0.36 and lights none. Exact halves go up, as 0.125 of 12 is 1.5 and lights 2. Infinity gives
    // 0 like a fraction that is not a number, whereas 1.4 fills the strip.
    const Case cases[] = {
        {0.78, 12, 9},
        {0.31, 24, 7},
        {0.125, 12, 2},
        {0.5, 12, 6},
        {0, 24, 0},
        {1, 24, 24},
        {1.4, 24, 24},
        {-0.2, 24, 0},
        {notANumber, 24, 0},
        {std::numeric_limits<double>::infinity(), 12, 0},
        {0.36, 36, 13},
        {0.5, 36, 18},
        {0.01, 36, 0},
        {1.0 / 72, 36, 1},
        {notANumber, 36, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(litCount(c.fraction, c.cells), c.lit) << c.fraction << " of " << c.cells;
    // The extra parentheses keep the comma within the braces from splitting the macro's arguments.
    // The flag selects the battery form with 12 cells; without it the strip has 24.
    EXPECT_EQ((GaugeStrip{0.78, true}.lit()), 9);
    EXPECT_EQ((GaugeStrip{0.31, false}.lit()), 7);
    EXPECT_EQ((GPUActivityPixels{0.36}.lit()), 13);
    EXPECT_EQ((GPUActivityPixels{2.0}.lit()), 36);
}

TEST(Gauges, StripSizesAndSegments)
{
    EXPECT_EQ((GaugeStrip{0.5, false}.height()), 6);
    EXPECT_EQ((GaugeStrip{0.5, true}.height()), 8);
    // The strip takes the width it is offered up to a cap of 230.
    EXPECT_EQ(GaugeStrip::width(320), 230);
    EXPECT_EQ(GaugeStrip::width(150), 150);

    const GaugeStrip plain{0.5, false};
    const auto segments = plain.segmentRects(230);
    ASSERT_EQ(segments.size(), 24u);
    EXPECT_DOUBLE_EQ(segments.front().left(), 0);
    EXPECT_NEAR(segments.back().right(), 230, 1e-9);
    EXPECT_NEAR(segments[1].left() - segments[0].right(), 2, 1e-9);

    const GaugeStrip battery{0.5, true};
    const auto cells = battery.segmentRects(200);
    ASSERT_EQ(cells.size(), 12u);
    // The nub is part of the given width: in 200 points it covers 198 to 200, and after a gap of 2
    // the last cell ends at 196.
    const QRectF nub = battery.nubRect(200);
    EXPECT_EQ(nub.size(), QSizeF(2, 4));
    EXPECT_NEAR(nub.left() - cells.back().right(), 2, 1e-9);
    EXPECT_NEAR(nub.right(), 200, 1e-9);
}

TEST(Gauges, LitSegmentsAndCellsTakeTheIndicatorColour)
{
    const WidgetLook look = lightLook();
    {
        const GaugeStrip strip{0.5, true}; // 6 of 12
        QImage image = canvas(QSize(240, 10));
        QPainter painter(&image);
        strip.paint(painter, QRectF(0, 0, 240, 10), look);
        painter.end();
        image.save(test::renderPath(QStringLiteral("widget-gauge-battery-half")));
        // Offered 240 points, the strip draws only 230 wide from the left edge, so the expected
        // rectangles are asked for at 230. Row 5 is the middle of the 10-point canvas.
        const auto segments = strip.segmentRects(230);
        for (int i = 0; i < 12; ++i) {
            const QColor seen(image.pixel((QPointF(segments[std::size_t(i)].center().x(), 5) * 2).toPoint()));
            EXPECT_EQ(isIndicator(seen, look), i < 6) << i << " " << seen.name().toStdString();
        }
        const QColor nub(image.pixel((QPointF(strip.nubRect(230).center().x(), 5) * 2).toPoint()));
        EXPECT_LT(nub.lightness(), 200) << "the nub is drawn";
    }
    {
        const GPUActivityPixels pixels{0.36}; // columns 0 to 3 and the top of column 4
        QImage image = canvas(QSize(90, 20));
        QPainter painter(&image);
        pixels.paint(painter, QRectF(0, 0, 90, 20), look);
        painter.end();
        image.save(test::renderPath(QStringLiteral("widget-gpu-pixels-036")));
        EXPECT_EQ(GPUActivityPixels::width, 81);
        EXPECT_EQ(GPUActivityPixels::height, 18);
        for (int i = 0; i < 36; ++i) {
            // The cell rectangles are relative to the grid, which is 18 high and sits centred in
            // 20 points, hence the shift of 1 down. Cells are numbered down each column of three,
            // so 13 lit cells fill four columns and one cell more.
            const QPointF centre = GPUActivityPixels::cellRect(i).center() + QPointF(0, 1);
            const QColor seen(image.pixel((centre * 2).toPoint()));
            EXPECT_EQ(isIndicator(seen, look), i < 13) << i;
        }
        EXPECT_EQ(GPUActivityPixels::cellRect(12).topLeft(), QPointF(28, 0)) << "column 4, top row";
        EXPECT_EQ(GPUActivityPixels::cellRect(13).topLeft(), QPointF(28, 7));
    }
    {
        // A fraction that is not a number lights nothing.
        const GaugeStrip strip{notANumber, false};
        QImage image = canvas(QSize(240, 10));
        QPainter painter(&image);
        strip.paint(painter, QRectF(0, 0, 240, 10), look);
        painter.end();
        for (const QRectF& segment : strip.segmentRects(230))
            EXPECT_FALSE(isIndicator(QColor(image.pixel((QPointF(segment.center().x(), 5) * 2).toPoint())), look));
    }
}
