/*
 * Draws the record, its tonearm and the sleeve backdrop into images and compares single pixels
 * with colours worked out from the geometry and the blending. The helpers at the top make striped
 * covers, turn points into pixels and compute the shading, so a test states positions in points
 * whatever the zoom. Most views are built with the tonearm or shadow switched off, which keeps
 * those layers from covering the points being sampled. Other tests check how covers are decoded
 * and scaled, that empty sizes paint nothing, and that clicks go through the backdrop. Colour
 * comparisons mostly allow a small distance, because rounding and smoothing shift blended values
 * slightly.
 */
#include "app/desktop-music/views/AlbumSleeveBackdrop.h"
#include "app/desktop-music/views/CoverImage.h"
#include "app/desktop-music/views/VinylArtwork.h"
#include "shared/design/Accessibility.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/support/ExpectedWarnings.h"

#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vesk;
using test::distance;
using test::mixed;
using test::pixel;

namespace {

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);

QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

// A cover in equal stripes of the given colours, across (vertical stripes) or down.
QByteArray stripes(QSize size, std::vector<QColor> colours, bool across = true)
{
    // Has no alpha, and the bands below cover it completely, so its uninitialised pixels never
    // show.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int n = int(colours.size());
    for (int i = 0; i < n; ++i) {
        // Integer division can leave a gap, so each band is a pixel wider and the next one paints
        // over the excess. For width 100 and three colours the bands start at 0, 33 and 66, each
        // 34 wide, and the last ends exactly at 100.
        const QRect band = across ? QRect(size.width() * i / n, 0, size.width() / n + 1, size.height())
                                  : QRect(0, size.height() * i / n, size.width(), size.height() / n + 1);
        painter.fillRect(band, colours[std::size_t(i)]);
    }
    // Drawing has to be finished before the image is encoded.
    painter.end();
    return test::pngBytes(image);
}

constexpr double scale = 4;

QImage drawRecord(VinylArtworkView& view, const QString& name, QColor background = black, double at = scale)
{
    return test::render(view, name, background, at);
}

// The pixel under a point, in points, of an image rendered at `at` pixels per point.
QColor at(const QImage& image, QPointF point, double at = scale)
{
    // Truncates to the pixel holding the point, so the sample is really taken at that pixel's
    // centre: at 4 pixels per point, x = 192.6 gives pixel 770, whose centre is 192.625.
    return pixel(image, int(point.x() * at), int(point.y() * at));
}

// A point `distance` from `from` along the direction `degrees` clockwise from straight down.
QPointF along(QPointF from, double degrees, double distance, double sideways = 0)
{
    const double a = degrees * std::numbers::pi / 180;
    // With y growing downwards, 0 degrees gives (0, distance) and 90 gives (-distance, 0), which
    // is to the left. A positive `sideways` steps off the line at a right angle, to the right when
    // the direction is straight down.
    return from
        + QPointF(-std::sin(a) * distance + std::cos(a) * sideways, std::cos(a) * distance + std::sin(a) * sideways);
}

// Opacity of the black shading at a fraction of the record's radius: none up to 0.65, then linear
// to 0.52 at the rim. At 0.825, halfway, it is 0.26.
double shadeAt(double radiusFraction)
{
    return std::max(0.0, 0.52 * (radiusFraction - 0.65) / 0.35);
}

} // namespace

TEST(VinylArtwork, LayersHaveTheirColoursAtComputedPoints)
{
    VinylArtworkView view(200);
    view.setCover(stripes({60, 60}, {red}));
    view.setDrawsTonearm(false);
    view.setDrawsShadow(false);
    const QImage image = drawRecord(view, QStringLiteral("vinyl-layers"));

    // Points on the horizontal radius, right of the centre (100, 100); the pixel centre is 0.125 past.
    const double g0 = 94.275 + 0.1, g1 = 90.275 + 0.1, between = 92.6;
    // In `mixed` the first colour lies over the second at the given opacity. Here black at about
    // 0.41 covers red, since the radius is 0.927 of the whole.
    const QColor shadedBetween = mixed(black, red, shadeAt((between + 0.1) / 100));
    struct Case {
        const char* what;
        double radius;
        // The grooves are blended over colours that are already shaded, so the nesting order is
        // the painting order: cover, shading, groove. Swapping the last two would give other
        // values.
        QColor expected;
    } cases[] = {
        {"spindle", 0, grey(0.08)},
        {"cover", 30, red},
        {"shading between grooves", between, shadedBetween},
        {"light groove", g0, mixed(white, mixed(black, red, shadeAt(g0 / 100)), 0.17)},
        {"dark groove", g1, mixed(black, mixed(black, red, shadeAt(g1 / 100)), 0.22)},
    };
    for (const Case& c : cases)
        EXPECT_LE(distance(at(image, QPointF(100 + c.radius, 100)), c.expected), 4)
            << c.what << ": " << at(image, QPointF(100 + c.radius, 100)).name().toStdString();

    // The disc shows in the 1-point ring outside the cover, and the rim is lit at the top left.
    const double d = 99.6 / std::sqrt(2.0);
    // 99.6 points from the centre on the diagonal is about 70.4 along each axis, inside the last
    // point of the 100-point radius.
    const QColor topLeft = at(image, QPointF(100 - d, 100 - d));
    const QColor bottomRight = at(image, QPointF(100 + d, 100 + d));
    EXPECT_GT(topLeft.lightness(), bottomRight.lightness() + 60);
    // A grey rim has nearly equal red and blue, while the red cover, even under the full 0.52
    // shading, would differ by about 122.
    EXPECT_LT(std::abs(topLeft.red() - topLeft.blue()), 40) << "the rim, not the cover";
    EXPECT_TRUE(hiddenFromAccessibility(view));
}

TEST(VinylArtwork, TonearmSwingsBetweenItsTwoAnglesAboutThePivot)
{
    const double s = 200;
    // For a 200-point record the pivot is at (170, 32), right of the centre and near the top.
    const QPointF pivot(0.85 * s, 0.16 * s);
    for (bool playing : {true, false}) {
        VinylArtworkView view(s);
        view.setCover(stripes({60, 60}, {blue}));
        view.setDrawsShadow(false);
        view.setPlaying(playing);
        const QImage image =
            drawRecord(view, playing ? QStringLiteral("vinyl-arm-playing") : QStringLiteral("vinyl-arm-resting"));
        // A positive angle swings the arm down and to the left, over the record; a negative one
        // sends it down and to the right.
        const double angle = playing ? 37 : -13;
        const double other = playing ? -13 : 37;
        EXPECT_LE(distance(at(image, along(pivot, angle, 0.15 * s)), grey(0.68)), 3) << playing;
        EXPECT_LE(distance(at(image, along(pivot, angle, 0.23 * s)), grey(0.87)), 3) << playing;
        // The same distance along the other angle must not look like the tube, which rules out an
        // arm that ignores the playing state.
        EXPECT_GT(distance(at(image, along(pivot, other, 0.15 * s)), grey(0.68)), 60) << playing;
        // The pivot's knob is drawn over the arm, its gradient halfway at its centre.
        EXPECT_LE(distance(at(image, pivot), grey(0.26)), 6) << playing;
    }
}

TEST(VinylArtwork, SmallRecordsKeepTheSpindleAndTubeMinimums)
{
    // The details differ by tenths of a point, so the zoom is high: 0.4 points are 6.4 pixels.
    const double s = 20, zoom = 16;
    VinylArtworkView view(s);
    view.setCover(stripes({60, 60}, {blue}));
    view.setDrawsShadow(false);
    const QImage image = drawRecord(view, QStringLiteral("vinyl-small"), black, zoom);
    const QPointF centre(s / 2, s / 2);

    // The spindle is 3 points across, not 0.94: its light outline at 1.15 points out, the cover past it.
    const QColor outline = at(image, centre + QPointF(1.15, 0), zoom);
    // The cover is pure blue, so nearly equal red and blue mean that the outline, not the cover,
    // was sampled.
    EXPECT_LE(std::abs(outline.red() - outline.blue()), 4);
    EXPECT_GT(outline.lightness(), 120);
    EXPECT_LE(distance(at(image, centre + QPointF(1.9, 0), zoom), blue), 4);

    // The tube is 1 point wide, not 0.46: it covers 0.4 points either side of its axis, not 0.6.
    const QPointF pivot(0.85 * s, 0.16 * s);
    for (double side : {-0.4, 0.4})
        EXPECT_LE(distance(at(image, along(pivot, -13, 3, side), zoom), grey(0.68)), 4) << side;
    // 0.62 is 0.12 points past the tube's edge, about two pixels at this zoom, which keeps the
    // sample clear of the smoothed edge. The angle is -13 because the view has not been set
    // playing.
    for (double side : {-0.62, 0.62})
        EXPECT_GT(distance(at(image, along(pivot, -13, 3, side), zoom), grey(0.68)), 40) << side;
}

TEST(VinylArtwork, CoverIsCroppedToFillAndTurnsClockwise)
{
    VinylArtworkView wide(200);
    // Filling a square keeps the middle 100 of the 300 columns, which is exactly the green stripe.
    // A stretched cover would show red at the left point and blue at the right one. The points lie
    // 60 from the centre, before the shading starts at 65.
    wide.setCover(stripes({300, 100}, {red, green, blue}));
    wide.setDrawsTonearm(false);
    wide.setDrawsShadow(false);
    const QImage cropped = drawRecord(wide, QStringLiteral("vinyl-wide-cover"));
    for (QPointF p : {QPointF(40, 100), QPointF(160, 100), QPointF(100, 40), QPointF(100, 160)})
        EXPECT_LE(distance(at(cropped, p), green), 3) << p.x() << "," << p.y();

    // Left half red, right half blue; 90 degrees turns the right half to the bottom.
    struct Case {
        // Two points on the right are enough to tell the quarter turns apart: 90 puts blue low and
        // red high, -90 the reverse, and 180 makes both red.
        double rotation;
        QColor lowRight, highRight;
    } cases[] = {{0, blue, blue}, {90, blue, red}, {180, red, red}, {360, blue, blue}, {-90, red, blue}};
    VinylArtworkView view(200);
    view.setDrawsTonearm(false);
    view.setDrawsShadow(false);
    view.setCover(stripes({100, 100}, {red, blue}));
    for (const Case& c : cases) {
        // The angle is absolute, though the view is reused. If turns added up, 180 after 90 would
        // make 270 and leave the upper point blue instead of red.
        view.setRotation(c.rotation);
        const QImage image = drawRecord(view, QStringLiteral("vinyl-turned-%1").arg(c.rotation));
        EXPECT_LE(distance(at(image, QPointF(142, 142)), c.lowRight), 3) << c.rotation;
        EXPECT_LE(distance(at(image, QPointF(142, 58)), c.highRight), 3) << c.rotation;
    }
}

TEST(VinylArtwork, ShadowFallsBelowTheRecordOnlyWhenAskedFor)
{
    for (bool shadow : {true, false}) {
        VinylArtworkView view(200);
        view.setDrawsShadow(shadow);
        view.setDrawsTonearm(false);
        const QImage image = drawRecord(view, QStringLiteral("vinyl-shadow-%1").arg(shadow), white, 1);
        // Outside the disc, low right, inside the lowered shadow disc; the mirror point above stays clear.
        const QColor below = at(image, QPointF(172, 172), 1);
        // The shadow must not enlarge the view, or the layout around it would depend on this
        // switch.
        EXPECT_EQ(view.size(), QSize(200, 200));
        const QColor above = at(image, QPointF(172, 28), 1);
        if (shadow) {
            EXPECT_LT(below.lightness(), 235);
            EXPECT_GT(above.lightness(), below.lightness() + 5);
        } else {
            EXPECT_EQ(below, white);
        }
    }
}

TEST(VinylArtwork, CoverIsDecodedWhenSetAndUnreadableBytesDrawThePlaceholder)
{
    VinylArtworkView view(120);
    // Taken before any cover is set, as the reference for the comparison at the end.
    const QImage placeholder = drawRecord(view, QStringLiteral("vinyl-placeholder"));
    // The note, white at 0.67 over the disc, sits above the centre.
    EXPECT_GT(at(placeholder, QPointF(60, 48)).lightness(), 100);

    view.setCover(stripes({40, 40}, {green}));
    ASSERT_NE(view.cover(), nullptr) << "decoded before any paint";
    EXPECT_EQ(view.cover()->size(), QSize(40, 40));
    // The bytes below start with the JPEG marker, so the JPEG decoder takes them and may warn;
    // this has to exist before they are set.
    vesk::test::ExpectedWarnings decoder("qt.gui.imageio.jpeg");
    view.setCover(QByteArray("\xff\xd8 not a cover"));
    EXPECT_EQ(view.cover(), nullptr);
    // Exact equality also shows that nothing of the earlier green cover remains.
    EXPECT_EQ(drawRecord(view, QStringLiteral("vinyl-unreadable")), placeholder);
}

TEST(CoverImage, DecodesLargeCoversDownToTheLongestSideItIsGiven)
{
    // Wide, tall and small covers, the limit set before the bytes or after them.
    struct Case {
        QSize cover;
        // Zero means no limit. Otherwise the longer side is brought down to this and the other
        // follows in proportion: 900x450 at 232 gives 232x116.
        int longest;
        bool limitFirst;
        QSize decoded;
    };
    const Case cases[] = {
        {{900, 900}, 232, true, {232, 232}},
        {{900, 450}, 232, false, {232, 116}},
        {{300, 600}, 200, true, {100, 200}},
        {{120, 80}, 232, false, {120, 80}}, // smaller than the limit: as it comes
        {{900, 900}, 0, true, {900, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cover.width()) + "x" + std::to_string(c.cover.height()) + " to "
            + std::to_string(c.longest));
        CoverImage cover;
        if (c.limitFirst) {
            EXPECT_FALSE(cover.setLongestSide(c.longest)); // nothing kept to decode again
        }
        EXPECT_TRUE(cover.setBytes(stripes(c.cover, {red, green})));
        if (!c.limitFirst) {
            // The result tells that the kept bytes were decoded again, not that the size changed:
            // it is true for the 120x80 cover too, which stays as it was.
            EXPECT_EQ(cover.setLongestSide(c.longest), c.longest != 0);
        }
        ASSERT_NE(cover.image(), nullptr);
        EXPECT_EQ(cover.image()->size(), c.decoded);
        // Scaled, it still shows the cover: red on the left, green on the right.
        EXPECT_GT(cover.image()->pixelColor(0, cover.image()->height() / 2).red(), 200);
        EXPECT_GT(cover.image()->pixelColor(cover.image()->width() - 1, cover.image()->height() / 2).green(), 100);
    }
    // Lifting the limit decodes the kept bytes whole again.
    CoverImage cover;
    cover.setLongestSide(100);
    cover.setBytes(stripes({400, 400}, {red}));
    EXPECT_EQ(cover.image()->size(), QSize(100, 100));
    EXPECT_TRUE(cover.setLongestSide(0));
    EXPECT_EQ(cover.image()->size(), QSize(400, 400));
    // Setting the limit it already has decodes nothing.
    EXPECT_FALSE(cover.setLongestSide(0));
}

TEST(VinylDrawings, ZeroSizesDrawNothing)
{
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(white);
    // The copy shares its pixels until the canvas is painted on, which then detaches and leaves
    // this one as it was.
    const QImage before = canvas;
    const QImage cover = QImage::fromData(stripes({10, 10}, {red}));
    {
        // The inner scope ends the painter before the canvas is compared.
        QPainter painter(&canvas);
        VinylArtwork{&cover, 0, true, 30, true, true}.paint(painter);
        VinylTonearm{0, true}.paint(painter);
        // One zero side is enough to draw nothing, with a cover or without.
        AlbumSleeveBackdrop::paint(painter, QSizeF(0, 30), &cover);
        AlbumSleeveBackdrop::paint(painter, QSizeF(30, 0), nullptr);
    }
    EXPECT_EQ(canvas, before);

    VinylArtworkView view(0);
    EXPECT_EQ(view.size(), QSize(0, 0));
    view.repaint();
}

TEST(AlbumSleeveBackdrop, PlaceholderRingsUnderTheScrim)
{
    const double zoom = 2;
    const QColor gray(43, 45, 49);
    // No bytes and undecodable bytes must give the same placeholder.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("GIF89a broken")}) {
        QWidget window;
        AlbumSleeveBackdrop backdrop(&window);
        backdrop.resize(200, 400);
        backdrop.setArtwork(bytes);
        EXPECT_EQ(backdrop.artwork(), nullptr);
        const QImage image = test::render(backdrop, QStringLiteral("sleeve-placeholder"), white, zoom);

        // Down the middle, clear of the rings: the graphite field under each stop of the scrim.
        struct Stop {
            // `at` is a fraction of the height and `opacity` that of black over the field there;
            // 0.39 is the clear band, at y = 156 of 400.
            double at, opacity;
        } stops[] = {{0.22, 0.6}, {0.39, 0}, {0.58, 0.26}, {0.83, 0.87}, {0.999, 0.94}};
        for (const Stop& stop : stops)
            EXPECT_LE(distance(at(image, QPointF(100, stop.at * 400), zoom), mixed(black, gray, stop.opacity)), 3)
                << stop.at;
        // The innermost ring, scaled by 1.45 about the centre, in the clear band.
        EXPECT_LE(distance(at(image, QPointF(160.7, 156.5), zoom), mixed(white, gray, 0.07)), 3);
        // Inside the ring the field is plain, so the ring is an outline. A filled one would lift
        // red from 43 to about 58.
        EXPECT_LE(distance(at(image, QPointF(150, 156.5), zoom), gray), 2);
    }
}

TEST(AlbumSleeveBackdrop, CoverIsCroppedNeverStretchedAndTheScrimSpansTheHeight)
{
    struct Case {
        // The frames make the cover overflow down, across, and across in a square. In the first,
        // 100x300 grows to 400x1200 and the visible rows 550 to 650 lie within green, which spans
        // 400 to 800.
        QSize frame;
        QByteArray cover;
    } cases[] = {
        {{400, 100}, stripes({100, 300}, {red, green, blue}, false)},
        {{100, 400}, stripes({300, 100}, {red, green, blue})},
        {{300, 300}, stripes({300, 100}, {red, green, blue})},
    };
    for (const Case& c : cases) {
        AlbumSleeveBackdrop backdrop;
        backdrop.resize(c.frame);
        backdrop.setArtwork(c.cover);
        ASSERT_NE(backdrop.artwork(), nullptr);
        const QImage image =
            test::render(backdrop, QStringLiteral("sleeve-%1x%2").arg(c.frame.width()).arg(c.frame.height()), white, 1);
        const int w = c.frame.width(), h = c.frame.height();
        // The scrim is transparent at this height, so the cover's own colour can be compared.
        const int clear = int(0.39 * h);
        // The outer samples stay a few pixels inside the edges: in the square frame green fills
        // the width exactly, and scaling may blend its borders with red and blue.
        for (int x : {2, w / 2, w - 3})
            EXPECT_LE(distance(pixel(image, x, clear), green), 3) << w << "x" << h << " at " << x;
        EXPECT_LE(distance(pixel(image, w / 2, h - 1), mixed(black, green, 0.94)), 3) << w << "x" << h;
    }
}

TEST(AlbumSleeveBackdrop, ClicksPassThroughToTheViewsBehind)
{
    QWidget window;
    window.resize(200, 200);
    // Declared after the window, so the button and the backdrop are destroyed first and leave
    // their parent before it would delete its children.
    QPushButton button(&window);
    button.setGeometry(0, 0, 200, 200);
    AlbumSleeveBackdrop backdrop(&window);
    backdrop.setGeometry(0, 0, 200, 200);
    backdrop.raise();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(&button, &QPushButton::clicked);
    // The click goes to the native window, so Qt itself looks for the widget under the point. Sent
    // straight to the button, it would prove nothing about the backdrop.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicks.count(), 1);
    // `childAt` passes over widgets that are transparent to the mouse, so it finds the button
    // although the backdrop was raised above it.
    EXPECT_EQ(window.childAt(100, 100), &button);
    EXPECT_TRUE(hiddenFromAccessibility(backdrop));
}
