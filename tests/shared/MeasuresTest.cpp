/*
 * Pins down how raw figures become display text, dial values and panel frames in Measures, and
 * that VeskError carries its message. Most tests feed a table of cases to one static function, and
 * a failing row prints its input. The text tests share one piece of state, the process-wide
 * default QLocale: two of them switch it to German and must set US English again, because the
 * expected strings here are written for that locale.
 */
#include "shared/Measures.h"
#include "shared/VeskError.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST(Measures, ClampAndPercent)
{
    struct Case {
        double input;
        double clamped;
        int percent;
    };
    // Percentages round halves up, so 0.125 gives 12.5 and then 13. Infinity gives 0 rather than
    // 1: values that are not finite are refused before the range is applied.
    const std::vector<Case> cases{{0.125, 0.125, 13}, {0.004, 0.004, 0}, {0.005, 0.005, 1}, {1.7, 1, 100}, {-0.3, 0, 0},
        {-2, 0, 0}, {1.5, 1, 100}, {notANumber, 0, 0}, {infinity, 0, 0}, {-infinity, 0, 0}, {0.995, 0.995, 100},
        {0.5, 0.5, 50}};
    for (const auto& c : cases) {
        EXPECT_EQ(Measures::clamp(c.input), c.clamped) << c.input;
        EXPECT_EQ(Measures::percent(c.input), c.percent) << c.input;
    }
}

TEST(Measures, ByteCountsFollowTheLocale)
{
    EXPECT_EQ(Measures::bytes(0), QLocale().formattedDataSize(0, 0, QLocale::DataSizeSIFormat));
    // Decimals grow with the unit: none for kB, so 1.5 shows as 2, one for MB and two for GB.
    EXPECT_EQ(Measures::bytes(1500), "2 kB");
    EXPECT_EQ(Measures::bytes(1234567), "1.2 MB");
    EXPECT_EQ(Measures::bytes(994662584320), "994.66 GB");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Measures::bytes(1234567), "1,2 MB");
    // This line is reached even when the check above fails, since EXPECT carries on where ASSERT
    // would return and leave German set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(Measures, MemoryCountsInBinaryUnits)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Trailing zeros are dropped, so 1 GB plus 1 MB reads 1 GB. The largest unsigned value shows
    // as 8 EB, the size of 2^63 bytes, not 16 EB.
    const std::vector<Case> cases{{0, "Zero KB"}, {1023, "1,023 bytes"}, {1024, "1 KB"}, {1536, "2 KB"},
        {1536u << 10, "1.5 MB"}, {1536u << 20, "1.5 GB"}, {3ull << 30, "3 GB"}, {(1ull << 30) + (1ull << 20), "1 GB"},
        {1288490189, "1.2 GB"}, {~0ull, "8 EB"}};
    for (const auto& c : cases)
        EXPECT_EQ(Measures::memory(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Measures::memory(1536u << 20), "1,5 GB");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(Measures, SpeedIsAByteCountPerSecond)
{
    // 2^63 is the first double beyond a signed 64-bit count; the double just below it is still
    // accepted further down.
    for (std::optional<double> refused :
        std::vector<std::optional<double>>{std::nullopt, -1, notANumber, infinity, std::ldexp(1.0, 63)})
        EXPECT_EQ(Measures::speed(refused), QStringLiteral("\u2014"));
    EXPECT_EQ(Measures::speed(0), Measures::bytes(0) + "/s");
    EXPECT_EQ(Measures::speed(1500.9), Measures::bytes(1500) + "/s");
    EXPECT_EQ(Measures::speed(2'400'000), "2.4 MB/s");
    EXPECT_EQ(Measures::speed(std::nextafter(std::ldexp(1.0, 63), 0)).right(2), "/s");
}

TEST(Measures, DialValueRunsTheSweep)
{
    struct Case {
        double x, y;
        std::optional<double> value;
    };
    // Here y grows downwards. The sweep covers 270 degrees clockwise from lower left to lower
    // right, so straight left is 45/270 = 1/6. Points in the gap at the bottom snap to the nearer
    // end, its exact middle to 1, and points too close to the centre give nothing.
    const std::vector<Case> cases{{0, -10, 0.5}, {-10, 0, 1.0 / 6}, {10, 0, 5.0 / 6}, {-10, 10, 0}, {10, 10, 1},
        {0, 10, 1}, {-1, 10, 0}, {0.5, 0.5, std::nullopt}, {1, 0, std::nullopt}, {notANumber, 5, std::nullopt}};
    for (const auto& c : cases) {
        const auto value = Measures::dialValue(c.x, c.y);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.x << "," << c.y;
        if (value) {
            EXPECT_NEAR(*value, *c.value, 1e-12) << c.x << "," << c.y;
        }
    }
}

TEST(Measures, UniqueInterface)
{
    EXPECT_EQ(Measures::uniqueInterface({"en0", "en0"}), QStringLiteral("en0"));
    EXPECT_FALSE(Measures::uniqueInterface({"en0", "en1"}));
    EXPECT_FALSE(Measures::uniqueInterface({}));
}

TEST(Measures, PanelFrameHangsFromTheTop)
{
    const Rect bounds = Rect::make(0, 0, 1000, 800);
    // Centring on 100 would put the left edge at 100 - 200 = -100, so it is held at the 6 point
    // side margin; y is 800 - 5 - 300 = 495.
    EXPECT_EQ(Measures::panelFrame({400, 300}, 100, bounds), Rect::make(6, 495, 400, 300));
    EXPECT_EQ(Measures::panelFrame({400, 300}, 990, bounds), Rect::make(594, 495, 400, 300));
    // An oversized panel shrinks to the bounds less both margins: 1000 - 12 by 800 - 10.
    EXPECT_EQ(Measures::panelFrame({2000, 2000}, 100, bounds), Rect::make(6, 5, 988, 790));
    EXPECT_EQ(Measures::panelFrame({400, 300}, 500, bounds, 30), Rect::make(300, 470, 400, 300));
    // A second screen to the left and above the first: y up, the top is the larger y.
    EXPECT_EQ(
        Measures::panelFrame({200, 100}, -700, Rect::make(-1440, 900, 1440, 900)), Rect::make(-800, 1695, 200, 100));
}

TEST(VeskError, CarriesItsMessage)
{
    const VeskError error(QStringLiteral("Widget storage unavailable."));
    EXPECT_EQ(error.message(), "Widget storage unavailable.");
    EXPECT_STREQ(error.what(), "Widget storage unavailable.");
}
