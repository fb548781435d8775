/*
 * Checks that the appearance and finish enums turn into fixed strings and back, which JSON uses as
 * well.
 */
#include "shared/Json.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(AppearanceAndFinish, RawValuesAreExactAndCaseSensitive)
{
    EXPECT_EQ(rawValue(VeskAppearance::system), "system");
    EXPECT_EQ(fromRaw<VeskAppearance>("dark"), VeskAppearance::dark);
    EXPECT_FALSE(fromRaw<VeskAppearance>("Dark"));
    EXPECT_EQ(fromRaw<VeskFinish>("monochrome"), VeskFinish::monochrome);
    EXPECT_FALSE(fromRaw<VeskFinish>("Graphite"));
    EXPECT_EQ(encode(VeskFinish::graphite), R"("graphite")");
    // Well-formed JSON with an unknown name gives no value, and no default takes its place.
    EXPECT_FALSE(decode<VeskAppearance>(R"("sepia")"));
}

TEST(AppearanceAndFinish, FinishTitles)
{
    EXPECT_EQ(title(VeskFinish::graphite), "Graphite & Yellow");
    EXPECT_EQ(title(VeskFinish::monochrome), "Monochrome");
}
