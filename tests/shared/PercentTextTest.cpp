/*
 * Checks that a fraction becomes a whole percentage in the digits, spacing and sign position of
 * the given locale.
 */
#include "shared/PercentText.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(PercentText, WholePercentagesInEachLocalesOwnPattern)
{
    struct Case {
        const char* locale;
        double fraction;
        QString text;
    };
    // Fractions above 1 are not capped. The sum just below 1.15 must be rounded, since cutting it
    // off would give 114.
    const std::vector<Case> cases{
        {"en_US", 0.8, QStringLiteral("80%")},
        {"en_US", 1.2, QStringLiteral("120%")},
        {"en_US", 0.8 + 7 * 0.05, QStringLiteral("115%")}, // a sum just below 1.15
        {"en_US", 0.994, QStringLiteral("99%")},
        {"de_DE", 0.8, QStringLiteral("80\u00A0%")},
        {"fr_FR", 1.2, QStringLiteral("120\u00A0%")},
        {"tr_TR", 0.8, QStringLiteral("%80")},
        {"bn_BD", 0.8, QStringLiteral("\u09EE\u09E6%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentText(c.fraction, QLocale(QString::fromLatin1(c.locale))), c.text)
            << c.locale << " " << c.fraction;
}
