/*
 * Checks how counted text is split into pieces and how a roll carries one text over to the next.
 * Time comes from a manual clock that the tests advance by fractions of the roll's own duration,
 * so a roll can be inspected at a chosen moment. At rest, a roll is painted on the same small
 * canvas as a plain NumericText of the same string, and the two images must be equal.
 */
#include "platform/clock/ManualClock.h"
#include "shared/design/NumericText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vesk;

namespace {

const TextStyle label{12, QFont::DemiBold};

// What a line draws, in black on a clear 60 × 24 canvas with its baseline at 16.
template <typename Drawing>
QImage drawn(const Drawing& text)
{
    QImage image(60, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    text.draw(painter, {2, 16}, Qt::black);
    return image;
}

// The pieces a roll draws now, by text.
const NumericRoll::Drawn* find(const std::vector<NumericRoll::Drawn>& drawn, const QString& text)
{
    // The result points into the caller's vector and is good only while that vector lives. With
    // repeated texts, such as the two fours of "44%", the first match wins.
    const auto it = std::find_if(drawn.begin(), drawn.end(), [&](auto& d) { return d.piece.text == text; });
    return it == drawn.end() ? nullptr : &*it;
}

} // namespace

TEST(NumericText, DigitsTakeOneAdvanceWhileOtherTextKeepsItsOwnSpacing)
{
    // The rounded family's own figures are proportional: a one is narrower than an eight.
    const TextStyle rounded{12, QFont::DemiBold, Fonts::Design::rounded};
    const QFontMetricsF metrics(wholePixelFont(rounded).font);
    // A precondition for the rest: if both figures were equally wide in this font, the equal
    // widths below would prove nothing.
    ASSERT_LT(metrics.horizontalAdvance(QLatin1Char('1')), metrics.horizontalAdvance(QLatin1Char('8')));
    for (const TextStyle& style : {rounded, label}) {
        SCOPED_TRACE(int(style.design));
        const NumericText ones(QStringLiteral("11%"), style), eights(QStringLiteral("88%"), style);
        EXPECT_NEAR(ones.width(), eights.width(), 1e-9);
        // Three digits and a sign make four pieces at 0, 1, 2 and 3 digit advances, so the percent
        // sign starts right where a fourth digit would.
        const NumericText counted(QStringLiteral("100%"), style);
        ASSERT_EQ(counted.pieces().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(counted.pieces()[i].x, double(i) * counted.digitAdvance(), 1e-9) << i;
        // A run of letters is one piece, as wide as the font sets it.
        const NumericText word(QStringLiteral("Volume"), style);
        ASSERT_EQ(word.pieces().size(), 1u);
        EXPECT_NEAR(word.width(), FittedText(QStringLiteral("Volume"), style).width(), 1e-9);
    }
}

TEST(NumericRoll, ChangedPiecesRollUpOnTheClockAndTheFramesStopAtTheEnd)
{
    platform::clock::ManualClock clock;
    int changes = 0;
    // The third argument answers whether motion is reduced, here no, and the last one counts the
    // roll's change notices.
    NumericRoll roll(
        label, &clock, [] { return false; }, [&] { ++changes; });
    roll.setText(QStringLiteral("42%"));
    EXPECT_FALSE(roll.rolling()) << "the first text shows at once";
    EXPECT_EQ(clock.frameCount(), 0u);

    roll.setText(QStringLiteral("43%"));
    ASSERT_TRUE(roll.rolling());
    EXPECT_EQ(clock.frameCount(), 1u);
    const double duration = NumericRoll::timing().duration();
    EXPECT_GT(duration, 0.25);
    EXPECT_LT(duration, 0.45);
    // A third of the way in, the old and the new digit are both still partly visible, which the
    // checks on position and opacity rely on.
    clock.advance(duration / 3);
    ASSERT_TRUE(roll.rolling());
    const auto mid = roll.drawn();
    EXPECT_EQ(mid.size(), 4u) << "4 and % stay; 2 leaves and 3 comes";
    for (const QString& still : {QStringLiteral("4"), QStringLiteral("%")}) {
        ASSERT_TRUE(find(mid, still));
        EXPECT_EQ(find(mid, still)->y, 0);
        EXPECT_EQ(find(mid, still)->opacity, 1);
    }
    const auto* leaving = find(mid, QStringLiteral("2"));
    const auto* coming = find(mid, QStringLiteral("3"));
    ASSERT_TRUE(leaving && coming);
    EXPECT_LT(leaving->y, 0) << "the old digit leaves upwards";
    EXPECT_GT(coming->y, 0) << "the new one comes in from below";
    // Both digits stand in the same column, so the motion is purely vertical.
    EXPECT_EQ(leaving->piece.x, coming->piece.x);
    EXPECT_GT(leaving->opacity, 0);
    EXPECT_GT(coming->opacity, 0);
    EXPECT_LT(coming->opacity, 1);
    const NumericText settled(QStringLiteral("43%"), label);
    EXPECT_NE(drawn(roll), drawn(settled));

    // A new text while rolling rolls on from the one it was going to.
    roll.setText(QStringLiteral("44%"));
    clock.advance(duration / 2);
    ASSERT_TRUE(roll.rolling());
    // The second roll goes from "43%" to "44%": the 3 is now the leaving digit, and the 2 of the
    // first roll has been dropped.
    EXPECT_TRUE(find(roll.drawn(), QStringLiteral("3")));
    EXPECT_FALSE(find(roll.drawn(), QStringLiteral("2")));

    const int before = changes;
    // With the half already spent, the clock is now one and a half durations past the last
    // setText, beyond the end of the roll.
    clock.advance(duration);
    EXPECT_FALSE(roll.rolling());
    EXPECT_GT(changes, before);
    EXPECT_EQ(clock.frameCount(), 0u) << "nothing ticks between rolls";
    const NumericText last(QStringLiteral("44%"), label);
    // Equal counts show that the piece that left is no longer kept once the roll is over.
    ASSERT_EQ(roll.drawn().size(), last.pieces().size());
    for (const auto& d : roll.drawn()) {
        EXPECT_EQ(d.y, 0);
        EXPECT_EQ(d.opacity, 1);
    }
    EXPECT_EQ(drawn(roll), drawn(last));
    EXPECT_EQ(roll.width(), last.width());
}

TEST(NumericRoll, ANewTextShowsAtOnceWithoutMotion)
{
    platform::clock::ManualClock clock;
    struct Case {
        const char* what;
        platform::clock::Clock* clock;
        bool reduceMotion, animated;
    } cases[] = {
        {"reduce motion", &clock, true, true},
        {"no clock", nullptr, false, true},
        {"not animated", &clock, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NumericRoll roll(label, c.clock, [&] { return c.reduceMotion; }, {});
        // The first text shows at once in any case, so it takes a second one to show that motion
        // is really held back.
        roll.setText(QStringLiteral("Volume"));
        roll.setText(QStringLiteral("9%"), c.animated);
        EXPECT_FALSE(roll.rolling());
        EXPECT_EQ(clock.frameCount(), 0u);
        EXPECT_EQ(roll.text().text(), "9%");
        EXPECT_EQ(drawn(roll), drawn(NumericText(QStringLiteral("9%"), label)));
        EXPECT_EQ(roll.width(), NumericText(QStringLiteral("9%"), label).width());
    }
}
