/*
 * Checks the geometry of the mark, the images and tile made from it, and the cursors that animate
 * on a click. The drawing tests measure paths or probe pixels of rendered images. The cursor tests
 * attach areas to widgets, send mouse events to them directly and step a manual clock, so frame
 * changes happen at exact times without waiting.
 */
#include "platform/clock/ManualClock.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/VeskCursor.h"
#include "tests/shared/design/ViewRender.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace vesk;
using test::pixel;

namespace {

// Each inked pixel adds a 1 by 1 rectangle, so width and height count pixels inclusively. Alpha of
// 10 or less is ignored as faint edge, and an image without ink gives an empty rectangle.
QRectF inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 10)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// sendEvent delivers both events before it returns, so the caller can check the frame at once. The
// press reports the left button as held and the release reports none, as real input does.
void click(QWidget& receiver, QPoint local)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(receiver.mapToGlobal(local)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(receiver.mapToGlobal(local)),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &release);
}

void move(QWidget& receiver, QPoint local)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(receiver.mapToGlobal(local)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &event);
}

// Copies of a QPixmap share its cache key, while one rendered separately gets another. The
// comparison therefore relies on cursor returning the same pixmap each time for a style and frame.
bool shows(const QWidget& view, VeskCursorStyle style, int frame)
{
    return view.cursor().pixmap().cacheKey() == cursor(style, frame).pixmap().cacheKey();
}

} // namespace

TEST(TelvarMark, FillsItsDesignBoxAndSpreadsOnlyTheChevrons)
{
    const QRectF unit = TelvarMark{}.path(QRectF(0, 0, 532, 429)).boundingRect();
    EXPECT_NEAR(unit.height(), 429, 0.01);
    EXPECT_NEAR(unit.width(), 2 * 265.75, 0.5);
    EXPECT_NEAR(unit.center().x(), 266, 0.01);

    // In a square the width limits the scale: 17 / 532 makes the mark about 16.98 wide and 13.71
    // high, centred vertically at 8.5.
    const QRectF square = TelvarMark{}.path(QRectF(0, 0, 17, 17)).boundingRect();
    EXPECT_NEAR(square.width(), 17.0 / 532 * 531.5, 0.02);
    EXPECT_NEAR(square.height(), 17.0 / 532 * 429, 0.01);
    EXPECT_NEAR(square.center().y(), 8.5, 0.01);

    const QPainterPath rest = TelvarMark{}.path(QRectF(0, 0, 532, 429));
    const QPainterPath spread = TelvarMark{2.5}.path(QRectF(0, 0, 532, 429));
    // The box has the design size, so the scale is 1 and a spread of 2.5 moves each outer edge by
    // exactly 2.5.
    EXPECT_NEAR(spread.boundingRect().left(), rest.boundingRect().left() - 2.5, 0.01);
    EXPECT_NEAR(spread.boundingRect().right(), rest.boundingRect().right() + 2.5, 0.01);
    // The block keeps its place: its centre and its corners are inside both.
    for (QPointF p : {QPointF(266, 214.5 - 6), QPointF(266 - 40, 214.5 - 50), QPointF(266 + 40, 214.5 + 38)})
        EXPECT_TRUE(rest.contains(p) && spread.contains(p));
}

TEST(TelvarMark, StatusImagesAreSeventeenPointsAtTwiceThePixels)
{
    for (auto [tray, ink] :
        {std::pair{TelvarMark::Tray::light, QColor(Qt::black)}, std::pair{TelvarMark::Tray::dark, QColor(Qt::white)}}) {
        const auto image = TelvarMark::statusImage(tray);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), QSize(34, 34));
        EXPECT_EQ(image->devicePixelRatio(), 2.0);
        image->save(test::renderPath(
            tray == TelvarMark::Tray::light ? QStringLiteral("status-light") : QStringLiteral("status-dark")));
        EXPECT_EQ(pixel(*image, 17, 17).rgb(), ink.rgb()); // the block
        // The mark is 34 * 429 / 532 = 27.4 pixels high, which leaves about 3.3 clear above it, so
        // row 2 lies over the ink.
        EXPECT_EQ(qAlpha(image->pixel(17, 2)), 0);         // above the block, between the chevrons
        const QRectF inked = inkBounds(*image);
        EXPECT_NEAR(inked.width(), 34, 1.5);
        EXPECT_NEAR(inked.height(), 34 * 429.0 / 532, 1.5);
    }
}

TEST(VeskMark, InvertsBetweenLightAndDark)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        test::Host host(VeskFinish::monochrome, scheme);
        // The tile is a child of the window but lives on the stack. Declared after the host, it is
        // destroyed first and leaves its parent before the window deletes its children.
        VeskMark tile(&host.window);
        EXPECT_EQ(tile.size(), QSize(30, 30));
        const QImage image = test::render(tile,
            scheme == ColorScheme::dark ? QStringLiteral("tile-dark") : QStringLiteral("tile-light"), Qt::transparent);
        EXPECT_LE(test::distance(pixel(image, 15, 15), Finish::surface(scheme)), 2); // the mark's block
        EXPECT_LE(test::distance(pixel(image, 15, 3), Finish::text(scheme)), 2);     // the tile around it
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);                                     // the rounded corner
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(&tile)->state().invisible);
    }
}

TEST(VeskCursor, NineCursorsCentredOnTheMark)
{
    for (VeskCursorStyle style : {VeskCursorStyle::pointer, VeskCursorStyle::text, VeskCursorStyle::move}) {
        double previousWidth = 0;
        for (int frame = 0; frame < 3; ++frame) {
            const QCursor c = cursor(style, frame);
            // The hot spot is in points and the pixmap has two pixels to the point, so (16, 16) is
            // pixel (32, 32), the centre of 64 by 64.
            EXPECT_EQ(c.hotSpot(), QPoint(16, 16));
            const QImage image = c.pixmap().toImage();
            EXPECT_EQ(image.size(), QSize(64, 64));
            image.save(test::renderPath(QStringLiteral("cursor-%1-%2").arg(int(style)).arg(frame)));
            // The white mark spreads wider with every frame.
            QRect white;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (pixel(image, x, y).lightness() > 200 && qAlpha(image.pixel(x, y)) > 200 && y > 18 && y < 46)
                        white |= QRect(x, y, 1, 1);
            EXPECT_GT(white.width(), previousWidth);
            previousWidth = white.width();
            EXPECT_EQ(pixel(image, 32, 32).lightness(), 255); // the block at the hot spot
            // Text caps above the mark at (16, 4), move angles at (16, 2); none for the pointer.
            const int above = qAlpha(image.pixel(32, style == VeskCursorStyle::move ? 5 : 8));
            if (style == VeskCursorStyle::pointer)
                EXPECT_EQ(above, 0);
            else
                EXPECT_GT(above, 128);
        }
    }
}

TEST(VeskCursor, ClicksStepTheFramesOnTheClock)
{
    platform::clock::ManualClock clock;
    test::Host host;
    host.window.resize(200, 200);
    auto* field = new QWidget(&host.window);
    field->setGeometry(20, 20, 100, 30);
    // The window takes the default pointer style, and the field inside it gets an area of its own
    // on the same clock.
    VeskCursorArea& root = veskCursor(host.window, clock);
    veskCursor(*field, clock, VeskCursorStyle::text);
    host.window.show();
    EXPECT_TRUE(shows(host.window, VeskCursorStyle::pointer, 0));
    EXPECT_TRUE(shows(*field, VeskCursorStyle::text, 0));

    click(host.window, QPoint(150, 150));
    EXPECT_EQ(root.cursorFrame(), 1);
    EXPECT_TRUE(shows(host.window, VeskCursorStyle::pointer, 1));
    // Each frame shows from its due time on: 26, then 70, then 28 milliseconds.
    clock.advance(0.0255);
    EXPECT_EQ(root.cursorFrame(), 1);
    clock.advance(0.001);
    EXPECT_EQ(root.cursorFrame(), 2);
    EXPECT_TRUE(shows(host.window, VeskCursorStyle::pointer, 2));
    clock.advance(0.069);
    EXPECT_EQ(root.cursorFrame(), 2);
    clock.advance(0.001);
    EXPECT_EQ(root.cursorFrame(), 1);
    clock.advance(0.027);
    EXPECT_EQ(root.cursorFrame(), 1);
    // A second click restarts at frame 1.
    click(host.window, QPoint(150, 150));
    EXPECT_EQ(root.cursorFrame(), 1);
    // A single advance to 96.5 milliseconds passes two changes, from 1 to 2 and back to 1, and
    // both must be carried out in order.
    clock.advance(0.0265 + 0.070);
    EXPECT_EQ(root.cursorFrame(), 1);
    clock.advance(0.028);
    EXPECT_EQ(root.cursorFrame(), 0);
    EXPECT_TRUE(shows(host.window, VeskCursorStyle::pointer, 0));

    // Over the text field the text cursor animates instead, and returns to rest.
    move(*field, QPoint(10, 10));
    click(*field, QPoint(10, 10));
    EXPECT_TRUE(shows(*field, VeskCursorStyle::text, 1));
    clock.advance(0.0265);
    EXPECT_TRUE(shows(*field, VeskCursorStyle::text, 2));
    clock.advance(0.1);
    EXPECT_TRUE(shows(*field, VeskCursorStyle::text, 0));
    // Once the frames are back at rest, no timer may be left waiting on the clock.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(VeskCursor, NoAnimationUnderReduceMotionOrForOtherWindows)
{
    // Declared before the host, so the clock outlives the window whose cursor uses it, even with
    // the last click's animation still pending.
    platform::clock::ManualClock clock;
    test::Host host;
    host.window.resize(200, 200);
    host.window.move(0, 0);
    VeskCursorArea& root = veskCursor(host.window, clock);
    host.window.show();

    test::Host other;
    other.window.resize(100, 100);
    // The windows do not overlap on the screen. The local point (50, 50) would also fall inside
    // the first window, so the click must be told apart by its window or global position.
    other.window.move(400, 0);
    other.window.show();
    click(other.window, QPoint(50, 50));
    EXPECT_EQ(root.cursorFrame(), 0);
    EXPECT_EQ(clock.pendingCount(), 0u);

    host.desktop.setReduceMotion(true);
    click(host.window, QPoint(100, 100));
    EXPECT_EQ(root.cursorFrame(), 0);
    EXPECT_EQ(clock.pendingCount(), 0u);
    // The area made before the setting changed must follow it both ways, without being created
    // again.
    host.desktop.setReduceMotion(false);
    click(host.window, QPoint(100, 100));
    EXPECT_EQ(root.cursorFrame(), 1);
}
