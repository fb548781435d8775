// The brightness keys on a fixture backlight (max 1000, now 300), written through python3-dbusmock's
// logind on a private system bus.
#include "app/tools/notices/NotchControls.h"
#include "platform/keys/SimulatedKeyGrabs.h"
#include "platform/power/linux/SysBacklight.h"

#include "tests/notch/PanelFixture.h"
#include "tests/platform/power/BacklightFixture.h"

namespace vesk::test {
namespace {

class BrightnessLogind : public PanelFixture {
protected:
    // Records the brightness calls that reach the mocked session, so the test sees what was asked
    // for over the bus.
    LogindSession logind;
    platform::keys::SimulatedKeyGrabs keys;
};

TEST_F(BrightnessLogind, BrightnessDownSetsTheSessionsBacklightAndShowsIt)
{
    // The mock and its SetBrightness method have to be in place before the key is pressed, or the
    // call would find nobody to answer it.
    ASSERT_TRUE(logind.start()) << logind.error().toStdString();
    ASSERT_TRUE(logind.addSetBrightness()) << logind.error().toStdString();
    installPanel();
    platform::power::SysBacklight backlight(laptopSysRoot());
    NotchControls controls(*defaults, clock, keys, backlight);
    controls.install(*model, *panel);
    controls.setWanted(true);

    EXPECT_TRUE(keys.press(platform::keys::keysym::monBrightnessDown));
    // One press lowers the value by 50, a twentieth of the maximum: 300 becomes 250. The glance
    // shows the new level as a percentage, 250 of 1000 being 25.
    const std::vector<QVariantList> expected{
        {QStringLiteral("backlight"), QStringLiteral("intel_backlight"), quint32(250)}};
    EXPECT_EQ(logind.brightnessCalls(), expected);
    EXPECT_EQ(panel->glances().glance(), QuickPanelController::Glance::brightness(25));
}

} // namespace
} // namespace vesk::test
