/*
 * Checks that the symbol names in use can be drawn, and in the right colours. Icons are painted on
 * a clear canvas, so a pixel's alpha tells how far the icon covers it, and counting the well
 * covered pixels measures how much was drawn. The last test reads the product's source files,
 * collects the symbol names written there and asks the catalogue to resolve each one, so a
 * misspelt name fails here instead of leaving an empty space on screen.
 */
#include "shared/Module.h"
#include "shared/design/Symbols.h"
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

QImage render(const QString& name, const QColor& tint, bool multicolor = false, int side = 48)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (multicolor)
        Symbols::drawMulticolor(p, name, QRectF(0, 0, side, side), tint);
    else
        Symbols::draw(p, name, QRectF(0, 0, side, side), tint);
    return image;
}

// Counts pixels that are more than half covered, which leaves out the faint antialiased fringe.
int inked(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

// The symbol names written in the product's sources: literals shaped like a symbol name whose first
// word starts some catalogued name (so "speaker.wave.4" is caught and "org.gnome.shell" is not),
// and any literal handed straight to the catalogue.
QSet<QString> namesInSources()
{
    QSet<QString> firstWords;
    // Keeps the part before the first dot: "speaker.wave.2" contributes "speaker".
    for (const QString& name : Symbols::names())
        firstWords.insert(name.section(u'.', 0, 0));
    // The quotes belong to the pattern, so the whole literal must consist of lower-case words and
    // digits joined by dots.
    const QRegularExpression literal(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"));
    // Takes the first string after the opening parenthesis. The search may run over line breaks
    // but stops at a semicolon, so it can't reach into the next statement.
    const QRegularExpression handed(QStringLiteral(R"re(Symbols::(?:draw|drawMulticolor)\([^;]*?"([^"]+)")re"));
    QSet<QString> found;
    const QDir root(QStringLiteral(VESK_TEST_SOURCE_DIR "/.."));
    for (const char* folder : {"shared", "app", "widget", "live-music", "platform"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                // A word without a dot is too common to count as a symbol here; a name such as
                // "wifi" is picked up when it is written inside a draw call.
                if (name.contains(u'.') && firstWords.contains(name.section(u'.', 0, 0)))
                    found.insert(name);
            }
            for (auto m = handed.globalMatch(text); m.hasNext();)
                found.insert(m.next().captured(1));
        }
    }
    return found;
}

} // namespace

TEST(Symbols, EveryCataloguedNameDrawsInItsTint)
{
    const QStringList names = Symbols::names();
    // Without a lower limit, an empty catalogue would pass the loop without checking anything.
    ASSERT_GT(names.size(), 100);
    const QColor tint(10, 200, 30);
    for (const QString& name : names) {
        const QImage image = render(name, tint);
        EXPECT_GT(inked(image), 20) << name.toStdString();
        // Wherever the icon covers a pixel fully, the pixel is the tint.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Partly covered pixels are skipped because premultiplied storage rounds their
                // colour, and they would not give back the exact tint.
                if (qAlpha(image.pixel(x, y)) == 255) {
                    ASSERT_EQ(image.pixel(x, y), tint.rgba()) << name.toStdString();
                }
            }
        }
    }
    // Saved for looking at; no check depends on this picture.
    render(QStringLiteral("speaker.wave.2"), Qt::black, false, 96)
        .save(test::renderPath(QStringLiteral("symbol-speaker")));
}

TEST(Symbols, FillAndWeightsDrawDifferentIcons)
{
    const QPixmap icon = Symbols::pixmap(QStringLiteral("gearshape"), 16, Qt::black);
    // A size of 16 at a device pixel ratio of 2 gives 32 real pixels a side.
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.devicePixelRatio(), 2.0);
    EXPECT_GT(inked(icon.toImage()), 20);
    EXPECT_GT(inked(render(QStringLiteral("pin.fill"), Qt::black)), inked(render(QStringLiteral("pin"), Qt::black)));
    QImage thin(48, 48, QImage::Format_ARGB32_Premultiplied), bold(48, 48, QImage::Format_ARGB32_Premultiplied);
    thin.fill(Qt::transparent);
    bold.fill(Qt::transparent);
    {
        // The inner block ends both painters before the images are read.
        QPainter a(&thin), b(&bold);
        Symbols::draw(a, QStringLiteral("wifi"), QRectF(0, 0, 48, 48), Qt::black, QFont::ExtraLight);
        Symbols::draw(b, QStringLiteral("wifi"), QRectF(0, 0, 48, 48), Qt::black, QFont::DemiBold);
    }
    // The heavy strokes must cover more than twice the pixels of the light ones, so a weight that
    // was ignored would fail.
    EXPECT_LT(inked(thin) * 2, inked(bold));
}

TEST(Symbols, AnUnknownNameDrawsNothingAndIsLoggedOnce)
{
    test::ExpectedWarnings warnings("vesk.design");
    EXPECT_FALSE(Symbols::resolves(QStringLiteral("speaker.wave.4")));
    EXPECT_EQ(inked(render(QStringLiteral("speaker.wave.4"), Qt::black)), 0);
    EXPECT_EQ(inked(render(QStringLiteral("speaker.wave.4"), Qt::black, true)), 0);
    // The name was asked for three times, through resolves, draw and drawMulticolor, and together
    // they may log a single warning.
    EXPECT_EQ(warnings.count(), 1);
}

TEST(Symbols, WeatherSymbolsHaveTheirOwnColours)
{
    // Black is chosen as the tint because it is none of the colours expected here, so a black
    // pixel would mean the tint had leaked in.
    const QImage image = render(QStringLiteral("cloud.sun.rain.fill"), Qt::black, true, 96);
    image.save(test::renderPath(QStringLiteral("symbol-cloud-sun-rain")));
    int yellow = 0, blue = 0, white = 0, black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 255)
                continue;
            // A colour counts only where it belongs: yellow in the upper half of the 96 rows, blue
            // below row 60. A sun drawn at the bottom would add nothing and the count would fall
            // short.
            if (c.red() > 240 && c.green() > 180 && c.green() < 220 && c.blue() < 90)
                yellow += y < 48 ? 1 : 0;
            else if (c.blue() > 240 && c.red() < 90)
                blue += y > 60 ? 1 : 0;
            else if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
                ++white;
            else if (c.red() < 20 && c.green() < 20 && c.blue() < 20)
                ++black;
        }
    EXPECT_GT(yellow, 30); // the sun above
    EXPECT_GT(blue, 30);   // the rain below
    EXPECT_GT(white, 300); // the cloud
    EXPECT_EQ(black, 0);   // the tint is not used
    EXPECT_TRUE(Symbols::isMulticolor(QStringLiteral("moon.stars.fill")));
    EXPECT_FALSE(Symbols::isMulticolor(QStringLiteral("wifi")));
    // A symbol without colours of its own takes the tint.
    EXPECT_GT(inked(render(QStringLiteral("wifi"), Qt::black, true)), 20);
}

TEST(Symbols, EveryNameWrittenInTheCodeResolves)
{
    for (Module module : modules::allCases)
        EXPECT_TRUE(Symbols::resolves(icon(module))) << icon(module).toStdString();
    const QSet<QString> names = namesInSources();
    // Guards against a scan that finds nothing, for instance after a folder was renamed, since the
    // loop below would then pass without a single check.
    EXPECT_GT(names.size(), 20);
    for (const QString& name : names)
        EXPECT_TRUE(Symbols::resolves(name)) << name.toStdString();
}
