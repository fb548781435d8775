/*
 * Renders the dial and status faces off screen and checks them by sampling colours, counting marks
 * round a circle and measuring ink. A test builds a face, passes it through draw, which also saves
 * the picture under the given name, and probes the returned image, often at radii given as
 * fractions of the face size. Levels map to angles that start at 135 degrees, lower left, and run
 * clockwise over 270 degrees, which is where the expected tick, pointer and arc positions come
 * from.
 */
#include "shared/design/FinishPalette.h"
#include "shared/design/GraphiteFaces.h"
#include "shared/design/InstrumentDialFace.h"
#include "tests/shared/design/ViewRender.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vesk;
using test::distance;

namespace {

// Device pixels per point, so a 200-point face fills an image of 800 by 800 pixels.
constexpr double scale = 4;

template <typename Face>
QImage draw(const Face& face, const Environment& environment, const QString& name)
{
    QImage image(int(face.size * scale), int(face.size * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved and returned.
        QPainter painter(&image);
        face.paint(painter, environment);
    }
    image.save(test::renderPath(name));
    return image;
}

// Takes a point in face coordinates, because QImage::pixel counts device pixels and ignores the
// device pixel ratio. The cast truncates to the pixel that holds the point: (100, 29.2) reads
// pixel (400, 116).
QColor at(const QImage& image, QPointF point)
{
    return QColor::fromRgba(image.pixel(int(point.x() * scale), int(point.y() * scale)));
}

// Angles run clockwise from the right because y grows downwards: 90 is the bottom, 270 the top.
// polar(200, 0.44, 270) lies 88 points above the centre, at (100, 12).
QPointF polar(double size, double radiusFraction, double degrees)
{
    const double a = degrees * M_PI / 180;
    return QPointF(size / 2 + radiusFraction * size * std::cos(a), size / 2 + radiusFraction * size * std::sin(a));
}

// Runs of marks met when walking round the face at one radius, and the angles where they stand.
int countRuns(const QImage& image, double size, double radiusFraction, const std::function<bool(QColor)>& isMark)
{
    int runs = 0;
    bool inside = false;
    // Starts 10 degrees before the first mark at 135 and stops 10 after the last at 405, so the
    // walk neither cuts an end mark nor meets its own start again. On a 200-point face at radius
    // 0.44 a step moves about 0.6 pixels, less than the width of one pixel.
    for (double degrees = 125; degrees <= 415; degrees += 0.1) {
        const bool mark = isMark(at(image, polar(size, radiusFraction, degrees)));
        if (mark && !inside)
            ++runs;
        inside = mark;
    }
    return runs;
}

QColor grey(double level)
{
    return Finish::grey(level);
}

const Environment graphiteDark{VeskFinish::graphite, ColorScheme::dark, false};

} // namespace

TEST(GraphiteDialFace, TwentyFiveTicksLitUpToTheLevelOnlyWhileEngaged)
{
    // The expected count is 24 intervals times the level, plus tick 0: level 0.5 gives 12 + 1 =
    // 13. Level 0 still lights one tick, unlike on InstrumentDialFace. Without a level, or when
    // not engaged, none is lit.
    struct Case {
        std::optional<double> value;
        bool engaged;
        int lit; // ticks 0 .. lit - 1 are lit
    };
    const Case cases[] = {{0.5, true, 13}, {0.0, true, 1}, {1.0, true, 25}, {0.5, false, 0}, {std::nullopt, true, 0}};
    for (const Case& c : cases) {
        const GraphiteDialFace face{200, c.value, QStringLiteral("50%"), c.engaged};
        const QImage image = draw(face, graphiteDark,
            QStringLiteral("graphite-dial-%1-%2")
                .arg(c.value ? QString::number(*c.value) : QStringLiteral("none"))
                .arg(c.engaged));
        for (int i = 0; i < 25; ++i) {
            const bool major = i % 6 == 0;
            const bool lit = i < c.lit;
            const QColor expected = grey(major ? (lit ? 0.99 : 0.66) : (lit ? 0.8 : 0.32));
            EXPECT_LE(distance(at(image, polar(200, 0.44, 135 + i * 270.0 / 24)), expected), 3) << "tick " << i;
        }
        // The threshold has to stay below the dimmest tick, the unlit minor one at grey 0.32, or
        // the count would vary with the level.
        EXPECT_EQ(countRuns(image, 200, 0.44, [](QColor p) { return p.lightness() > 50; }), 25);
    }
}

TEST(GraphiteDialFace, PointerAndGripFollowTheLevelInTheFinishsSignal)
{
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        const Environment environment{finish, ColorScheme::light, false};
        const QImage image = draw(GraphiteDialFace{200, 0.5, QStringLiteral("50%"), false}, environment,
            QStringLiteral("graphite-dial-pointer-%1").arg(rawText(finish)));
        // Level 0.5 stands straight up, 0.354 of the size above the centre.
        EXPECT_LE(distance(at(image, QPointF(100, 100 - 0.354 * 200)), signal(finish)), 3);
        // Turned by 135 degrees, the knurl's ridge 0 lies at 135 degrees, in the lower half: dark.
        // Ridge 28 lies at 315 degrees, in the upper half: lit.
        EXPECT_LE(distance(at(image, polar(200, 0.326, 135)), grey(0.07)), 4);
        // At level 0.5 the cap has turned by 0.5 * 270 = 135 degrees. The opposite probes expect a
        // ridge to be shaded by where it ends up after the turn, not by its number.
        EXPECT_LE(distance(at(image, polar(200, 0.326, 315)), grey(0.26)), 4);
    }
    // Without a level there is no pointer: the cap shows through.
    const QImage none = draw(GraphiteDialFace{200, std::nullopt, QStringLiteral("—"), true}, graphiteDark,
        QStringLiteral("graphite-dial-no-level"));
    EXPECT_GT(distance(at(none, QPointF(100, 100 - 0.354 * 200)), VeskFinishColors::yellow()), 60);
}

TEST(GraphiteDialFace, MutedIsSetSmallerThanOtherLabels)
{
    // Measures the span in device pixels from the leftmost to the rightmost silver pixel in the
    // rows from 60 to 100 points. With no such pixel the result is negative, -1 - 800 = -801,
    // which the check for a positive width catches.
    auto inkWidth = [](const QImage& image) {
        int left = image.width(), right = -1;
        const QColor silver = VeskFinishColors::silver();
        for (int y = int(60 * scale); y < int(100 * scale); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (distance(QColor::fromRgba(image.pixel(x, y)), silver) < 30)
                    left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    const int muted = inkWidth(draw(
        GraphiteDialFace{200, 0.3, QStringLiteral("Muted"), false}, graphiteDark, QStringLiteral("graphite-muted")));
    const int lower = inkWidth(draw(GraphiteDialFace{200, 0.3, QStringLiteral("muted"), false}, graphiteDark,
        QStringLiteral("graphite-muted-lower")));
    EXPECT_GT(muted, 0);
    // The font sizes stand at 0.133 / 0.205, about 0.65. The two labels differ in their first
    // letter, so the ink widths can only come near that ratio. The small-letter label also shows
    // that the match on Muted is case-sensitive.
    EXPECT_NEAR(double(muted) / lower, 0.133 / 0.205, 0.12);
}

TEST(GraphiteStatusFace, ShowsTheSymbolAndAStatusOfAtLeastNinePoints)
{
    const InstrumentReading offline{QStringLiteral("Offline"), QStringLiteral("No route"), std::nullopt, {}};
    const QImage big =
        draw(GraphiteStatusFace{Module::network, offline, 160}, graphiteDark, QStringLiteral("graphite-status"));
    const QImage tiny =
        draw(GraphiteStatusFace{Module::network, offline, 50}, graphiteDark, QStringLiteral("graphite-status-50"));
    // The symbol in the metal colour in the well.
    int metalInk = 0;
    for (int y = 0; y < big.height() / 2; ++y)
        for (int x = 0; x < big.width(); ++x)
            metalInk += distance(QColor::fromRgba(big.pixel(x, y)), VeskFinishColors::silver()) < 20 ? 1 : 0;
    EXPECT_GT(metalInk, 200);
    // The text's ink height on the 50-point face belongs to a 9-point font, not to 6 points.
    int top = tiny.height(), bottom = -1;
    const QColor secondary = Finish::secondary(ColorScheme::dark);
    for (int y = 0; y < tiny.height(); ++y)
        for (int x = 0; x < tiny.width(); ++x)
            if (distance(QColor::fromRgba(tiny.pixel(x, y)), secondary) < 25 && y > tiny.height() * 0.6)
                top = std::min(top, y), bottom = std::max(bottom, y);
    // Asks for 5.4 points of ink height; 6-point text would need letters 0.9 of the font size tall
    // to pass. If no ink is found, bottom - top is -1 - 200 and the check fails.
    EXPECT_GE((bottom - top) / scale, 9 * 0.6);
}

// Drawn with room all round, so whatever falls outside the face shows instead of being cut off.
TEST(GraphiteStatusFace, KeepsTheSymbolWellAndTheStatusGlyphsInsideTheFace)
{
    struct Case {
        double size;
        const char* status;
    } cases[] = {
        {50, "Offline"},
        {50, "Hotspot"},
        {50, "Ethernet adapter offline"},
        {64, "Typing"},
        {160, "Offline"},
    };
    const QColor secondary = Finish::secondary(ColorScheme::dark);
    for (const auto& c : cases) {
        const GraphiteStatusFace face{
            Module::network, {QString::fromUtf8(c.status), QString(), std::nullopt, {}}, c.size};
        // For a 50-point face the image is 90 points or 360 pixels wide, and the face covers
        // pixels 80 to 280. The painter's translation and faceRect must both use this margin.
        const double margin = 20;
        QImage image(int((c.size + 2 * margin) * scale), int((c.size + 2 * margin) * scale),
            QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.translate(margin, margin);
            face.paint(painter, graphiteDark);
        }
        image.save(test::renderPath(QStringLiteral("graphite-status-fit-%1-%2")
                                        .arg(c.size)
                                        .arg(QString::fromUtf8(c.status).section(u' ', 0, 0))));
        const QRectF faceRect(margin * scale, margin * scale, c.size * scale, c.size * scale);
        int outside = 0, textBottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = QColor::fromRgba(image.pixel(x, y));
                // Tests the pixel's centre, since contains also accepts points on the edge, where
                // the first pixel past the face begins. The slightest alpha counts, so not even a
                // soft edge may spill over.
                if (colour.alpha() > 0 && !faceRect.contains(x + 0.5, y + 0.5))
                    ++outside;
                if (y > faceRect.top() + 0.72 * c.size * scale && distance(colour, secondary) < 25
                    && colour.alpha() > 200)
                    textBottom = std::max(textBottom, y);
            }
        EXPECT_EQ(outside, 0) << c.size << " " << c.status;
        // Must leave the test when no text was found, because a textBottom of -1 would pass the
        // next check.
        ASSERT_GE(textBottom, 0) << c.size << " " << c.status;
        // The ink sits in the face below the well, a little clear of the bottom edge.
        EXPECT_LT(textBottom, faceRect.bottom() - 0.5 * scale) << c.size << " " << c.status;
    }
}

TEST(InstrumentDialFace, TickCountsBySizeAndCompactness)
{
    // ticks counts intervals, so one more mark is drawn: 24 gives marks 0 to 24. Majors follow
    // from the step: 0, 4 .. 24 makes 7 and 0, 3 .. 12 makes 5. With 8 intervals both steps give 3
    // majors, at 0, 4, 8 or at 0, 3, 6.
    struct Case {
        double size;
        bool compact;
        int ticks;
        int majors;
    };
    // Majors every fourth tick, every third when compact, on small faces too.
    for (const Case c :
        {Case{160, false, 24, 7}, Case{160, true, 12, 5}, Case{55, false, 8, 3}, Case{55, true, 8, 3}}) {
        const InstrumentDialFace face{Module::audio, {}, c.size, 0.5, QStringLiteral("50%"), c.compact, false};
        EXPECT_EQ(face.tickCount(), c.ticks);
        const QImage image =
            draw(face, graphiteDark, QStringLiteral("instrument-ticks-%1-%2").arg(c.size).arg(c.compact));
        // Dark unlit ticks are grey 0.27, lit ones 0.7; the disc is 0.055.
        EXPECT_EQ(countRuns(image, c.size, 0.449, [](QColor p) { return p.lightness() > 40; }), c.ticks + 1);
        // Only major ticks reach in past the minor ones' inner end.
        EXPECT_EQ(countRuns(image, c.size, 0.424, [](QColor p) { return p.lightness() > 40; }), c.majors)
            << c.size << " " << c.compact;
    }
}

TEST(InstrumentDialFace, HalfLevelLightsHalfTheTicksAndTheArcEndsAtTheTop)
{
    const InstrumentDialFace face{Module::storage, {}, 200, 0.5, QStringLiteral("50%"), false, false};
    const QImage image = draw(face, graphiteDark, QStringLiteral("instrument-half"));
    for (int i = 0; i <= 24; ++i) {
        // Tick 12 stands at 135 + 12 * 11.25 = 270 degrees, exactly on level 0.5, and counts as
        // lit.
        const QColor expected = i <= 12 ? grey(0.7) : grey(0.27);
        EXPECT_LE(distance(at(image, polar(200, 0.455, 135 + i * 270.0 / 24)), expected), 3) << i;
    }
    // The two probes correspond to levels 0.463 and 0.537, so they bracket the arc's end at 270
    // degrees; past it the unlit track shows.
    EXPECT_LE(distance(at(image, polar(200, 0.377, 260)), VeskFinishColors::yellow()), 3);
    EXPECT_LE(distance(at(image, polar(200, 0.377, 280)), grey(0.27)), 3);
}

TEST(InstrumentDialFace, LevelArcIsYellowOnlyForGraphiteInTheDark)
{
    struct Case {
        VeskFinish finish;
        ColorScheme scheme;
        QColor arc;
    };
    const Case cases[] = {{VeskFinish::graphite, ColorScheme::dark, VeskFinishColors::yellow()},
        {VeskFinish::graphite, ColorScheme::light, grey(0.07)},
        {VeskFinish::monochrome, ColorScheme::dark, grey(0.965)},
        {VeskFinish::monochrome, ColorScheme::light, grey(0.07)}};
    for (const Case& c : cases) {
        const QImage image = draw(InstrumentDialFace{Module::cpu, {}, 120, 0.8, QStringLiteral("80%"), false, false},
            Environment{c.finish, c.scheme, false},
            QStringLiteral("instrument-arc-%1-%2").arg(rawText(c.finish)).arg(int(c.scheme)));
        // Level 0.8 carries the arc to 135 + 216 = 351 degrees, so 200 lies well inside it. The
        // disc probe after it is 57 / 120 = 0.475 of the size from the centre, farther out than
        // the radii where ticks are sampled.
        EXPECT_LE(distance(at(image, polar(120, 0.377, 200)), c.arc), 3);
        // The disc follows the scheme.
        EXPECT_LE(distance(at(image, QPointF(60, 3)), c.scheme == ColorScheme::dark ? grey(0.055) : grey(0.975)), 3);
    }
}

TEST(InstrumentDialFace, IndicatorPointsAtTheLevelWhenTurnable)
{
    // Level 0 points along 135 degrees, 27.5 points from the centre, which is about (30.6, 69.4).
    const QPointF lowerLeft = QPointF(50, 50) + 0.275 * 100 * QPointF(-std::sqrt(0.5), std::sqrt(0.5));
    const QImage on = draw(InstrumentDialFace{Module::audio, {}, 100, 0.0, QStringLiteral("0%"), false, true},
        graphiteDark, QStringLiteral("instrument-indicator"));
    const QImage off = draw(InstrumentDialFace{Module::audio, {}, 100, 0.0, QStringLiteral("0%"), false, false},
        graphiteDark, QStringLiteral("instrument-no-indicator"));
    EXPECT_LE(distance(at(on, lowerLeft), grey(0.965)), 25);
    EXPECT_GT(distance(at(off, lowerLeft), grey(0.965)), 100);
    // Level 0 lights no tick and draws no arc.
    EXPECT_LE(distance(at(on, polar(100, 0.455, 135)), grey(0.27)), 6);
    // An arc reaches 200 degrees from level 65 / 270 = 0.24 on, so any longer one would cover the
    // track grey expected here.
    EXPECT_LE(distance(at(on, polar(100, 0.377, 200)), grey(0.27)), 3);
}

TEST(InstrumentDialFace, CentreSymbolsAndModulesWithoutAGauge)
{
    struct Case {
        Module module;
        InstrumentReading reading;
        bool compact;
        QString symbol;
    };
    // Network goes by the texts: the value Offline gives wifi.slash, while offline in small
    // letters falls back to network, and a second text with Wi-Fi gives wifi. Weather shows the
    // symbol its reading carries and otherwise cloud.sun. Power at 0.82 takes the 75 percent
    // battery.
    const Case cases[] = {
        {Module::network, {QStringLiteral("Offline"), {}, std::nullopt, {}}, false, QStringLiteral("wifi.slash")},
        {Module::network, {QStringLiteral("offline"), {}, std::nullopt, {}}, false, QStringLiteral("network")},
        {Module::network, {QStringLiteral("Home"), QStringLiteral("Wi-Fi · 80%"), std::nullopt, {}}, false,
            QStringLiteral("wifi")},
        {Module::network, {QStringLiteral("Online"), QStringLiteral("Ethernet"), std::nullopt, {}}, false,
            QStringLiteral("network")},
        {Module::weather, {QStringLiteral("21°"), {}, std::nullopt, {QStringLiteral("cloud.sun.fill")}}, true,
            QStringLiteral("cloud.sun.fill")},
        {Module::weather, {QStringLiteral("21°"), {}, std::nullopt, {QString()}}, true, QStringLiteral("cloud.sun")},
        {Module::weather, {QStringLiteral("21°"), {}, std::nullopt, {}}, true, QStringLiteral("cloud.sun")},
        {Module::power, {QStringLiteral("82%"), {}, 0.82, {}}, true, QStringLiteral("battery.75percent")},
    };
    for (const Case& c : cases) {
        const InstrumentDialFace face{c.module, c.reading, 100, c.reading.fraction, c.reading.value, c.compact, false};
        EXPECT_TRUE(face.showsSymbol());
        EXPECT_EQ(face.centreSymbol(), c.symbol);
    }
    // Network and the modules without a level show no ticks and no track, only disc and hub.
    for (Module module : {Module::network, Module::overview, Module::music, Module::calendar}) {
        // These modules are given a level of 0.5 and must ignore it.
        const QImage image = draw(InstrumentDialFace{module, {}, 100, 0.5, QStringLiteral("x"), false, false},
            graphiteDark, QStringLiteral("instrument-no-gauge-%1").arg(rawText(module)));
        EXPECT_EQ(countRuns(image, 100, 0.449, [](QColor p) { return p.lightness() > 40; }), 0);
        EXPECT_LE(distance(at(image, polar(100, 0.377, 270)), grey(0.055)), 3);
    }
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_FALSE((InstrumentDialFace{Module::audio, {}, 100, 0.5, QStringLiteral("50%"), false, false}.showsSymbol()));
}

TEST(InstrumentDialFace, LabelIsLargerOnSmallFacesAndGivesWayToTheSymbolWhenCompact)
{
    // The label's ink height as a share of the face: 0.26 below 60 points, 0.22 from 60 on.
    auto labelShare = [](double size, bool compact, const QString& name) {
        const QImage image = draw(
            InstrumentDialFace{Module::audio, {}, size, 0.5, QStringLiteral("88"), compact, false}, graphiteDark, name);
        int top = image.height(), bottom = -1;
        // The box reaches 0.2 of the size each way from the centre. Its corners are 0.283 away,
        // inside the arc at 0.377, so neither the arc nor lit ticks can be taken for label ink.
        for (int y = int(size * 0.3 * scale); y < int(size * 0.7 * scale); ++y)
            for (int x = int(size * 0.3 * scale); x < int(size * 0.7 * scale); ++x)
                if (QColor::fromRgba(image.pixel(x, y)).lightness() > 200)
                    top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom < 0 ? 0.0 : (bottom - top) / scale / size;
    };
    const double small = labelShare(55, false, QStringLiteral("instrument-label-55"));
    const double regular = labelShare(60, false, QStringLiteral("instrument-label-60"));
    // About 1.18 within 0.08, so equal shares, a ratio of 1, would fail. Size 60 is the boundary
    // and already takes the smaller share.
    EXPECT_NEAR(small / regular, 0.26 / 0.22, 0.08);
    // Compact shows the module's symbol, whose ink is not the figure's.
    const double compact = labelShare(60, true, QStringLiteral("instrument-label-compact"));
    EXPECT_GT(compact, 0);
    EXPECT_GT(std::abs(compact - regular), 0.02);
}
