// The built-in panel's backlight under fixture sysfs trees, written through python3-dbusmock's
// logind on a private system bus.
#include "platform/power/linux/SysBacklight.h"

#include "tests/platform/power/BacklightFixture.h"

using platform::power::SysBacklight;
using vesk::test::FixtureBacklight;
using vesk::test::makeSysRoot;

TEST(SysBacklight, TheBuiltInPanelIsTheConnectorsElseTheFirmwareOne)
{
    // The expected level is brightness over maximum, so 3 of 4 gives 0.75. A row without a chosen
    // device has no level either: a panel whose levels cannot be read, or whose maximum is zero,
    // is expected to be passed over altogether, not chosen without a level.
    const struct {
        const char* name;
        std::vector<FixtureBacklight> devices;
        std::optional<QString> chosen;
        std::optional<double> level;
    } cases[] = {
        {"connector beats firmware",
            {{"acpi_video0", "firmware", "LNXVIDEO:00", "7", "15"},
                {"intel_backlight", "raw", "card0-eDP-1", "300", "1000"}},
            "intel_backlight", 0.3},
        {"LVDS and DSI count too", {{"panel", "raw", "card1-LVDS-1", "5", "10"}}, "panel", 0.5},
        {"firmware, then platform, then raw",
            {{"a_raw", "raw", "pci0", "1", "4"}, {"b_platform", "platform", "pci1", "2", "4"},
                {"c_firmware", "firmware", "LNXVIDEO:00", "3", "4"}},
            "c_firmware", 0.75},
        {"platform before raw", {{"a_raw", "raw", "pci0", "1", "4"}, {"b_platform", "platform", "pci1", "2", "4"}},
            "b_platform", 0.5},
        {"an external connector is no panel", {{"ddc", "other", "card0-HDMI-A-1", "1", "2"}}, {}, {}},
        {"unreadable levels", {{"intel_backlight", "raw", "card0-eDP-1", "x", "1000"}}, {}, {}},
        {"a zero maximum", {{"intel_backlight", "raw", "card0-eDP-1", "0", "0"}}, {}, {}},
        {"none", {}, {}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A tree of its own for each row, sys0, sys1 and so on, so no device of an earlier row is
        // found.
        SysBacklight backlight(makeSysRoot(QStringLiteral("sys%1").arg(n++), c.devices));
        const auto device = backlight.builtIn();
        EXPECT_EQ(device ? std::optional(device->name) : std::nullopt, c.chosen);
        // Exact comparison works here: dividing 300 by 1000 rounds to the same double as the
        // literal 0.3.
        EXPECT_EQ(backlight.level(), c.level);
    }
}

TEST(SysBacklight, WritesGoThroughTheSessionsSetBrightness)
{
    vesk::test::LogindSession logind;
    ASSERT_TRUE(logind.start()) << logind.error().toStdString();
    SysBacklight backlight(vesk::test::laptopSysRoot());
    // This refused call is not among the two counted below, as the mock has no method to log it
    // under.
    EXPECT_FALSE(backlight.setLevel(0.25)) << "the session has no such method yet";

    ASSERT_TRUE(logind.addSetBrightness()) << logind.error().toStdString();
    EXPECT_TRUE(backlight.setLevel(0.25));
    // With a maximum of 1000, 0.25 is written as 250, while 1.7 would be 1700 and is cut to 1000.
    EXPECT_TRUE(backlight.setLevel(1.7));
    const auto calls = logind.brightnessCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (QVariantList{QStringLiteral("backlight"), QStringLiteral("intel_backlight"), quint32(250)}));
    EXPECT_EQ(calls[1].at(2), QVariant(quint32(1000))) << "clamped to the maximum";

    // Changed after the object was built, so the refusal shows that the id is looked at on the
    // call itself. The count staying at 2 shows that nothing was sent.
    qputenv("XDG_SESSION_ID", "../../etc");
    EXPECT_FALSE(backlight.setLevel(0.5)) << "a session id is never taken as a path";
    EXPECT_EQ(logind.brightnessCalls().size(), 2u);
}
