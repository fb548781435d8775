// Grabs on Xvfb through Qt's own X connection, pressed with xdotool: the checks run in a child
// process that uses Qt's xcb platform on that server.
#include "platform/keys/MediaKeyEvents.h"
#include "platform/keys/linux/X11KeyGrabs.h"

#include "tests/support/TestServers.h"
#include "tests/support/XKeyGrabber.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::keys;
using vesk::test::runXClient;

namespace {

// GTEST_SKIP only returns from this helper, so callers return straight after it and none of their
// checks run in the parent process.
void startDisplayAndRunChild()
{
    vesk::test::PrivateDisplay display;
    if (!display.start(QStringLiteral("1024x768")))
        GTEST_SKIP() << display.error().toStdString();
    vesk::test::runInDisplayChild(display);
}

bool xdotoolKey(const QString& keys)
{
    // A key name sends a press and then a release, so one call on a grabbed chord yields two
    // events.
    return runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

} // namespace

TEST(X11KeyGrabs, AGrabbedKeyArrivesWithItsModifiersAndOthersPass)
{
    // The parent run ends here; only the child on the private display goes on to the checks.
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    X11KeyGrabs keys;
    ASSERT_TRUE(keys.available());
    QSignalSpy events(&keys, &KeyGrabs::key);
    ASSERT_EQ(keys.grab(Chord{keysym::audioRaiseVolume, 0}), KeyGrabs::Grab::held);
    ASSERT_EQ(keys.grab(Chord{keysym::audioRaiseVolume, shift}), KeyGrabs::Grab::held);

    ASSERT_TRUE(xdotoolKey(QStringLiteral("XF86AudioRaiseVolume")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 10000));
    EXPECT_EQ(events[0][0].value<KeyEvent>(), (KeyEvent{keysym::audioRaiseVolume, 0, true}));
    EXPECT_EQ(events[1][0].value<KeyEvent>(), (KeyEvent{keysym::audioRaiseVolume, 0, false}));

    ASSERT_TRUE(xdotoolKey(QStringLiteral("shift+XF86AudioRaiseVolume")));
    // The count runs on from before: 2 events plus a press and a release make 4. Shift itself is
    // not grabbed and adds none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 4; }, 10000));
    EXPECT_EQ(events[2][0].value<KeyEvent>(), (KeyEvent{keysym::audioRaiseVolume, shift, true}));

    // CapsLock on still matches; Control was never grabbed and goes to the desktop.
    ASSERT_TRUE(xdotoolKey(QStringLiteral("Caps_Lock")));
    ASSERT_TRUE(xdotoolKey(QStringLiteral("XF86AudioRaiseVolume")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 6; }, 10000));
    // Turns the lock off again, so that the next press differs from a grabbed chord by Control
    // alone.
    ASSERT_TRUE(xdotoolKey(QStringLiteral("Caps_Lock")));
    ASSERT_TRUE(xdotoolKey(QStringLiteral("ctrl+XF86AudioRaiseVolume")));
    // There is no event to wait for here, so the loop runs for a fixed time in which a stray one
    // could arrive.
    QTest::qWait(300);
    EXPECT_EQ(events.size(), 6);

    // Released: the key is the desktop's again.
    keys.release(Chord{keysym::audioRaiseVolume, 0});
    // The chord with Shift is still held; only the plain one went back.
    ASSERT_TRUE(xdotoolKey(QStringLiteral("XF86AudioRaiseVolume")));
    QTest::qWait(300);
    EXPECT_EQ(events.size(), 6);
}

TEST(X11KeyGrabs, AKeyAnotherProgramHoldsIsRefusedUntilItLetsGo)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    vesk::test::XKeyGrabber other;
    // Must come first: X lets one client at a time grab a key with a given set of modifiers, so
    // the later grab is the one refused.
    ASSERT_TRUE(other.grab(keysym::audioMute));
    X11KeyGrabs keys;
    EXPECT_EQ(keys.grab(Chord{keysym::audioMute, 0}), KeyGrabs::Grab::refused);
    EXPECT_FALSE(keys.holds(Chord{keysym::audioMute, 0}));
    EXPECT_EQ(keys.grab(Chord{keysym::audioMute, shift}), KeyGrabs::Grab::held) << "other masks stay free";
    other.releaseAll();
    EXPECT_EQ(keys.grab(Chord{keysym::audioMute, 0}), KeyGrabs::Grab::held);

    QSignalSpy events(&keys, &KeyGrabs::key);
    ASSERT_TRUE(xdotoolKey(QStringLiteral("XF86AudioMute")));
    // A press and its release prove that the second attempt really took the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 10000));
}
