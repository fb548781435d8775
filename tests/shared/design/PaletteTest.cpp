/*
 * Pins the colours of the finishes and schemes to exact values, then checks how a window's
 * environment hands them to its views. The palette functions are called directly with a finish or
 * scheme. The environment tests install one object per window, change it through its setters, the
 * simulated desktop or an applied appearance, and count the changed signals to see that only real
 * changes are announced.
 */
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "shared/Json.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/ViewEnvironment.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// QColor keeps 16 bits per channel, so rounding costs at most about 0.000008, well within 2e-5. A
// level rounded to 8 bits would usually miss: 0.055 would become 14/255, about 0.0001 away.
void expectGrey(const QColor& color, double level, const char* what)
{
    EXPECT_NEAR(color.redF(), level, 2e-5) << what;
    EXPECT_NEAR(color.greenF(), level, 2e-5) << what;
    EXPECT_NEAR(color.blueF(), level, 2e-5) << what;
    EXPECT_EQ(color.alphaF(), 1.0f) << what;
}

// Compares the three colour channels with the same tolerance as expectGrey, but leaves alpha out.
void expectRgb(const QColor& color, double r, double g, double b, const char* what)
{
    EXPECT_NEAR(color.redF(), r, 2e-5) << what;
    EXPECT_NEAR(color.greenF(), g, 2e-5) << what;
    EXPECT_NEAR(color.blueF(), b, 2e-5) << what;
}

} // namespace

TEST(Finish, NeutralsHaveTheirDarkAndLightLevels)
{
    struct Row {
        // A pointer to the palette function lets one row check the same colour in both schemes.
        QColor (*colour)(ColorScheme);
        double dark, light;
        const char* name;
    };
    const Row rows[] = {
        {Finish::base, 0.055, 0.975, "base"},
        {Finish::rail, 0.085, 0.938, "rail"},
        {Finish::surface, 0.104, 1.0, "surface"},
        {Finish::hover, 0.143, 0.963, "hover"},
        {Finish::text, 0.965, 0.07, "text"},
        {Finish::secondary, 0.7, 0.35, "secondary"},
        {Finish::line, 0.21, 0.87, "line"},
    };
    for (const Row& row : rows) {
        expectGrey(row.colour(ColorScheme::dark), row.dark, row.name);
        expectGrey(row.colour(ColorScheme::light), row.light, row.name);
    }
}

TEST(VeskFinishPalette, FixedAndFinishColours)
{
    // The long fractions are 8-bit levels divided by 255: gray is 43, 45, 49, silver 217, 218, 220
    // and yellow 255, 201, 60.
    expectRgb(VeskFinishColors::gray(), 0.16862745098039217, 0.17647058823529413, 0.19215686274509805, "gray");
    expectRgb(VeskFinishColors::silver(), 0.8509803921568627, 0.8549019607843137, 0.8627450980392157, "silver");
    expectRgb(VeskFinishColors::yellow(), 1.0, 0.788235294117647, 0.23529411764705882, "yellow");
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        EXPECT_EQ(chassis(VeskFinish::graphite), VeskFinishColors::gray());
        EXPECT_EQ(metal(VeskFinish::graphite), VeskFinishColors::silver());
        expectGrey(chassis(VeskFinish::monochrome), 0.17, "mono chassis");
        expectGrey(metal(VeskFinish::monochrome), 0.94, "mono metal");
        EXPECT_EQ(signal(VeskFinish::graphite), VeskFinishColors::yellow());
        expectGrey(signal(VeskFinish::monochrome), 1.0, "mono signal");
        // Graphite keeps yellow with gray ink in both schemes, whereas monochrome borrows the
        // scheme's text and surface colours and so swaps dark for light.
        EXPECT_EQ(activeFill(VeskFinish::graphite, scheme), VeskFinishColors::yellow());
        EXPECT_EQ(activeInk(VeskFinish::graphite, scheme), VeskFinishColors::gray());
        EXPECT_EQ(activeFill(VeskFinish::monochrome, scheme), Finish::text(scheme));
        EXPECT_EQ(activeInk(VeskFinish::monochrome, scheme), Finish::surface(scheme));
        EXPECT_EQ(accent(VeskFinish::monochrome, scheme), Finish::text(scheme));
    }
    // Graphite's accent is the one that depends on the scheme, so it is checked outside the loop:
    // plain yellow in dark, a darker tone in light.
    EXPECT_EQ(accent(VeskFinish::graphite, ColorScheme::dark), VeskFinishColors::yellow());
    expectRgb(accent(VeskFinish::graphite, ColorScheme::light), 0.6, 0.4, 0.0, "graphite accent in light");
}

TEST(VeskFinishPalette, TitlesRawValuesAndSchemes)
{
    EXPECT_EQ(title(VeskFinish::graphite), QStringLiteral("Graphite & Yellow"));
    EXPECT_EQ(title(VeskAppearance::system), QStringLiteral("System"));
    EXPECT_EQ(title(VeskAppearance::dark), QStringLiteral("Dark"));
    // The system appearance names no scheme of its own; an empty result leaves the choice to the
    // desktop.
    EXPECT_EQ(scheme(VeskAppearance::system), std::nullopt);
    EXPECT_EQ(scheme(VeskAppearance::light), ColorScheme::light);
    EXPECT_EQ(scheme(VeskAppearance::dark), ColorScheme::dark);
    // Raw values are matched by exact case, so a capitalised title is not accepted in their place.
    EXPECT_EQ(fromRaw<VeskAppearance>("Dark"), std::nullopt);
    EXPECT_EQ(fromRaw<VeskFinish>("Graphite"), std::nullopt);
    EXPECT_EQ(fromRaw<VeskFinish>("monochrome"), VeskFinish::monochrome);
}

TEST(ViewEnvironment, ViewsFindTheirWindowsEnvironmentOrDrawGraphiteLight)
{
    QWidget window;
    // Two levels deep, so the lookup has to climb past a parent that has no environment. The
    // window owns both widgets and deletes them.
    auto* inner = new QWidget(new QWidget(&window));
    EXPECT_EQ(ViewEnvironment::of(inner), Environment{});
    EXPECT_EQ(ViewEnvironment::of(nullptr).finish, VeskFinish::graphite);

    platform::appearance::SimulatedDesktopAppearance desktop;
    ViewEnvironment& environment = ViewEnvironment::install(window, &desktop);
    EXPECT_EQ(&ViewEnvironment::install(*inner), &environment); // one per window
    QSignalSpy changed(&environment, &ViewEnvironment::changed);
    environment.setFinish(VeskFinish::monochrome);
    // Setting the value it already has is silent, which is why the count stays at one.
    environment.setFinish(VeskFinish::monochrome);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ViewEnvironment::of(inner).finish, VeskFinish::monochrome);

    desktop.setColorScheme(ColorScheme::dark);
    desktop.setReduceMotion(true);
    // One signal for the finish, one for the scheme and one for reduced motion.
    EXPECT_EQ(changed.count(), 3);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ViewEnvironment::of(inner), (Environment{VeskFinish::monochrome, ColorScheme::dark, true}));
}

TEST(ViewEnvironment, AppliedAppearanceOverridesTheDesktopAndIsAppliedOnce)
{
    platform::appearance::SimulatedDesktopAppearance desktop;
    desktop.setColorScheme(ColorScheme::dark);

    QWidget bare;
    applyVeskAppearance(bare, VeskAppearance::system); // nothing explicit, nothing asked: untouched
    EXPECT_EQ(ViewEnvironment::find(&bare), nullptr);

    QWidget window;
    ViewEnvironment& environment = ViewEnvironment::install(window, &desktop);
    QSignalSpy changed(&environment, &ViewEnvironment::changed);
    applyVeskAppearance(window, VeskAppearance::light);
    // The repeated call changes nothing and must not signal again.
    applyVeskAppearance(window, VeskAppearance::light);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(environment.explicitScheme(), ColorScheme::light);
    EXPECT_EQ(environment.colorScheme(), ColorScheme::light);
    // The desktop goes to light and back to dark, so the window is tested both when it agrees with
    // the desktop and when it differs.
    desktop.setColorScheme(ColorScheme::light);
    desktop.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(changed.count(), 1); // the window keeps its own appearance

    applyVeskAppearance(window, VeskAppearance::system); // cleared: follows the desktop again
    EXPECT_EQ(environment.explicitScheme(), std::nullopt);
    EXPECT_EQ(environment.colorScheme(), ColorScheme::dark);
    // Clearing the override turns the window from light to the desktop's dark, which is the second
    // change since the spy was attached.
    EXPECT_EQ(changed.count(), 2);
}
