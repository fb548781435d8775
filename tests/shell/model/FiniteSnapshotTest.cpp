/*
 * Checks that a snapshot holding NaN or infinite numbers, which encode refuses with an error, can
 * be encoded once withFiniteNumbers has dropped just those numbers.
 */
#include "app/shell/FiniteSnapshot.h"

#include "shared/VeskError.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

TEST(FiniteSnapshot, NumbersThatCannotBeEncodedAreLeftOutAndTheRestKept)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Readings differ only in their fraction, so any other difference after the cleaning is a
    // loss.
    auto reading = [](std::optional<double> fraction) {
        return InstrumentReading{QStringLiteral("v"), QStringLiteral("d"), fraction, {QStringLiteral("n")}};
    };
    const VeskSnapshot raw(Date::fromReference(5), reading(nan), reading(0.25), reading(-inf), reading(std::nullopt),
        VeskAppearance::dark, VeskFinish::graphite, reading(inf), true,
        WidgetPlaybackPosition{Date::fromReference(5), nan, 200}, QByteArray("art"), reading(nan),
        Date::fromReference(4), reading(nan));
    EXPECT_THROW(encode(raw), VeskError) << "the fault this guards against";

    const VeskSnapshot finite = withFiniteNumbers(raw);
    EXPECT_NO_THROW(encode(finite));
    for (const auto* r :
        {&finite.audio, &finite.network, &finite.storage, &*finite.music, &*finite.calendar, &*finite.weather})
        EXPECT_EQ(r->fraction, std::nullopt);
    EXPECT_EQ(finite.power, reading(0.25));
    // The position held one NaN beside usable values; it is dropped whole, not in part.
    EXPECT_EQ(finite.musicPosition, std::nullopt);
    EXPECT_EQ(finite.musicArtwork, QByteArray("art"));
    EXPECT_EQ(finite.audio.notes, std::vector<QString>{QStringLiteral("n")});

    // With nothing to remove, the snapshot must come back equal.
    const VeskSnapshot whole(Date::fromReference(5), reading(0.1), reading(0.2), reading(0.3), reading(0.4));
    EXPECT_EQ(withFiniteNumbers(whole), whole);
}
