// Sums and name matching of the launcher's search.
#include "app/tools/launcher/LauncherMatch.h"
#include "app/tools/launcher/LauncherMath.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace vesk {
namespace {

// Checks, through tables of input and expected output, the pure functions behind the launcher's
// search. LauncherMath::answer turns a typed sum into a number or nothing, and
// LauncherMath::format writes that number with a dot in each locale tried. LauncherMatch::score
// rates a name against a query, and latinKeys gives the Latin spelling of a query typed on a Greek
// layout. No state is shared, apart from the process locale, which one test changes and puts back.
TEST(LauncherMath, AnswersSumsWithTheirPrecedence)
{
    struct Case {
        const char16_t* text;
        std::optional<double> value;
    };
    // Powers group from the right, so 2^3^2 is 2^9 = 512, and bind tighter than the sign, so -2^2
    // is -4. A percent sign divides just the number before it by 100: 10+5% is 10 + 0.05. A number
    // alone, signed or bracketed, is no sum and gets no answer, but 50% does.
    const Case cases[] = {
        {u"2+3*4", 14},
        {u"(2+3)*4", 20},
        {u"2^3^2", 512},
        {u"-2^2", -4},
        {u"2^-1", 0.5},
        {u"--2+0", 2},
        {u"50%", 0.5},
        {u"50%%", 0.005},
        {u"10+5%", 10.05},
        {u"10-2-3", 5},
        {u"8/2/2", 2},
        {u"1,5*2", 3},
        {u"3×4", 12},
        {u"8÷2", 4},
        {u"5−2", 3},
        {u"2 + 2 =", 4},
        {u".5+1.", 1.5},
        {u"7/0", std::nullopt},
        {u"0/0", std::nullopt},
        {u"5", std::nullopt},
        {u"-5", std::nullopt},
        {u"(5)", std::nullopt},
        {u"+2+3", std::nullopt},
        {u"5+", std::nullopt},
        {u"2(3)", std::nullopt},
        {u"1.2.3+1", std::nullopt},
        {u".+1", std::nullopt},
        {u"1e3+1", std::nullopt},
        {u"1e309*2", std::nullopt},
        {u"abc", std::nullopt},
        {u"(1+2", std::nullopt},
        {u"", std::nullopt},
        {u" = ", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const auto value = LauncherMath::answer(text);
        // Ends the test on a mismatch, so both optionals are known to hold a value when they are
        // read below.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value);
        }
    }
}

TEST(LauncherMath, BoundsLengthAndNesting)
{
    // 1+1+…: 199 characters, then 201 with the same shape.
    const QString at200 = QStringLiteral("1") + QStringLiteral("+1").repeated(99) + QStringLiteral("+");
    EXPECT_FALSE(LauncherMath::answer(at200).has_value()); // ends in an operator
    // Two characters and 99 pairs make exactly 200, worth 10 + 99 = 109; one more digit crosses
    // the bound.
    const QString sum200 = QStringLiteral("10") + QStringLiteral("+1").repeated(99);
    ASSERT_EQ(sum200.size(), 200);
    EXPECT_EQ(LauncherMath::answer(sum200), 109.0);
    EXPECT_FALSE(LauncherMath::answer(sum200 + QStringLiteral("1")).has_value());
    // Spaces and "=" are dropped before the length counts.
    EXPECT_EQ(LauncherMath::answer(sum200 + QStringLiteral("  =")), 109.0);

    const auto nested = [](int pairs) {
        return QStringLiteral("(").repeated(pairs) + QStringLiteral("1+1") + QStringLiteral(")").repeated(pairs);
    };
    // 29 pairs of brackets pass and 30 fail, while 58 signs pass and 59 fail, so a bracket uses up
    // the depth about twice as fast as a sign. The 58 signs cancel out in pairs, which leaves 1+1.
    EXPECT_EQ(LauncherMath::answer(nested(29)), 2.0);
    EXPECT_FALSE(LauncherMath::answer(nested(30)).has_value());
    EXPECT_FALSE(LauncherMath::answer(QStringLiteral("-").repeated(59) + QStringLiteral("1+1")).has_value());
    EXPECT_EQ(LauncherMath::answer(QStringLiteral("-").repeated(58) + QStringLiteral("1+1")), 2.0);

    // Pasted garbage and deep brackets give no answer, never a deep recursion.
    EXPECT_FALSE(LauncherMath::answer(QStringLiteral("1+").repeated(100000)).has_value());
    EXPECT_FALSE(
        LauncherMath::answer(QStringLiteral("(").repeated(10000) + QStringLiteral(")").repeated(10000)).has_value());
    // Only 103 characters long, so the length bound does not stop this one.
    EXPECT_FALSE(LauncherMath::answer(QStringLiteral("(").repeated(100) + QStringLiteral("1+1")).has_value());
}

TEST(LauncherMath, FormatsWithEightFractionDigitsInEveryLocale)
{
    struct Case {
        double value;
        const char* text;
    };
    // Rounds to eight fraction digits and drops trailing zeros, without ever using an exponent. A
    // negative value that rounds to nothing loses its sign as well.
    const Case cases[] = {
        {1.0 / 3, "0.33333333"},
        {0.1 + 0.2, "0.3"},
        {1048576, "1048576"},
        {1234567.5, "1234567.5"},
        {-2.5, "-2.5"},
        {2.0 / 3, "0.66666667"},
        // The exact binary values lie just above and just below the half.
        {0.000000005, "0.00000001"},
        {0.000000015, "0.00000001"},
        {-0.000000001, "0"},
        {1e21, "1000000000000000000000"},
    };
    const QLocale before;
    // A null locale only asks for the current one. The answer is copied because a later setlocale
    // call may overwrite the returned text.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE", "fr_FR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        // Where the system lacks this locale the call changes nothing, and the case then covers
        // Qt's default locale alone.
        std::setlocale(LC_ALL, locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.text);
            EXPECT_EQ(LauncherMath::format(c.value), QString::fromLatin1(c.text));
        }
    }
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, cBefore.c_str());
    EXPECT_EQ(LauncherMath::format(*LauncherMath::answer(QStringLiteral("1,5+1"))), QStringLiteral("2.5"));
}

TEST(LauncherMatch, ScoresByTheFirstRuleThatHolds)
{
    struct Case {
        const char16_t* query;
        const char16_t* text;
        std::optional<int> score;
    };
    // The whole name scores 100, its beginning 80, the beginning of a later word 60, the initials
    // 50 and any other place 30. Case, accents and outer blanks do not count. "studio code" spans
    // two words, so it falls to 30, and hyphens part words too, which lets "gimp" match by
    // initials.
    const Case cases[] = {
        {u"", u"Safari", std::nullopt},
        {u"  \t", u"Safari", std::nullopt},
        {u"Safari", u"Safari", 100},
        {u" safari\t", u"SAFARI ", 100},
        {u"saf", u"Safari", 80},
        {u"code", u"Visual Studio Code", 60},
        {u"studio code", u"Visual Studio Code", 30},
        {u"vsc", u"Visual Studio Code", 50},
        {u"dio", u"Visual Studio Code", 30},
        {u"café", u"Cafe", 100},
        {u"xyz", u"Safari", std::nullopt},
        {u"2", u"App 2", 60},
        {u"gimp", u"GNU Image-Manipulation-Program", 50},
        {u"ß", u"Strasse", 30},
    };
    for (const auto& c : cases) {
        const QString query = QString::fromUtf16(c.query);
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE((query + QStringLiteral(" in ") + text).toStdString());
        EXPECT_EQ(LauncherMatch::score(query, text), c.score);
    }
}

TEST(LauncherMatch, RetypesGreekKeysInLatinLetters)
{
    struct Case {
        const char16_t* query;
        std::optional<QString> latin;
    };
    // Letters go by their key and not by their sound: ψ shares a key with C, so ψοδε gives "code".
    // Accents and capitals are dropped and digits stay. A query without Greek letters gives
    // nothing.
    const Case cases[] = {
        {u"abc", std::nullopt},
        {u"σαφαρι", QStringLiteral("safari")},
        {u"ΣΑΦΑΡΙ", QStringLiteral("safari")},
        {u"Άσ1", QStringLiteral("as1")},
        {u"σ1", QStringLiteral("s1")},
        {u"ψοδε", QStringLiteral("code")},
        {u";", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString query = QString::fromUtf16(c.query);
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(LauncherMatch::latinKeys(query), c.latin);
    }
}

} // namespace
} // namespace vesk
