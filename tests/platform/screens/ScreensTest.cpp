/*
 * Checks the screen model with plain values: conversion between Qt's y-down space and the y-up
 * space anchored at the primary screen, the virtual notch, strut arithmetic, and identity taken
 * from EDID bytes or a connector name. The simulated backend takes its displays as a list whose
 * first entry is the primary, places the notch according to the stored setting, and announces real
 * differences through one signal that the tests count. Those counts are read straight after each
 * call, without an event loop, so the signal has to be emitted synchronously. The expected numbers
 * nearly all derive from one shared two-monitor layout.
 */
#include "platform/defaults/Defaults.h"
#include "platform/screens/DisplayIdentity.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/screens/Space.h"
#include "platform/screens/Struts.h"
#include "platform/screens/VirtualNotch.h"
#include "platform/services/Services.h"
#include "shared/NotchGeometry.h"

#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform::screens;
using vesk::Rect;

namespace {

// Callers count on no notch setting being stored at first, since several of them measure the
// default placement.
std::unique_ptr<platform::defaults::Defaults> freshDefaults()
{
    return platform::defaults::Defaults::isolated(
        vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("d")));
}

// Uses one text for id and connector, so either way of naming the display finds it. The notch
// fields stay at their defaults; whatever a test later reads in them was put there by the code
// under test.
Screen display(const QString& id, const Rect& frame)
{
    Screen s;
    s.id = id;
    s.connector = id;
    s.localizedName = id + QStringLiteral(" Monitor");
    s.frame = frame;
    s.visibleFrame = frame;
    return s;
}

// A primary 1920 by 1200 screen with a 1280 by 800 one above and to the left of it: in Qt's space
// (X's root) the secondary is at 0,0 and the primary at 1280,400.
const QRectF primaryInQt(1280, 400, 1920, 1200);
const QRectF secondaryInQt(0, 0, 1280, 800);
const Rect primaryUp = Rect::make(0, 0, 1920, 1200);
// Derived from the Qt rects: the primary's bottom edge lies at 400 + 1200 = 1600, so the
// secondary's y is 1600 - (0 + 800) = 800 and its x is 0 - 1280 = -1280.
const Rect secondaryUp = Rect::make(-1280, 800, 1280, 800);

} // namespace

TEST(Space, ConvertsRectsBothWaysAroundThePrimaryScreen)
{
    const Space space(primaryInQt);
    // A rect's y is its top edge in Qt but its bottom edge in the y-up space, so the height takes
    // part in the flip. The straddling window gives 1600 - (300 + 200) = 1100 and x 1000 - 1280 =
    // -280; the small one gives 1600 - (410 + 50) = 1140.
    const struct {
        QRectF qt;
        Rect up;
    } cases[] = {
        {primaryInQt, primaryUp},
        {secondaryInQt, secondaryUp},
        // a window straddling both screens, and one 10 points under the primary's top edge
        {QRectF(1000, 300, 600, 200), Rect::make(-280, 1100, 600, 200)},
        {QRectF(1380, 410, 100, 50), Rect::make(100, 1140, 100, 50)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(space.fromQt(c.qt), c.up) << c.qt.x() << "," << c.qt.y();
        EXPECT_EQ(space.toQt(c.up), c.qt) << c.qt.x() << "," << c.qt.y();
    }
    // Points: the primary's bottom-left is the origin, the secondary's top-left is x -1280, y 1600.
    EXPECT_EQ(space.fromQt(QPointF(1280, 1600)), (vesk::Point{0, 0}));
    EXPECT_EQ(space.fromQt(QPointF(0, 0)), (vesk::Point{-1280, 1600}));
    EXPECT_EQ(space.toQt(vesk::Point{-1280, 1600}), QPointF(0, 0));
    // Fractions must survive the round trip: the point becomes -1262.5, 676.75, which is exact in
    // binary, so plain equality holds and any rounding to whole points would show.
    EXPECT_EQ(space.toQt(space.fromQt(QPointF(17.5, 923.25))), QPointF(17.5, 923.25));
}

TEST(Space, DisplaySpaceStartsAtThePrimaryScreensTopLeft)
{
    const Space space(primaryInQt);
    // The primary's top-left corner is the display origin; the secondary lies at negative x and y.
    EXPECT_EQ(space.toDisplaySpace(vesk::Point{0, 1200}), QPointF(0, 0));
    EXPECT_EQ(space.fromDisplaySpace(QPointF(0, 1200)), (vesk::Point{0, 0}));
    // Display space runs downwards from the primary's top edge at y-up 1200. The secondary's top
    // edge is at 800 + 800 = 1600, hence y = 1200 - 1600 = -400.
    EXPECT_EQ(space.toDisplaySpace(secondaryUp), QRectF(-1280, -400, 1280, 800));
    EXPECT_EQ(space.fromDisplaySpace(QRectF(-1280, -400, 1280, 800)), secondaryUp);
    EXPECT_EQ(space.fromDisplaySpace(space.toDisplaySpace(Rect::make(5, 6, 7, 8))), Rect::make(5, 6, 7, 8));
}

TEST(SimulatedScreens, QtSpaceStartsAtTheTopLeftOfAllScreensAsTheXRootDoes)
{
    auto defaults = freshDefaults();
    SimulatedScreens screens(*defaults);
    screens.setDisplays({display(QStringLiteral("eDP-1"), primaryUp), display(QStringLiteral("HDMI-1"), secondaryUp)});
    // No Qt coordinates were supplied; they follow from the bounds of all frames. The leftmost
    // edge is -1280 and the highest is 1600, so the primary lands at x 0 + 1280 = 1280 and y 1600
    // - 1200 = 400.
    EXPECT_EQ(screens.space().primaryInQt(), primaryInQt);
    EXPECT_EQ(screens.space().toQt(screens.screens()[1].frame), secondaryInQt);
}

TEST(VirtualNotch, SitsOnThePrimaryScreenByDefaultAndMakesANotchGeometry)
{
    auto defaults = freshDefaults();
    SimulatedScreens screens(*defaults);
    screens.setDisplays({display(QStringLiteral("eDP-1"), primaryUp), display(QStringLiteral("HDMI-1"), secondaryUp)});

    const Screen& primary = screens.screens()[0];
    EXPECT_EQ(primary.safeAreaTop, 32);
    // The gap is 200 wide and centred: (1920 - 200) / 2 = 860 remains on each side, and the right
    // area begins at 860 + 200 = 1060. Both areas start 32 below the top, at 1200 - 32 = 1168.
    EXPECT_EQ(primary.auxiliaryTopLeftArea, Rect::make(0, 1168, 860, 32));
    EXPECT_EQ(primary.auxiliaryTopRightArea, Rect::make(1060, 1168, 860, 32));
    const auto notch = vesk::NotchGeometry::make(
        primary.frame, primary.safeAreaTop, primary.auxiliaryTopLeftArea, primary.auxiliaryTopRightArea);
    ASSERT_TRUE(notch);
    // The bridge is wider than the gap by 24 on each side: 860 - 24 = 836, and 200 + 48 = 248.
    EXPECT_EQ(notch->bridge, Rect::make(836, 1168, 248, 32));

    const Screen& secondary = screens.screens()[1];
    EXPECT_EQ(secondary.safeAreaTop, 0);
    EXPECT_FALSE(secondary.auxiliaryTopLeftArea);
    EXPECT_FALSE(secondary.auxiliaryTopRightArea);
    // The visible frame is the display's own; the notch takes nothing from it.
    EXPECT_EQ(primary.visibleFrame, primaryUp);
}

TEST(VirtualNotch, TheSettingMovesItOrTakesItAway)
{
    auto defaults = freshDefaults();
    SimulatedScreens screens(*defaults);
    // Id, connector and name all differ here, so each case below shows which of the three a
    // setting was matched against.
    Screen second = display(QStringLiteral("9A1B2C3D-0000-4000-8000-000000000001"), secondaryUp);
    second.connector = QStringLiteral("HDMI-1");
    second.localizedName = QStringLiteral("DELL U2720Q");
    screens.setDisplays({display(QStringLiteral("eDP-1"), primaryUp), second});
    QSignalSpy changed(&screens, &Screens::screenParametersChanged);

    // Gives the index of the screen that has a top inset, or -1 when there is none.
    const auto carrier = [&screens] {
        int found = -1;
        for (std::size_t i = 0; i < screens.screens().size(); ++i)
            if (screens.screens()[i].safeAreaTop > 0)
                found = static_cast<int>(i);
        return found;
    };
    // The order matters: each case moves the notch away from where the previous one left it,
    // starting from the primary, so each must cause exactly one announcement. A setting may match
    // the id, the connector or the name, and "none" works in either case. An unknown name such as
    // DP-3 means no notch at all rather than a fallback to the primary.
    const struct {
        const char* setting;
        int carrier;
    } cases[] = {
        {"9A1B2C3D-0000-4000-8000-000000000001", 1},
        {"none", -1},
        {"HDMI-1", 1},
        {"NONE", -1},
        {"DELL U2720Q", 1},
        {"DP-3", -1},
        {"eDP-1", 0},
    };
    for (const auto& c : cases) {
        defaults->setText(VirtualNotch::settingKey(), QString::fromUtf8(c.setting));
        EXPECT_EQ(carrier(), c.carrier) << c.setting;
    }
    EXPECT_EQ(changed.count(), 7);
    defaults->remove(VirtualNotch::settingKey());
    EXPECT_EQ(carrier(), 0);
    EXPECT_EQ(screens.screens()[1].auxiliaryTopLeftArea, std::nullopt);
    // Back on the primary where the last case had it: nothing changed, so nothing is announced.
    EXPECT_EQ(changed.count(), 7);
}

TEST(VirtualNotch, AScreenTooSmallForTheGapHasNone)
{
    // A 200 wide screen leaves nothing beside the 200 wide gap, and a 32 high one nothing below
    // the 32 high inset. At 250 wide, 25 remains on each side, which is enough.
    const struct {
        Rect frame;
        bool notch;
    } cases[] = {
        {Rect::make(0, 0, 200, 600), false},
        {Rect::make(0, 0, 800, 32), false},
        {Rect::make(0, 0, 250, 100), true},
    };
    for (const auto& c : cases) {
        Screen s = display(QStringLiteral("x"), c.frame);
        // Works on a single screen and gets no setting, so only the size decides here.
        VirtualNotch::apply(s);
        EXPECT_EQ(s.safeAreaTop > 0, c.notch) << c.frame.width() << "x" << c.frame.height();
        EXPECT_EQ(s.auxiliaryTopLeftArea.has_value(), c.notch);
    }
}

TEST(SimulatedScreens, AnnouncesAddedRemovedAndChangedScreensOnly)
{
    auto defaults = freshDefaults();
    SimulatedScreens screens(*defaults);
    QSignalSpy changed(&screens, &Screens::screenParametersChanged);
    screens.setDisplays({display(QStringLiteral("eDP-1"), primaryUp)});
    EXPECT_EQ(changed.count(), 1);
    // Setting an equal list again must stay silent, or listeners would redo their layout for
    // nothing.
    screens.setDisplays({display(QStringLiteral("eDP-1"), primaryUp)});
    EXPECT_EQ(changed.count(), 1);
    screens.addDisplay(display(QStringLiteral("HDMI-1"), secondaryUp));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(screens.changeDisplay(
        QStringLiteral("HDMI-1"), [](Screen& s) { s.visibleFrame = s.visibleFrame.insetBy(0, 12); }));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(screens.removeDisplay(QStringLiteral("eDP-1")));
    EXPECT_EQ(changed.count(), 4);
    // The remaining screen became primary, so it carries the notch now.
    ASSERT_EQ(screens.screens().size(), 1u);
    EXPECT_EQ(screens.screens()[0].id, QStringLiteral("HDMI-1"));
    EXPECT_EQ(screens.screens()[0].safeAreaTop, 32);
    // An id that is no longer present returns false and announces nothing.
    EXPECT_FALSE(screens.removeDisplay(QStringLiteral("eDP-1")));
    EXPECT_EQ(changed.count(), 4);
}

TEST(SimulatedScreens, TheMainScreenHoldsMostOfTheKeyWindow)
{
    auto defaults = freshDefaults();
    SimulatedScreens screens(*defaults);
    // With no displays there is no main screen, so callers must be ready for an empty result.
    EXPECT_FALSE(screens.mainScreen());
    screens.setDisplays({display(QStringLiteral("eDP-1"), primaryUp), display(QStringLiteral("HDMI-1"), secondaryUp)});
    EXPECT_EQ(screens.mainScreen()->id, QStringLiteral("eDP-1"));
    screens.setKeyWindowFrame(Rect::make(-700, 1000, 800, 300)); // 700 wide on the secondary, 100 on the primary
    EXPECT_EQ(screens.mainScreen()->id, QStringLiteral("HDMI-1"));
    // A key window that touches no screen falls back to the primary.
    screens.setKeyWindowFrame(Rect::make(-5000, -5000, 10, 10));
    EXPECT_EQ(screens.mainScreen()->id, QStringLiteral("eDP-1"));
}

TEST(ScreensFactory, SimulatesOnlyWhenAsked)
{
    auto defaults = freshDefaults();
    // The name given to Services picks what is simulated. Naming "audio" further down leaves the
    // screens real, and there only the type of the result is checked.
    const auto simulated = makeScreens(platform::Services(QStringLiteral("screens")), *defaults);
    ASSERT_TRUE(dynamic_cast<SimulatedScreens*>(simulated.get()));
    EXPECT_EQ(simulated->screens().size(), 1u);
    EXPECT_TRUE(simulated->screens()[0].builtIn);
    const auto real = makeScreens(platform::Services(QStringLiteral("audio")), *defaults);
    EXPECT_FALSE(dynamic_cast<SimulatedScreens*>(real.get()));
}

TEST(Struts, EachMonitorLosesOnlyTheBandsThatReachIt)
{
    // Root 3200 by 1600 holding the two screens above (native pixels equal points here).
    const QSize root(3200, 1600);
    const QRect primary(1280, 400, 1920, 1200);
    const QRect secondary(0, 0, 1280, 800);
    // A strut's thickness is measured from the root's edge, not the monitor's, and its start and
    // end are inclusive. So 430 - 400 = 30 pixels reach into the primary, and the span ends at
    // 1280 + 1920 - 1 = 3199. The secondary covers x 0 to 1279, outside that span, and keeps its
    // full area.
    Strut topPanel; // 30 pixels under the primary's top edge, which lies 400 below the root's top
    topPanel.top = 430;
    topPanel.topStartX = 1280;
    topPanel.topEndX = 3199;
    Strut leftDock; // 50 pixels on the secondary's left edge
    leftDock.left = 50;
    leftDock.leftStartY = 0;
    leftDock.leftEndY = 799;
    Strut bottomBar; // 40 pixels along the root's bottom, under the primary only
    bottomBar.bottom = 40;
    bottomBar.bottomStartX = 1280;
    bottomBar.bottomEndX = 3199;
    // A band that meets only part of a monitor's edge still narrows the whole area, since the
    // result is one rectangle: 1920 - 64 = 1856. The secondary ends at x 1280, far left of the
    // band's start at 3200 - 64 = 3136.
    Strut rightDock; // 64 pixels on the right edge, only for the primary's lower half
    rightDock.right = 64;
    rightDock.rightStartY = 1000;
    rightDock.rightEndY = 1599;

    // In the last case the primary loses from three sides: its height is 1200 - 30 - 40 = 1130 and
    // its width 1856.
    const struct {
        const char* name;
        std::vector<Strut> struts;
        QRect primary;
        QRect secondary;
    } cases[] = {
        {"none", {}, primary, secondary},
        {"top panel", {topPanel}, QRect(1280, 430, 1920, 1170), secondary},
        {"left dock", {leftDock}, primary, QRect(50, 0, 1230, 800)},
        {"all", {topPanel, leftDock, bottomBar, rightDock}, QRect(1280, 430, 1856, 1130), QRect(50, 0, 1230, 800)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Struts::visibleArea(primary, root, c.struts), c.primary) << c.name;
        EXPECT_EQ(Struts::visibleArea(secondary, root, c.struts), c.secondary) << c.name;
    }
}

TEST(Struts, ReadsBothPropertyFormsAndRefusesOthers)
{
    // The partial form needs twelve numbers: left, right, top and bottom thickness, then a start
    // and end for each in the same order. Here the top band covers x 0 to 1279.
    EXPECT_EQ(Strut::fromPartial({0, 0, 24, 0, 0, 0, 0, 0, 0, 1279, 0, 0})->top, 24);
    EXPECT_FALSE(Strut::fromPartial({0, 0, 24, 0}));
    // The full form has only the four thicknesses, so the root size is needed to stretch each band
    // along its whole edge. The area left is 800 - 24 = 776 high.
    const auto full = Strut::fromFull({0, 0, 24, 0}, QSize(1280, 800));
    ASSERT_TRUE(full);
    EXPECT_EQ(Struts::visibleArea(QRect(0, 0, 1280, 800), QSize(1280, 800), {*full}), QRect(0, 24, 1280, 776));
    EXPECT_FALSE(Strut::fromFull({1, 2, 3}, QSize(1280, 800)));
    // A hostile width larger than the screen leaves an empty area, never a negative one.
    const auto huge = Strut::fromPartial({0xFFFFFFFFu, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0});
    // The value does not fit a signed 32-bit int, where it would read as -1 and widen the area, so
    // this covers the number's conversion as well as the clamping.
    EXPECT_EQ(Struts::visibleArea(QRect(0, 0, 1280, 800), QSize(1280, 800), {*huge}).width(), 0);
}

namespace {

// Builds a 128-byte EDID base block with a valid header and checksum, so that tests can alter one
// property at a time. The name may take at most 13 bytes, the text space of its descriptor; a
// longer one would run into the next descriptor.
QByteArray edid(quint32 serial, QByteArray name = "DELL U2720Q")
{
    QByteArray e(128, '\0');
    const QByteArray header = QByteArray::fromHex("00ffffffffffff00");
    e.replace(0, 8, header);
    e[8] = char(0x10);
    e[9] = char(0xac); // "DEL"
    e[10] = char(0x5c);
    e[11] = char(0xa1);
    // The serial is stored with its lowest byte first: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        e[12 + i] = char((serial >> (8 * i)) & 0xff);
    e[18] = 1;
    e[19] = 4;
    // Monitor name descriptor.
    e[54 + 3] = char(0xfc);
    e.replace(54 + 5, name.size(), name);
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<unsigned char>(e[i]);
    // All 128 bytes must add up to a multiple of 256. The outer remainder handles a sum that
    // already does: 256 - 0 would not fit a byte, and becomes 0.
    e[127] = char((256 - sum % 256) % 256);
    return e;
}

} // namespace

TEST(DisplayIdentity, TheEdidGivesAStableUuidAndTheConnectorStandsIn)
{
    // Stored anchors compare against this text in later runs: it must never change.
    EXPECT_EQ(
        DisplayIdentity::edidIdentifier(edid(0x01020304)), QStringLiteral("0FFF6789-1DAB-C1B3-462D-473EF750D3B8"));
    // Two monitors of the same model differ only in their serial, and that alone must separate
    // them.
    EXPECT_NE(DisplayIdentity::edidIdentifier(edid(0x01020304)), DisplayIdentity::edidIdentifier(edid(0x01020305)));
    // Extension blocks (which some monitors change with their settings) do not count.
    EXPECT_EQ(
        DisplayIdentity::edidIdentifier(edid(7) + QByteArray(128, 'x')), DisplayIdentity::edidIdentifier(edid(7)));

    // The inputs below are unusable in different ways: empty, one byte short, a sum off by one,
    // and a damaged header. Each must yield the connector itself, so a screen without a readable
    // EDID still has an identifier.
    QByteArray badChecksum = edid(7);
    badChecksum[127] = char(badChecksum[127] + 1);
    QByteArray badHeader = edid(7);
    badHeader[0] = 1;
    const QString connector = QStringLiteral("HDMI-1");
    for (const QByteArray& bytes : {QByteArray(), edid(7).left(127), badChecksum, badHeader})
        EXPECT_EQ(DisplayIdentity::stableIdentifier(bytes, connector), connector);
}

TEST(DisplayIdentity, BuiltInPanelsAreKnownByTheirConnector)
{
    // Upper or lower case, a dash, an underscore or no separator, and even the bare prefix without
    // a number are accepted.
    for (const char* name : {"eDP-1", "eDP1", "eDP-1-1", "EDP-2", "eDP_1", "LVDS-1", "LVDS1", "DSI-1", "dsi-2", "eDP"})
        EXPECT_TRUE(DisplayIdentity::isBuiltInConnector(QString::fromLatin1(name))) << name;
    // The whole name has to match: text before the prefix, a separator without digits, a doubled
    // dash, or a second line after a valid name all disqualify it.
    for (const char* name : {"DP-1", "HDMI-1", "HDMI-A-1", "VGA-1", "DVI-D-1", "screen", "", "eDPX", "Virtual-1",
             "eDP-", "eDP-X1", "LVDS--1", "xeDP-1", "eDP-1\nx"})
        EXPECT_FALSE(DisplayIdentity::isBuiltInConnector(QString::fromLatin1(name))) << name;
}
