// Glances on the closed strip: which request wins, how long each lasts, when one may show, the
// strip's frame while they run and the live focus timer beside the notch.
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchCommands.h"
#include "app/tools/camera/CameraMirror.h"
#include "platform/screens/VirtualNotch.h"

#include "tests/notch/PanelFixture.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace vesk::test {
namespace {

using platform::screens::SimulatedScreens;
using Glance = QuickPanelController::Glance;
using Glances = PanelFixture;

// Checks the short messages shown on the closed strip: sound, brightness, notices, activities and
// the running focus timer. A test asks for a glance, advances the manual clock and compares the
// current glance with the strip's frame. A new request replaces the current one and brings its own
// expiry. Glances that drop make the strip taller downwards, while notices and the timer widen it
// beside the notch. Both effects must be undone when the glance ends, the panel opens or glances
// are switched off.
constexpr double restingHeight = 32;
// Initialised before main unless the call can be evaluated at compile time, so it must not depend
// on globals of other source files. Tests that change the display work out their frames from their
// own screen.
const Rect screenFrame = SimulatedScreens::builtInDisplay().frame;

TEST_F(Glances, TheLatestRequestWinsAtOnceAndLastsItsOwnFullTime)
{
    installPanel();
    panel->glances().showVolume(0.5, false);
    // The sound would end at 2.6 s and the notice, asked for at 0.1 s, at 2.7 s. The check at 2.69
    // s therefore falls after the old expiry and before the new one, which shows a leftover expiry
    // acting on the wrong glance.
    advance(0.1);
    panel->showNotice(QStringLiteral("timer"), QStringLiteral("Hello"));
    EXPECT_EQ(panel->glances().glance(), Glance::notice(QStringLiteral("timer"), QStringLiteral("Hello")));
    EXPECT_EQ(strip().frame().height(), restingHeight) << "a notice takes the drop away at once";
    advance(NotchGlances::noticeDuration - 0.01);
    EXPECT_TRUE(panel->glances().glance()) << "the replaced glance's expiry does not end the new one";
    advance(0.01);
    EXPECT_FALSE(panel->glances().glance());
    advance(10);
    EXPECT_FALSE(panel->glances().glance()) << "a replaced glance never comes back";

    panel->showNotice(QStringLiteral("timer"), QStringLiteral("Hello"));
    // The notice is still running here, so the strip goes from wide to dropped in one step with no
    // wait between.
    panel->glances().showBrightness(0.3);
    EXPECT_EQ(strip().frame().height(), restingHeight + NotchPlacement::dropHeight)
        << "a dropping glance after a notice drops at once";
}

// The closed strip tells why the mirror did not open, every time (this panel has no camera).
TEST_F(Glances, AMirrorThatCannotOpenSaysWhyEachTime)
{
    installPanel();
    // Too long for the row beside the notch, the reason drops into the island.
    const Glance why = Glance::notice(QStringLiteral("web.camera"), QStringLiteral("No camera is available."), true);
    panel->commands().toggleCameraMirror();
    EXPECT_EQ(panel->glances().glance(), why);
    // Waits until the first notice has gone, so that the second one must come from the second
    // toggle.
    advance(NotchGlances::noticeDuration + 0.1);
    ASSERT_FALSE(panel->glances().glance());
    panel->commands().toggleCameraMirror();
    EXPECT_EQ(panel->glances().glance(), why) << "the same reason again";
}

// Each row makes one request and checks the stored glance, its title and its length. Levels
// outside 0 to 1 are clamped, so 1.7 gives 100 and −0.2 gives 0; values that are not finite give
// 0, infinity included. A level of 0.655 is rounded to 66, not cut to 65.
TEST_F(Glances, EachRequestLastsItsDurationAndReadsAsItsTitle)
{
    installPanel();
    const NotchActivity output{QStringLiteral("hifispeaker.fill"), QStringLiteral("Headset"),
        QStringLiteral("Sound output"), NotchActivity::Gauge::none(), NotchActivity::Tone::plain};
    const NotchActivity plain{QStringLiteral("bolt.fill"), QStringLiteral("Charging"), {}, NotchActivity::Gauge::none(),
        NotchActivity::Tone::good};
    const struct Case {
        std::function<void()> request;
        // Written as plain numbers instead of the duration constants, so a changed constant makes
        // a row fail.
        double seconds;
        Glance shows;
        QString title;
    } cases[] = {
        {[&] { panel->glances().showVolume(0.42, false); }, 2.6, Glance::sound(42, false), QStringLiteral("42%")},
        {[&] { panel->glances().showVolume(std::nullopt, false); }, 2.6, Glance::sound(std::nullopt, false),
            QStringLiteral("Sound")},
        {[&] { panel->glances().showVolume(0.8, true); }, 2.6, Glance::sound(80, true), QStringLiteral("Muted")},
        {[&] { panel->glances().showVolume(std::nan(""), false); }, 2.6, Glance::sound(0, false), QStringLiteral("0%")},
        {[&] { panel->glances().showVolume(1.7, false); }, 2.6, Glance::sound(100, false), QStringLiteral("100%")},
        {[&] { panel->glances().showBrightness(-0.2); }, 2.6, Glance::brightness(0), QStringLiteral("0%")},
        {[&] { panel->glances().showBrightness(std::numeric_limits<double>::infinity()); }, 2.6, Glance::brightness(0),
            QStringLiteral("0%")},
        {[&] { panel->glances().showBrightness(0.655); }, 2.6, Glance::brightness(66), QStringLiteral("66%")},
        {[&] { panel->showNotice(QStringLiteral("cup.and.saucer"), QStringLiteral("Keep awake on")); }, 2.6,
            Glance::notice(QStringLiteral("cup.and.saucer"), QStringLiteral("Keep awake on")),
            QStringLiteral("Keep awake on")},
        {[&] { panel->showActivity(output); }, 3.4, Glance::makeActivity(output),
            QStringLiteral("Headset, Sound output")},
        {[&] { panel->glances().showActivity(plain, 1.5); }, 1.5, Glance::makeActivity(plain),
            QStringLiteral("Charging")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Longer than any duration in the table, so no glance of the previous row is left.
        advance(10);
        c.request();
        ASSERT_EQ(panel->glances().glance(), c.shows);
        EXPECT_EQ(panel->glances().glance()->title(), c.title);
        // Checks one millisecond before the end and then one millisecond after it, which pins the
        // length to within that range.
        advance(c.seconds - 0.001);
        EXPECT_TRUE(panel->glances().glance());
        advance(0.002);
        EXPECT_FALSE(panel->glances().glance());
    }
    EXPECT_EQ(Glance::track(QStringLiteral("Blue in Green"), std::nullopt).title(), QStringLiteral("Blue in Green"));
}

// The key names the kind of island and not its value. Two sound glances share one whatever their
// level or mute state, and an activity joins its symbol and title, leaving out the detail:
// charging at 80% and at 81% would have the same key.
TEST_F(Glances, OnlySoundBrightnessAndActivitiesDropAndShareAnIslandByKey)
{
    const NotchActivity charging{QStringLiteral("bolt.fill"), QStringLiteral("Charging"), QStringLiteral("80%"),
        NotchActivity::Gauge::battery(80, true), NotchActivity::Tone::good};
    const struct Case {
        Glance glance;
        bool drops;
        QString key;
    } cases[] = {
        {Glance::sound(10, false), true, QStringLiteral("sound")},
        {Glance::sound(std::nullopt, true), true, QStringLiteral("sound")},
        {Glance::brightness(40), true, QStringLiteral("brightness")},
        {Glance::makeActivity(charging), true, QStringLiteral("bolt.fillCharging")},
        {Glance::notice(QStringLiteral("timer"), QStringLiteral("Hi")), false, QString()},
        {Glance::track(QStringLiteral("Song"), QByteArray("x")), false, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.glance.drops(), c.drops) << c.glance.title().toStdString();
        EXPECT_EQ(c.glance.islandKey(), c.key) << c.glance.title().toStdString();
    }
}

// The strip's return is delayed so that the island can leave first. That delayed step must not
// shorten the strip under a glance that arrived in the meantime.
TEST_F(Glances, ADroppedStripReturnsAfterTheIslandLeftUnlessANewGlanceCame)
{
    installPanel();
    const double dropped = restingHeight + NotchPlacement::dropHeight;
    panel->glances().showVolume(0.3, false);
    EXPECT_EQ(strip().frame().height(), dropped);
    advance(NotchGlances::soundDuration);
    EXPECT_FALSE(panel->glances().glance());
    EXPECT_EQ(strip().frame().height(), dropped) << "still down while the island leaves";
    advance(NotchGlances::dropReturnDelay);
    EXPECT_EQ(strip().frame(), bridge(screenFrame));

    panel->glances().showVolume(0.3, false);
    // Stops 0.2 s into the return delay, when the sound is gone but the strip is still down.
    advance(NotchGlances::soundDuration + 0.2);
    panel->glances().showBrightness(0.5); // during the wait
    // The first glance's return was due 0.2 s before this point, so a strip that is still down
    // proves the old step no longer applies.
    advance(NotchGlances::dropReturnDelay);
    EXPECT_EQ(strip().frame().height(), dropped) << "the newer glance owns the frame";

    advance(10);
    panel->showNotice(QStringLiteral("timer"), QStringLiteral("Hello"));
    // A negative inset grows the frame: the strip gets wider by the extension on both sides and
    // keeps its height.
    EXPECT_EQ(strip().frame(), bridge(screenFrame).insetBy(-NotchGlances::maxGlanceExtension, 0));
    advance(NotchGlances::noticeDuration);
    EXPECT_EQ(strip().frame(), bridge(screenFrame)) << "a notice's strip returns at once";
}

TEST_F(Glances, AGlanceShowsOnlyOnTheClosedStripOfANotchWithGlancesOn)
{
    const struct Case {
        const char* name;
        // Runs after the panel is installed, so each row changes a live controller and not just
        // its starting state.
        std::function<void()> setUp;
        bool shows;
    } cases[] = {
        {"compact", [] {}, true},
        {"hovering", [&] { hoverOpen(); }, false},
        {"pinned", [&] { panel->commands().toggleFromNotch(); }, false},
        {"hidden", [&] { panel->setNotchEnabled(false); }, false},
        {"glances off", [&] { panel->glances().setShowsGlances(false); }, false},
        {"no notch",
            [&] {
                defaults->setText(
                    platform::screens::VirtualNotch::settingKey(), platform::screens::VirtualNotch::noScreen());
                screens.setDisplays({SimulatedScreens::builtInDisplay()});
                settle();
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows below store a notch screen and switch glances off, so both keys are cleared to give
        // the next row the defaults.
        defaults->remove(platform::screens::VirtualNotch::settingKey());
        defaults->remove(NotchGlances::glancesKey);
        installPanel();
        c.setUp();
        EXPECT_EQ(panel->glances().canShowGlance(), c.shows);
        // Taken after the row's set-up, which may itself have moved the strip; what is tested is
        // that a refused request changes nothing further.
        const Rect before = strip().frame();
        panel->glances().showVolume(0.5, false);
        EXPECT_EQ(panel->glances().glance().has_value(), c.shows);
        // An accepted sound glance drops the strip, so the frame is compared for refused requests
        // alone.
        if (!c.shows) {
            EXPECT_EQ(strip().frame(), before);
        }
    }
}

TEST_F(Glances, OpeningThePanelOrTurningGlancesOffClearsTheGlanceForGood)
{
    installPanel();
    QSignalSpy changed(&panel->glances(), &NotchGlances::showsGlancesChanged);
    panel->glances().showVolume(0.5, false);
    panel->glances().setShowsGlances(false);
    EXPECT_FALSE(panel->glances().glance());
    // No return delay here: switching glances off restores the frame immediately, unlike a glance
    // that runs out.
    EXPECT_EQ(strip().frame(), bridge(screenFrame)) << "restored at once";
    EXPECT_EQ(defaults->boolean(NotchGlances::glancesKey), false);
    panel->glances().setShowsGlances(false);
    // Counts one change for two identical calls. It is read before makePanel, because the spy
    // watches the glances of the controller about to be replaced.
    EXPECT_EQ(changed.count(), 1);
    makePanel();
    EXPECT_FALSE(panel->glances().showsGlances()) << "read back when the controller is made";

    // Stores true again first, since the panel installed next reads the setting when it is
    // created.
    panel->glances().setShowsGlances(true);
    installPanel();
    panel->showNotice(QStringLiteral("timer"), QStringLiteral("Hello"));
    hoverOpen();
    EXPECT_FALSE(panel->glances().glance());
    // Closing brings back the compact strip but not the glance, which was dropped for good when
    // the panel opened.
    panel->placement().close();
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    EXPECT_FALSE(panel->glances().glance());
}

// The live timer widens the strip only while it runs, the panel is closed and glances are on. The
// test ends each of these conditions in turn and expects the timer to go, with the strip back at
// its plain width whenever it is closed.
TEST_F(Glances, ARunningTimerWidensTheStripAndAPausedOneDoesNot)
{
    installPanel();
    auto& focus = model->focusCycle();
    EXPECT_EQ(panel->glances().glanceExtension(), 0);
    ASSERT_TRUE(focus.startSingle(clock.now().adding(600)));
    ASSERT_TRUE(panel->glances().liveTimer());
    EXPECT_EQ(panel->glances().liveTimer(), focus.progress());
    EXPECT_EQ(strip().frame(), bridge(screenFrame).insetBy(-92, 0));
    focus.pause();
    EXPECT_FALSE(panel->glances().liveTimer());
    EXPECT_EQ(strip().frame(), bridge(screenFrame));
    focus.resume();
    // Resuming restores the full extension on both sides, 184 points in all.
    EXPECT_EQ(strip().frame().width(), bridge(screenFrame).width() + 2 * 92);
    hoverOpen();
    EXPECT_FALSE(panel->glances().liveTimer()) << "only the closed strip shows it";
    panel->placement().close();
    ASSERT_TRUE(panel->glances().liveTimer());
    panel->glances().setShowsGlances(false);
    EXPECT_FALSE(panel->glances().liveTimer());
    EXPECT_EQ(strip().frame(), bridge(screenFrame));
}

// The rows fit a notch strip 248 wide in the middle of the screen: a width of 400 leaves (400 −
// 248) / 2 = 76 beside it, 260 leaves 6 and 248 leaves nothing. At 1512 there would be 632, so the
// limit of 92 applies.
TEST_F(Glances, TheExtensionIsAtMost92AndTheNarrowerSideBetweenNotchAndEdge)
{
    const struct Case {
        double width;
        double extension;
        bool dropped; // too little room beside the notch for the notice's text
    } cases[] = {{1512, 92, false}, {400, 76, false}, {260, 6, true}, {248, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto screen = SimulatedScreens::builtInDisplay();
        screen.frame = Rect::make(0, 0, c.width, 600);
        screen.visibleFrame = screen.frame;
        // The screen is replaced before the panel is installed, so the notch is worked out from
        // the narrow frame.
        screens.setDisplays({screen});
        installPanel();
        ASSERT_TRUE(panel->placement().notch());
        // The extension is the width in use, not the width available, so it stays 0 until
        // something is shown.
        EXPECT_EQ(panel->glances().glanceExtension(), 0) << "nothing shown";
        panel->showNotice(QStringLiteral("timer"), QStringLiteral("Hello"));
        EXPECT_EQ(panel->glances().glanceExtension(), c.extension);
        const Rect row = bridge(screen.frame).insetBy(-c.extension, 0);
        const double drop = c.dropped ? NotchPlacement::dropHeight : 0;
        EXPECT_EQ(panel->glances().glance()->drops(), c.dropped);
        // A drop moves the lower edge down and adds the same amount to the height, so the top edge
        // stays at the top of the screen. In the row of width 260 the strip is both 6 points wider
        // on each side and dropped.
        EXPECT_EQ(strip().frame(), Rect::make(row.minX(), row.minY() - drop, row.width(), row.height() + drop));
    }
}

} // namespace
} // namespace vesk::test
