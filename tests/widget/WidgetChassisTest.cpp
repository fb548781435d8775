// The widget palette, plate and chassis, and the pieces the faces are made of.
#include "shared/design/Finish.h"
#include "shared/design/Fonts.h"
#include "tests/support/TestEnvironment.h"
#include "widget/RouteDial.h"
#include "widget/WidgetChassis.h"
#include "widget/WidgetControlIcon.h"
#include "widget/WidgetDial.h"
#include "widget/WidgetHeader.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;

namespace {

// Level and opacity both run from 0 to 1. The casts are there because QColor takes its fractions
// as float.
QColor grey(double w, double opacity = 1)
{
    QColor color = QColor::fromRgbF(float(w), float(w), float(w));
    color.setAlphaF(float(opacity));
    return color;
}

// The graphite finish uses the yellow for its indicator in both schemes. On a light ground its
// accent turns to the amber below.
const QColor yellow(255, 201, 60);
const QColor amber = QColor::fromRgbF(0.48f, 0.32f, 0.035f);

// The defaults describe a widget shown in full, so a test names only what departs from that. The
// family stays small in each case.
WidgetEnvironment environment(
    ColorScheme scheme, RenderingMode rendering = RenderingMode::fullColor, bool background = true)
{
    return {WidgetFamily::small, scheme, rendering, background};
}

// Colours from doubles and from bytes differ in the last bits; both draw the same.
void expectColor(const QColor& actual, const QColor& expected)
{
    // The tolerance of 0.003 is below one step of an eight-bit channel (1/255, about 0.0039), so
    // rounding passes but a colour one whole step off does not.
    EXPECT_NEAR(actual.redF(), expected.redF(), 0.003) << actual.name().toStdString();
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.003) << actual.name().toStdString();
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.003) << actual.name().toStdString();
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.003);
}

// The side is in points and the image holds two pixels per point. Painting uses points, but
// reading with pixel() needs coordinates doubled by the caller.
QImage canvas(int side, const QColor& ground = Qt::transparent)
{
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(ground);
    return image;
}

} // namespace

TEST(WidgetPalette, RolesByFinishAndScheme)
{
    struct Case {
        VeskFinish finish;
        ColorScheme scheme;
        QColor ink, secondary, line, accent, indicator, surface;
    };
    // Monochrome uses the ink for both accent and indicator. Graphite splits them only in the
    // light scheme, amber against yellow. Ink, secondary, line and surface depend on the scheme
    // alone.
    const Case cases[] = {
        {VeskFinish::graphite, ColorScheme::dark, grey(0.97), grey(0.77), grey(0.97, 0.22), yellow, yellow,
            grey(0.155)},
        {VeskFinish::graphite, ColorScheme::light, grey(0.1), grey(0.33), grey(0.1, 0.17), amber, yellow, grey(0.925)},
        {VeskFinish::monochrome, ColorScheme::dark, grey(0.97), grey(0.77), grey(0.97, 0.22), grey(0.97), grey(0.97),
            grey(0.155)},
        {VeskFinish::monochrome, ColorScheme::light, grey(0.1), grey(0.33), grey(0.1, 0.17), grey(0.1), grey(0.1),
            grey(0.925)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.finish).data() + std::string(" ") + (c.scheme == ColorScheme::dark ? "dark" : "light"));
        const WidgetPalette palette{c.scheme, c.finish};
        expectColor(palette.ink(), c.ink);
        expectColor(palette.secondary(), c.secondary);
        expectColor(palette.line(), c.line);
        expectColor(palette.accent(), c.accent);
        expectColor(palette.indicator(), c.indicator);
        expectColor(palette.surface(), c.surface);
    }
}

TEST(WidgetPlate, GradientByScheme)
{
    struct Case {
        ColorScheme scheme;
        VeskFinish finish;
        QColor first, second;
    };
    // The finish changes only the first stop in the dark scheme, bluish for graphite and neutral
    // for monochrome. In the light scheme both finishes share one gradient.
    const Case cases[] = {
        {ColorScheme::dark, VeskFinish::graphite, QColor(43, 45, 49), grey(0.085)},
        {ColorScheme::dark, VeskFinish::monochrome, grey(0.17), grey(0.085)},
        {ColorScheme::light, VeskFinish::graphite, grey(0.99), QColor::fromRgbF(0.92f, 0.92f, 0.91f)},
        {ColorScheme::light, VeskFinish::monochrome, grey(0.99), QColor::fromRgbF(0.92f, 0.92f, 0.91f)},
    };
    for (const Case& c : cases) {
        const QLinearGradient gradient = WidgetPlate{c.scheme, c.finish}.gradient(QRectF(0, 0, 170, 170));
        // Fatal, because both stops are read by index right after.
        ASSERT_EQ(gradient.stops().size(), 2);
        expectColor(gradient.stops()[0].second, c.first);
        expectColor(gradient.stops()[1].second, c.second);
        // The gradient runs along the diagonal, from the top left to the bottom right corner of
        // the rectangle it is given.
        EXPECT_EQ(gradient.start(), QPointF(0, 0));
        EXPECT_EQ(gradient.finalStop(), QPointF(170, 170));
    }
}

TEST(WidgetChassis, SchemeAndForegroundByRenderingBackgroundAndAppearance)
{
    struct Case {
        const char* name;
        RenderingMode rendering;
        bool background;
        std::optional<VeskAppearance> appearance;
        ColorScheme desktop;
        ColorScheme scheme;
        // True only with full colour and a visible background together. Losing either one is
        // enough to drop the stored appearance.
        bool full;
    };
    // In the cases not shown in full, the stored appearance contradicts the desktop's scheme, so
    // following the wrong one of the two would show.
    const Case cases[] = {
        {"nothing stored follows the desktop", RenderingMode::fullColor, true, std::nullopt, ColorScheme::light,
            ColorScheme::light, true},
        {"dark stored on a light desktop", RenderingMode::fullColor, true, VeskAppearance::dark, ColorScheme::light,
            ColorScheme::dark, true},
        {"system stored follows the desktop", RenderingMode::fullColor, true, VeskAppearance::system, ColorScheme::dark,
            ColorScheme::dark, true},
        {"accented ignores the stored appearance", RenderingMode::accented, true, VeskAppearance::dark,
            ColorScheme::light, ColorScheme::light, false},
        {"vibrant ignores it too", RenderingMode::vibrant, true, VeskAppearance::light, ColorScheme::dark,
            ColorScheme::dark, false},
        {"a hidden background ignores it", RenderingMode::fullColor, false, VeskAppearance::dark, ColorScheme::light,
            ColorScheme::light, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes monochrome, not the default, so a finish lost on the way would come back as
        // graphite and be noticed below.
        const WidgetLook look =
            widgetChassis(c.appearance, VeskFinish::monochrome, environment(c.desktop, c.rendering, c.background));
        EXPECT_EQ(look.scheme, c.scheme);
        EXPECT_EQ(look.shownInFull(), c.full);
        EXPECT_EQ(look.finish, VeskFinish::monochrome); // the finish reaches the faces in every mode
        // Shown in full, the text takes the ink of the resolved scheme: dark stored on a light
        // desktop gives the dark scheme's ink. Otherwise it takes the general text colour, which
        // does not depend on the finish.
        expectColor(look.foreground, c.full ? WidgetPalette{c.scheme, look.finish}.ink() : Finish::text(c.scheme));
    }
    // Nothing stored for the finish means graphite.
    EXPECT_EQ(widgetChassis(std::nullopt, std::nullopt, environment(ColorScheme::dark)).finish, VeskFinish::graphite);
}

TEST(RouteDial, SymbolAndStatusDotFollowTheRoute)
{
    struct Case {
        const char* value;
        const char* detail;
        const char* symbol;
        bool connected;
    };
    // The value is looked at first: "Offline" gives the slashed symbol although the detail says
    // Wi-Fi. The detail then picks the symbol with its case respected, so "ethernet" falls through
    // to the general one. The dot follows the value alone, so that row still counts as connected.
    const Case cases[] = {
        {"Offline", "Wi-Fi", "wifi.slash", false},
        {"Connected", "Wi-Fi", "wifi", true},
        {"Connected", "Ethernet", "cable.connector", true},
        {"Connected", "ethernet", "network", true},
        {"Checking", "Other", "network", false},
    };
    const WidgetLook look = widgetChassis(std::nullopt, std::nullopt, environment(ColorScheme::dark));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.detail);
        const RouteDial dial{{QString::fromUtf8(c.value), QString::fromUtf8(c.detail), std::nullopt, {}}, 100};
        EXPECT_EQ(dial.symbol(), QLatin1String(c.symbol));
        EXPECT_EQ(dial.connected(), c.connected);
        // A route that is not connected keeps its dot, dimmed to the primary colour at 0.45
        // instead of the accent.
        expectColor(dial.dotColor(look), c.connected ? look.palette().accent() : look.primary(0.45));
    }
    // The dot does not shrink in proportion: 5 at a diameter of 100 would give 2 at 40, but 3 is
    // expected, which keeps it visible on a small dial.
    EXPECT_DOUBLE_EQ((RouteDial{{}, 40}.dotDiameter()), 3);
    EXPECT_DOUBLE_EQ((RouteDial{{}, 100}.dotDiameter()), 5);
}

TEST(WidgetDial, FormByModuleAndRendering)
{
    // Three looks that differ in one thing each: this one is shown in full, the next is vibrant,
    // the last is in full colour but has no background.
    const WidgetLook full = widgetChassis(std::nullopt, std::nullopt, environment(ColorScheme::light));
    const WidgetLook tinted =
        widgetChassis(std::nullopt, std::nullopt, environment(ColorScheme::light, RenderingMode::vibrant));
    const WidgetLook bare =
        widgetChassis(std::nullopt, std::nullopt, environment(ColorScheme::light, RenderingMode::fullColor, false));
    // The network module has its route form in either rendering. The other dials turn flat as soon
    // as the look is not shown in full, be it through the rendering or the missing background.
    EXPECT_EQ((WidgetDial{Module::network, {}, 80}.form(full)), WidgetDial::Form::route);
    EXPECT_EQ((WidgetDial{Module::network, {}, 80}.form(tinted)), WidgetDial::Form::route);
    EXPECT_EQ((WidgetDial{Module::power, {}, 80}.form(full)), WidgetDial::Form::instrument);
    EXPECT_EQ((WidgetDial{Module::power, {}, 80}.form(tinted)), WidgetDial::Form::flat);
    EXPECT_EQ((WidgetDial{Module::power, {}, 80}.form(bare)), WidgetDial::Form::flat);
    // As with the dot, the small dial keeps a thicker line than scaling would give: 3.5 at 100
    // would be 1.4 at 40, but 2 is expected.
    EXPECT_DOUBLE_EQ((WidgetDial{Module::power, {}, 40}.strokeWidth()), 2);
    EXPECT_DOUBLE_EQ((WidgetDial{Module::power, {}, 100}.strokeWidth()), 3.5);
}

TEST(WidgetDial, FlatValueArcByFraction)
{
    struct Case {
        const char* name;
        std::optional<double> fraction;
        // Unset means that no value is known, zero that the value is known and empty. Both draw no
        // arc, so only this field tells them apart.
        std::optional<double> sweep;
        bool lowerRightLit; // the arc's end near 4:30
        bool topLit;
    };
    // The full arc is 270 degrees and the fraction is held between 0 and 1: 1.4 gives 270, -0.2
    // gives 0 and 0.5 gives 135. A fraction that is not a number counts as none, since clamping
    // cannot give it a meaning.
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt, false, false},
        {"over one is the full arc", 1.4, 270, true, true},
        {"below zero is nothing", -0.2, 0, false, false},
        {"half reaches the top", 0.5, 135, false, true},
        {"not a number says nothing", std::numeric_limits<double>::quiet_NaN(), std::nullopt, false, false},
    };
    // Accented rendering selects the flat form, the one whose arc is measured below.
    const WidgetLook look =
        widgetChassis(std::nullopt, std::nullopt, environment(ColorScheme::dark, RenderingMode::accented));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WidgetDial::valueSweep(c.fraction), c.sweep);
        QImage image = canvas(100);
        QPainter painter(&image);
        WidgetDial{Module::power, {QString(), QString(), c.fraction, {}}, 100}.paint(painter, look);
        // Ended before the image is saved and read, so that all drawing has reached its pixels.
        painter.end();
        image.save(
            test::renderPath(QStringLiteral("widget-flat-dial-") + QString::fromLatin1(c.name).replace(' ', '-')));
        // On the track's circle (radius 41 about the centre): the value arc is opaque, the track faint.
        const auto alphaAt = [&](double degreesClockwiseFromRight) {
            // Image rows grow downwards, so a growing angle turns clockwise: 90 is the bottom and
            // 270 the top.
            const double a = degreesClockwiseFromRight * M_PI / 180;
            // Doubled because pixel() counts device pixels. At 262 degrees the point is about
            // (44.3, 9.4), which reads pixel (88, 18).
            return qAlpha(image.pixel(int(2 * (50 + 41 * std::cos(a))), int(2 * (50 + 41 * std::sin(a)))));
        };
        // The arc starts at 135 degrees, at the lower left. Half of it ends at 270, so the probe
        // sits 8 degrees before the top, inside the arc and clear of its very end.
        EXPECT_EQ(alphaAt(270 - 8) > 200, c.topLit) << alphaAt(262);
        // The full arc ends at 405 degrees, the same as 45, so 40 lies just inside it. A half arc
        // leaves only the faint track here.
        EXPECT_EQ(alphaAt(40) > 200, c.lowerRightLit) << alphaAt(40);
        EXPECT_LT(alphaAt(90), 30); // the gap at the bottom stays clear
    }
}

TEST(WidgetControlIcon, FilledOnlyWhenProminentInFullColour)
{
    const WidgetLook full = widgetChassis(std::nullopt, VeskFinish::graphite, environment(ColorScheme::dark));
    const WidgetLook vibrant =
        widgetChassis(std::nullopt, VeskFinish::graphite, environment(ColorScheme::dark, RenderingMode::vibrant));
    // The same full rendering in the other finish, to show that the glyph's colour on the disc
    // follows the finish.
    const WidgetLook mono = widgetChassis(std::nullopt, VeskFinish::monochrome, environment(ColorScheme::dark));
    const WidgetControlIcon prominent{QStringLiteral("play.fill"), true};
    EXPECT_TRUE(prominent.filled(full));
    // On the yellow disc the glyph takes the dark graphite tone, the same colour the dark graphite
    // plate starts with.
    expectColor(prominent.glyphColor(full), QColor(43, 45, 49));
    expectColor(prominent.glyphColor(mono), mono.palette().surface());
    // Prominent alone is not enough: outside full colour the disc goes away, and the glyph has to
    // take the primary colour to be seen without it.
    EXPECT_FALSE(prominent.filled(vibrant));
    EXPECT_DOUBLE_EQ(prominent.side(), 34);
    expectColor(prominent.glyphColor(vibrant), vibrant.primary());
    // Full colour alone is not enough either, since an icon that is not prominent stays unfilled.
    // It is also smaller, 29 against 34.
    EXPECT_FALSE((WidgetControlIcon{QStringLiteral("minus")}.filled(full)));
    EXPECT_DOUBLE_EQ((WidgetControlIcon{QStringLiteral("minus")}.side()), 29);

    QImage image = canvas(40);
    QPainter painter(&image);
    prominent.paint(painter, QRectF(0, 0, 40, 40), full);
    painter.end();
    image.save(test::renderPath(QStringLiteral("widget-control-icon-prominent")));
    // Reads 14 points left of the centre. A disc 34 wide, centred in the 40-point rectangle,
    // reaches from 3 to 37, so the probe at 6 is inside it near the edge. QColor made from a pixel
    // value ignores its alpha, so only red, green and blue are really compared.
    expectColor(QColor(image.pixel(2 * 20 - 2 * 14, 2 * 20)), QColor(255, 201, 60)); // the yellow disc, off the glyph
}

TEST(WidgetPieces, RenderEveryPiece)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        const WidgetLook look = widgetChassis(std::nullopt, VeskFinish::graphite, environment(scheme));
        QImage image = canvas(360, Qt::transparent);
        // Wider than high, which the square helper cannot give. Both sides are doubled to match
        // the pixel ratio set next.
        image = QImage(2 * 360, 2 * 200, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Painted first, since the other pieces are drawn over it.
        look.plate().paint(painter, QRectF(0, 0, 360, 200));
        WidgetHeader{QStringLiteral("A header title long enough to be cut off"), QStringLiteral("cpu")}.paint(
            painter, QRectF(16, 12, 200, 20), look);
        const InstrumentReading wifi{QStringLiteral("Connected"), QStringLiteral("Wi-Fi"), std::nullopt, {}};
        // The dials paint from the origin, so the painter is moved instead. The moves add up: the
        // dials start at 16, 132 and 248, each 100 wide with 16 between them.
        painter.translate(16, 44);
        WidgetDial{Module::network, wifi, 100}.paint(painter, look);
        painter.translate(116, 0);
        WidgetDial{Module::audio, {QStringLiteral("62%"), QStringLiteral("Speakers"), 0.62, {}}, 100}.paint(
            painter, look);
        // A second look for the last dial only, so the flat form appears in the same picture as
        // the route and instrument forms.
        const WidgetLook flat =
            widgetChassis(std::nullopt, VeskFinish::graphite, environment(scheme, RenderingMode::accented));
        painter.translate(116, 0);
        WidgetDial{Module::power, {QStringLiteral("81%"), QStringLiteral("Charging"), 0.81, {}}, 100}.paint(
            painter, flat);
        // Undoes the three moves, so the rectangles of the icons below count from the corner of
        // the image again.
        painter.resetTransform();
        WidgetControlIcon{QStringLiteral("minus")}.paint(painter, QRectF(16, 156, 34, 34), look);
        WidgetControlIcon{QStringLiteral("play.fill"), true}.paint(painter, QRectF(60, 156, 34, 34), look);
        painter.end();
        ASSERT_TRUE(image.save(test::renderPath(QStringLiteral("widget-pieces-") + name)));
        // The header's symbol is the accent colour: some pixel of its box carries it.
        bool accentFound = false;
        // These are device pixels: rows 24 to 39 and columns 32 to 55 are points 12 to 20 and 16
        // to 28, the left end of the header's rectangle, where its symbol sits. The search stops
        // at the first match.
        for (int y = 24; y < 40 && !accentFound; ++y)
            for (int x = 32; x < 56 && !accentFound; ++x) {
                const QColor pixel(image.pixel(x, y));
                const QColor accent = look.palette().accent();
                // Up to 11 of 255 per channel is allowed, because the thin strokes of the symbol
                // blend with the plate at their edges.
                accentFound = std::abs(pixel.red() - accent.red()) < 12 && std::abs(pixel.green() - accent.green()) < 12
                    && std::abs(pixel.blue() - accent.blue()) < 12;
            }
        EXPECT_TRUE(accentFound);
    }
}
