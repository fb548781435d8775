/*
 * Checks the key code without a display. The first test runs a table of five keys through both
 * directions of the keysym and code mapping, and through the packing of a press or release into
 * one number. The second follows one chord through shared grabs, releases and a refusal on a
 * simulated holder, where each step depends on the state the steps before it left.
 */
#include "platform/keys/MediaKeyEvents.h"
#include "platform/keys/SimulatedKeyGrabs.h"

#include <gtest/gtest.h>

using namespace platform::keys;

TEST(MediaKeyEvents, TheFiveKeysAsSystemDefinedEvents)
{
    const struct {
        quint32 keysym;
        int code;
    } table[] = {
        {keysym::audioRaiseVolume, 0},
        {keysym::audioLowerVolume, 1},
        {keysym::monBrightnessUp, 2},
        {keysym::monBrightnessDown, 3},
        {keysym::audioMute, 7},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(mediaKeyCode(row.keysym), row.code);
        EXPECT_EQ(mediaKeysym(row.code), row.keysym);
        // The shift binds tighter than the or, so mute (7) packs to 0x70A00 when pressed; the
        // release below gives 0x70B00.
        EXPECT_EQ(systemDefined(KeyEvent{row.keysym, shift | alt, true}),
            (SystemDefinedEvent{qint64(row.code) << 16 | 0x0A00, shift | alt}));
        EXPECT_EQ(
            systemDefined(KeyEvent{row.keysym, 0, false}), (SystemDefinedEvent{qint64(row.code) << 16 | 0x0B00, 0}));
    }
    EXPECT_EQ(mediaKeyCode(0x1008FF14), std::nullopt) << "play";
    EXPECT_EQ(mediaKeyCode(0x20), std::nullopt);
    EXPECT_EQ(mediaKeysym(4), std::nullopt);
    EXPECT_EQ(systemDefined(KeyEvent{0x20, 0, true}), std::nullopt);
}

TEST(KeyGrabs, AChordSharedByTwoUsersGoesBackWithTheLastRelease)
{
    SimulatedKeyGrabs keys;
    const Chord space{0x20, alt};
    EXPECT_EQ(keys.grab(space), KeyGrabs::Grab::held);
    EXPECT_EQ(keys.grab(space), KeyGrabs::Grab::held);
    // The second grab only adds a user, so the first release below must leave the chord held.
    EXPECT_EQ(keys.takes(), 1);
    keys.release(space);
    EXPECT_TRUE(keys.press(0x20, alt));
    EXPECT_TRUE(keys.release(0x20, alt));
    keys.release(space);
    EXPECT_FALSE(keys.holds(space));
    EXPECT_FALSE(keys.press(0x20, alt));
    keys.release(space); // one release too many changes nothing
    EXPECT_EQ(keys.grab(space), KeyGrabs::Grab::held);

    // Only the exact modifiers match; a refused chord is not held.
    EXPECT_FALSE(keys.press(0x20, alt | shift));
    keys.setHeldElsewhere(Chord{0x20, 0}, true);
    EXPECT_EQ(keys.grab(Chord{0x20, 0}), KeyGrabs::Grab::refused);
    EXPECT_FALSE(keys.holds(Chord{0x20, 0}));
}
