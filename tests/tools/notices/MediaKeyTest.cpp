/*
 * Checks the arithmetic behind the media keys with two tables of cases, one for stepping a level
 * and one for decoding a key event's data word. The functions under test keep no state, so each
 * row stands alone and a new case is simply a new row.
 */
#include "app/tools/notices/MediaKey.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

TEST(MediaKey, StepsLandOnTheGridAndStayWithinZeroToOne)
{
    // An ordinary step goes to the next sixteenth, a fine one to the next sixty-fourth. From 0.52,
    // which is 8.32 sixteenths, up gives 9/16 or 0.5625 and down gives 8/16. Levels outside the
    // range end at its nearest limit, and a NaN gives 0.
    const struct {
        double level;
        bool up;
        bool fine;
        double expected;
    } cases[] = {
        {0.5, true, false, 0.5625},
        {0.5, false, false, 0.4375},
        {0.52, true, false, 0.5625},
        {0.52, false, false, 0.5},
        {0.4999, true, false, 0.5625}, // within 0.01 of 8/16 counts as on it
        {0.4999, false, false, 0.4375},
        {1.0, true, false, 1.0},
        {0.0, false, false, 0.0},
        {0.5, true, true, 0.515625},
        {0.5, false, true, 0.484375},
        {1.7, true, false, 1.0},
        {-0.3, false, false, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), true, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << (c.up ? " up" : " down") << (c.fine ? " fine" : ""));
        EXPECT_DOUBLE_EQ(MediaKeys::step(c.level, c.up, c.fine), c.expected);
    }
}

TEST(MediaKey, DecodesTheFiveKeysAndNothingElse)
{
    using D = MediaKeys::Decoded;
    // The key code starts at bit 16 and the state fills bits 8 to 15: 0x070B00 is code 7, mute, in
    // state 0x0B, so released.
    const struct {
        qint64 data1;
        std::optional<D> expected;
    } cases[] = {
        {0x000A00, D{MediaKey::volumeUp, true}}, {0x010A00, D{MediaKey::volumeDown, true}},
        {0x020A00, D{MediaKey::brightnessUp, true}}, {0x030A00, D{MediaKey::brightnessDown, true}},
        {0x070A00, D{MediaKey::mute, true}}, {0x070B00, D{MediaKey::mute, false}},
        {0x000000, D{MediaKey::volumeUp, false}},  // any state but 0x0A is up
        {0x010A01, D{MediaKey::volumeDown, true}}, // the low byte plays no part
        {0x040A00, std::nullopt},                  // play/pause
        {0x100A00, std::nullopt},                  // next
        {0x080A00, std::nullopt},                  // bit 19
        {qint64(0x80000000) | 0x000A00, std::nullopt},
        {(qint64(1) << 40) | 0x010A00, D{MediaKey::volumeDown, true}}, // above 32 bits does not count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.data1);
        EXPECT_EQ(MediaKeys::decode(c.data1), c.expected);
    }
    // The code can be read by itself, whatever the state says.
    EXPECT_EQ(MediaKeys::code(0x070B00), 7);
}
