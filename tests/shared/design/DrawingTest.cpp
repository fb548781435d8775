#include "shared/design/FittedText.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shadows.h"
#include "shared/design/Shapes.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

int alphaAt(const QImage& image, double x, double y)
{
    return qAlpha(image.pixel(int(x), int(y)));
}

} // namespace

TEST(Shapes, ContinuousCornersStayInsideTheirFrameAndEaseIntoTheEdges)
{
    const QRectF rect(10, 10, 100, 60);
    const QPainterPath path = Shapes::continuousRoundedRect(rect, 16);
    EXPECT_TRUE(rect.adjusted(-0.001, -0.001, 0.001, 0.001).contains(path.boundingRect()));
    // The corner point itself is cut away, the centre and the edge midpoints are inside.
    EXPECT_FALSE(path.contains(QPointF(10.5, 10.5)));
    EXPECT_TRUE(path.contains(rect.center()));
    EXPECT_TRUE(path.contains(QPointF(60, 10.2)));
    // Unlike a circular corner, the curve already leaves the edge 1.2 radii from the corner, and at
    // the diagonal it cuts about as deep as a circle of the same radius.
    QPainterPath circular;
    circular.addRoundedRect(rect, 16, 16);
    EXPECT_TRUE(circular.contains(QPointF(10 + 16 * 1.2, 10.05)));
    EXPECT_FALSE(path.contains(QPointF(10 + 16 * 1.2, 10.05)));
    const double circleDepth = 16 * (1 - 1 / std::sqrt(2.0));
    EXPECT_TRUE(path.contains(QPointF(10 + circleDepth + 1.2, 10 + circleDepth + 1.2)));
    EXPECT_FALSE(path.contains(QPointF(10 + circleDepth - 1.2, 10 + circleDepth - 1.2)));

    // A radius too large for the rectangle is shortened to fit: the shape stays closed and round.
    const QPainterPath tight = Shapes::continuousRoundedRect(QRectF(0, 0, 20, 10), 30);
    EXPECT_TRUE(tight.contains(QPointF(10, 5)));
    EXPECT_FALSE(tight.contains(QPointF(0.5, 0.5)));
}

TEST(Shapes, InsideStrokesLieWithinTheShapesFrame)
{
    QImage image = canvas(40, 40);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        Shapes::strokeInsideRoundedRect(p, QRectF(5, 5, 30, 30), 8, Shapes::borderPen(Qt::black, 2));
        Shapes::strokeInsideEllipse(p, QRectF(5, 5, 30, 30), Shapes::borderPen(Qt::black, 2));
    }
    image.save(test::renderPath(QStringLiteral("inside-strokes")));
    EXPECT_EQ(alphaAt(image, 4, 20), 0);   // outside the frame on the left
    EXPECT_EQ(alphaAt(image, 35, 20), 0);  // outside on the right
    EXPECT_GT(alphaAt(image, 5, 20), 200); // the line's outer pixel column
    EXPECT_GT(alphaAt(image, 34, 20), 200);
    EXPECT_EQ(alphaAt(image, 20, 20), 0); // hollow
}

TEST(Shadows, BlurAroundTheShapeAndReuseOneImageWhereverItStands)
{
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, 40, 40));
    QPointF topLeft;
    const QImage first = Shadows::image(disc, QColor(0, 0, 0, 153), 4, 1, &topLeft);
    const QImage moved = Shadows::image(disc.translated(300, 7), QColor(0, 0, 0, 153), 4, 1, nullptr);
    EXPECT_EQ(first.cacheKey(), moved.cacheKey());
    EXPECT_LT(topLeft.x(), -5); // room for the blur

    QImage image = canvas(80, 80);
    {
        QPainter p(&image);
        Shadows::draw(p, disc.translated(20, 20), QColor(0, 0, 0, 153), 4, QPointF(0, 3));
    }
    image.save(test::renderPath(QStringLiteral("shadow-disc")));
    EXPECT_NEAR(alphaAt(image, 40, 43), 153, 3);      // under the middle: the full colour
    EXPECT_NEAR(alphaAt(image, 40, 23), 153 / 2, 25); // at the moved edge: about half
    EXPECT_EQ(alphaAt(image, 40, 8), 0);              // well beyond the blur
    EXPECT_GT(alphaAt(image, 40, 64), 0);             // the blur spreads past the edge
    EXPECT_LT(alphaAt(image, 40, 64), 153 / 2);
}

TEST(Fonts, LoadsThreeFamiliesAndTheStandardOneHasEvenDigits)
{
    ASSERT_TRUE(Fonts::load());
    EXPECT_FALSE(Fonts::family(Fonts::Design::standard).isEmpty());
    EXPECT_FALSE(Fonts::family(Fonts::Design::monospaced).isEmpty());
    EXPECT_FALSE(Fonts::family(Fonts::Design::rounded).isEmpty());
    EXPECT_NE(Fonts::family(Fonts::Design::standard), Fonts::family(Fonts::Design::rounded));
    for (QFont::Weight weight : {QFont::Light, QFont::Normal, QFont::Medium, QFont::DemiBold}) {
        const QFontMetricsF metrics(Fonts::font(40, weight));
        EXPECT_EQ(QFontInfo(Fonts::font(40, weight)).family(), Fonts::family(Fonts::Design::standard));
        const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit << " weight " << weight;
    }
    const QFontMetricsF mono(Fonts::font(20, QFont::Medium, Fonts::Design::monospaced));
    EXPECT_DOUBLE_EQ(mono.horizontalAdvance(QLatin1Char('i')), mono.horizontalAdvance(QLatin1Char('W')));
}

TEST(Fonts, StandardWidgetsTakeTheStandardFamilyAtTheDesktopsSize)
{
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    // A desktop theme's own menu font, as GTK and KDE themes set one.
    QFont themed = before;
    themed.setFamilies({QStringLiteral("DejaVu Serif")});
    QApplication::setFont(themed, "QMenu");
    Fonts::useForStandardWidgets();
    const QString standard = Fonts::family(Fonts::Design::standard);
    ASSERT_FALSE(standard.isEmpty());
    QMenu menu;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"));
    QLabel label;
    for (QWidget* widget : std::initializer_list<QWidget*>{&menu, &box, &label}) {
        EXPECT_EQ(QFontInfo(widget->font()).family(), standard) << widget->metaObject()->className();
        EXPECT_EQ(widget->font().pointSizeF(), before.pointSizeF()) << widget->metaObject()->className();
    }
}

TEST(FittedText, WidthsKeptBetweenRepaintsAreEachLinesOwnInEachFont)
{
    // Widths are remembered between draws: asked in turn for lines, sizes and faces, each answer
    // must be the one measuring gives, also after the font database changed.
    const QString lines[] = {QStringLiteral("Sun, Jan 14"), QStringLiteral("PST"), QStringLiteral("10:41 AM")};
    const TextStyle styles[] = {TextStyle{12, QFont::Medium, Fonts::Design::standard},
        TextStyle{12, QFont::Medium, Fonts::Design::monospaced},
        TextStyle{30, QFont::DemiBold, Fonts::Design::rounded}};
    for (int round = 0; round < 3; ++round) {
        if (round == 2)
            emit qGuiApp->fontDatabaseChanged();
        for (const QString& line : lines) {
            for (const TextStyle& style : styles) {
                const WholePixelFont set = wholePixelFont(style);
                EXPECT_DOUBLE_EQ(
                    FittedText(line, style).width(), QFontMetricsF(set.font).horizontalAdvance(line) * set.ratio)
                    << line.toStdString() << " " << style.size << " round " << round;
            }
        }
    }
}

TEST(FittedText, ShrinksToFitDownToItsMinimumThenCuts)
{
    const FittedText text(
        QStringLiteral("Graphite & Yellow"), TextStyle{20, QFont::DemiBold, Fonts::Design::standard, 0, 0.4});
    const double natural = text.width();
    EXPECT_DOUBLE_EQ(text.scaleFor(natural + 1), 1);
    const double half = text.scaleFor(natural / 2);
    EXPECT_LE(text.width(half), natural / 2 + 0.01);
    EXPECT_GT(half, 0.4);
    EXPECT_DOUBLE_EQ(text.scaleFor(natural / 10), 0.4);
    // Sizes stay exact between whole pixels.
    EXPECT_NEAR(FittedText(QStringLiteral("0"), TextStyle{20.5}).width()
            / FittedText(QStringLiteral("0"), TextStyle{41}).width(),
        0.5, 0.02);

    // Letter spacing adds to every character.
    const FittedText tight(QStringLiteral("100%"), TextStyle{20, QFont::Normal, Fonts::Design::standard, -0.65});
    const FittedText plain(QStringLiteral("100%"), TextStyle{20});
    EXPECT_NEAR(plain.width() - tight.width(), 4 * 0.65, 0.3);

    QImage image = canvas(120, 30);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF drawn = text.draw(p, QRectF(10, 0, 100, 30), Qt::black);
        EXPECT_LE(drawn.width(), 100.01);
        EXPECT_NEAR(drawn.center().x(), 60, 0.5);
        EXPECT_NEAR(drawn.center().y(), 15, 0.5);
    }
    image.save(test::renderPath(QStringLiteral("fitted-text")));
    int inked = 0;
    for (int x = 0; x < 120; ++x)
        inked += alphaAt(image, x, 15) > 0 && (x < 10 || x >= 110) ? 1 : 0;
    EXPECT_EQ(inked, 0); // nothing outside the box
}
