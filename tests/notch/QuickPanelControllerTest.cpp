// The notch panel controller: its modes, the hover timing on the manual clock, panel sizes and
// placement, the display choice and the settings, screens, wake and sound changes.
#include "app/desk/SmartLayoutSettings.h"
#include "app/focus/FocusCycleController.h"
#include "app/tools/pocket/DeskPocket.h"
#include "shared/Measures.h"
#include "platform/windows/Windows.h"

#include "tests/notch/PanelFixture.h"
#include "tests/support/XWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSignalSpy>

#include <cmath>

namespace vesk::test {
namespace {

using platform::screens::SimulatedScreens;
using Panel = PanelFixture;

// Drives the notch panel controller through simulated screens, pointer, wake signal and stored
// settings, then checks the resulting mode, the frames of the strip and panel window, and the
// glances. Most tests prepare the settings or screens first, build the panel, and then call its
// placement, commands or setters. Time passes when a test advances the manual clock, so hover
// delays, polls and glance endings can be checked just before and just after they fall due. A
// closed panel is compact or hidden; an open one is hovering, which the pointer can end, or
// pinned, which a show call asks for. Vertical coordinates grow upwards, so a smaller y lies lower
// on the screen.
TEST_F(Panel, StartsCompactWithTheStripOverTheNotchAtStatusLevel)
{
    installPanel();
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    // The expected strip frame is worked out from the whole screen frame, not the visible one,
    // because the strip covers the notch at the very top.
    const Rect screen = SimulatedScreens::builtInDisplay().frame;
    ASSERT_TRUE(panel->placement().notch());
    EXPECT_EQ(panel->placement().notch()->bridge, bridge(screen));
    EXPECT_TRUE(strip().isVisible());
    EXPECT_EQ(strip().frame(), bridge(screen));
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(strip().allowsKey());
    EXPECT_TRUE(window().allowsKey());
    EXPECT_FALSE(window().canBecomeMainWindow());
    const auto stripTraits = windows.traits(strip());
    EXPECT_EQ(stripTraits.level, platform::windows::Level::status);
    EXPECT_EQ(windows.traits(window()).level, platform::windows::Level::floating);
    // Both windows must carry all four traits; they differ in level, where the strip sits at
    // status level and the panel at floating level.
    for (const auto& t : {stripTraits, windows.traits(window())}) {
        EXPECT_TRUE(t.allDesktops && t.skipsTaskbar && t.skipsPager && t.nonActivating);
    }
    EXPECT_EQ(strip().windowTitle(), QStringLiteral("Tallowmere Notch"));
}

// Each row opens a pinned panel and checks the window's outer size. With these small modules a
// further one adds 175 points of width: 548 for three, 723 for four, 898 for five. The height
// depends on which modules are shown, not on how many.
TEST_F(Panel, TheSizeFollowsTheLayoutWithTheEditorAndPocketFirst)
{
    struct Case {
        const char* what;
        std::vector<Module> modules;
        // Runs after the panel is already open, so the editor and Pocket rows also prove that an
        // open window is resized in place.
        std::function<void(QuickPanelController&)> then;
        Size size;
    };
    const auto nothing = [](QuickPanelController&) {};
    // An empty layout has the size of a single calendar, 364 by 267, so the panel never shrinks to
    // nothing. The last two rows show that the editor and Pocket bring their own size whatever
    // modules lie beneath.
    const std::vector<Case> cases{
        {"three modules", {Module::audio, Module::power, Module::network}, nothing, {548, 222}},
        {"four modules", {Module::audio, Module::power, Module::network, Module::storage}, nothing, {723, 222}},
        {"five modules", {Module::audio, Module::power, Module::network, Module::storage, Module::cpu}, nothing,
            {898, 222}},
        {"one module", {Module::calendar}, nothing, {364, 267}},
        {"no module", {}, nothing, {364, 267}},
        {"two modules", {Module::calendar, Module::weather}, nothing, {558, 267}},
        {"music and audio", {Module::audio, Module::music}, nothing, {648, 184}},
        {"the editor", {Module::audio, Module::music}, [](auto& p) { p.commands().toggleEditor(); }, {440, 366}},
        {"Pocket", {Module::calendar}, [](auto& p) { p.commands().showPocket(); }, {520, 322}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panelWith(c.modules);
        panel->placement().show(std::nullopt, std::nullopt);
        c.then(*panel);
        EXPECT_EQ(panel->placement().mode(), Mode::pinned);
        EXPECT_EQ(window().frame().size, c.size);
        // The editor row has the same two modules as the music and audio row but must answer
        // false, because the editor has taken the place of that combined view.
        EXPECT_EQ(panel->placement().showsMusicAndSound(), std::string(c.what) == "music and audio");
    }
}

TEST_F(Panel, WithoutACompositorTheOpenPanelIsCutToItsRoundedShape)
{
    panelWith({Module::calendar});
    windows.setCompositing(false);
    panel->placement().show(std::nullopt, std::nullopt);
    ASSERT_TRUE(window().isVisible());
    // Checks on every call that the mask still spans the full window, so the area left out can
    // come from the corners alone and not from a mask that is too small or shifted.
    const auto cut = [&] {
        EXPECT_EQ(window().mask().boundingRect(), QRect(QPoint(), window().size()));
        return test::cutArea(window().mask(), window().size());
    };
    // Continuous corners of 22 leave out more than circular ones, 4 r² (1 − π/4).
    const int oneModule = cut();
    // With a radius of 22 the circular corners leave out 4 × 484 × (1 − π/4), about 415, which is
    // the lower bound.
    EXPECT_GT(oneModule, 4 * 22 * 22 * (1 - M_PI / 4));
    // Twice the circular area, about 831, is the upper bound; it catches a mask that cuts far too
    // much while leaving the exact curve open.
    EXPECT_LT(oneModule, 2 * 4 * 22 * 22 * (1 - M_PI / 4));
    // The editor's larger panel has the same corners.
    panel->commands().toggleEditor();
    EXPECT_EQ(window().frame().size, (Size{440, 366}));
    // The window went from 364 by 267 to 440 by 366, yet the area cut must stay within 8 of the
    // first. Corners scaled with the window would fail here.
    EXPECT_NEAR(cut(), oneModule, 8);

    // The compositor comes back while the panel is open. Qt reports an empty mask for a widget
    // without one, so the cut must be lifted without closing and showing the panel again.
    windows.setCompositing(true);
    EXPECT_TRUE(window().mask().isEmpty());
}

TEST_F(Panel, ThePanelHangsFromTheNotchOrFiveBelowTheTopOfTheVisibleFrame)
{
    panelWith({Module::audio, Module::power, Module::network});
    const auto screen = SimulatedScreens::builtInDisplay();
    panel->placement().show(std::nullopt, std::nullopt);
    const Rect under = bridge(screen.frame);
    // Under a notch the strip's panel is 6 points taller: the 3-point margin each side.
    EXPECT_EQ(window().frame(), Rect::make(under.midX() - 548 / 2.0, under.minY() - 222, 548, 222));
    EXPECT_TRUE(window().usesExplicitFrame);

    // Without the strip: centred on the visible frame, 5 points under its top, which a top panel
    // of 30 points lowers.
    screens.changeDisplay(screen.id, [](auto& s) { s.visibleFrame = Rect::make(0, 0, 1512, 952); });
    // Showing again gives the next step a pinned panel on the changed screen, whatever the change
    // did to the one opened before it.
    panel->placement().show(std::nullopt, std::nullopt);
    // Turning the strip off leaves a pinned panel open but must place it afresh, since the notch
    // it hung from no longer counts. A hovering panel is closed instead.
    panel->setNotchEnabled(false);
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
    EXPECT_FALSE(strip().isVisible());
    // Here x is 756 − 274 = 482 and the bottom is 952 − 5 − 216 = 731. The height is 216 and not
    // 222 because the 6 points for the strip's margins fall away.
    EXPECT_EQ(window().frame(), Rect::make(756 - 548 / 2.0, 952 - 5 - 216, 548, 216));
    EXPECT_FALSE(window().usesExplicitFrame);
    // A panel never runs past either edge: kept 6 points inside.
    panel->placement().close();
    // The second argument asks for a place near x = 10. A panel 548 wide centred there would begin
    // at −264, so the 6 found below comes from the clamp at the left edge.
    panel->placement().show(std::nullopt, 10.0);
    EXPECT_EQ(window().frame().minX(), 6);
}

// Each row combines a stored display choice, a set of screens and the screen holding the virtual
// notch, then checks where the strip lands. The strip needs both: the chosen screen must also be
// the one with the notch, otherwise the panel stays hidden.
TEST_F(Panel, TheDisplaySettingChoosesTheScreen)
{
    struct Case {
        const char* what;
        std::optional<QString> stored;
        bool builtInFirst;   // else a desktop computer: the external screen alone, then a second one
        QString notchScreen; // the screen the virtual notch stands on
        QString expected;    // the screen of the strip, or empty for none
    };
    const QString builtIn = SimulatedScreens::builtInDisplay().id;
    const QString hdmi = QStringLiteral("HDMI-1");
    // The fifth row is the mismatch: the choice pins the built-in screen while the notch stands on
    // the external one, so no strip is expected on either.
    const std::vector<Case> cases{
        {"active finds the screen with the notch", std::nullopt, true, hdmi, hdmi},
        {"an unknown stored value reads as active", QStringLiteral("mirror"), true, hdmi, hdmi},
        {"built-in pins the built-in screen", QStringLiteral("builtIn"), true, builtIn, builtIn},
        {"built-in on a desktop computer takes the first screen", QStringLiteral("builtIn"), false, hdmi, hdmi},
        {"built-in on a screen without a notch shows no strip", QStringLiteral("builtIn"), true, hdmi, {}},
        {"primary pins the first screen", QStringLiteral("primary"), true, builtIn, builtIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings and screens are put in place before the panel is built, because the controller
        // reads its stored settings when it is created.
        defaults->setText(platform::screens::VirtualNotch::settingKey(), c.notchScreen);
        // Stored settings outlive a single row, so a row without a value must remove the key or it
        // would run with the choice of the row before.
        if (c.stored)
            defaults->setText(NotchPlacement::displayKey, *c.stored);
        else
            defaults->remove(NotchPlacement::displayKey);
        auto second = external(1512);
        if (c.builtInFirst) {
            screens.setDisplays({SimulatedScreens::builtInDisplay(), second});
        } else {
            // Without a built-in screen the first screen stands in.
            second.frame = Rect::make(0, 0, 1920, 1080);
            second.visibleFrame = second.frame;
            auto other = external(1920);
            // Both screens come from the same helper, so the second needs an identity of its own
            // to be told apart from the first.
            other.id = other.connector = other.localizedName = QStringLiteral("DP-1");
            screens.setDisplays({second, other});
        }
        installPanel();
        // With no strip expected, hidden mode and an invisible strip are the whole result; the
        // checks after this need a strip to compare.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(panel->placement().mode(), Mode::hidden);
            EXPECT_FALSE(strip().isVisible());
            continue;
        }
        ASSERT_EQ(panel->placement().mode(), Mode::compact);
        EXPECT_EQ(panel->placement().anchorScreen()->id, c.expected);
        EXPECT_EQ(strip().frame(), bridge(panel->placement().anchorScreen()->frame));
    }
}

// Covers both directions of the settings: values stored beforehand are read by a newly made
// controller, and each setter writes its value back under the same key.
TEST_F(Panel, TheStoredSettingsAreReadAtCreationAndWrittenWhenChanged)
{
    defaults->setText(NotchPlacement::hoverKey, QStringLiteral("no"));
    defaults->setBoolean(NotchPlacement::showsNotchTabKey, false);
    defaults->setText(NotchPlacement::displayKey, QStringLiteral("primary"));
    // The panel is made but not installed, which proves that reading the settings does not depend
    // on the windows being set up.
    auto& p = makePanel();
    EXPECT_TRUE(p.placement().opensOnHover()) << "a stored value that is not a Boolean reads as true";
    EXPECT_FALSE(p.showsNotchTab());
    EXPECT_EQ(p.placement().display(), PanelDisplay::primary);

    QSignalSpy displays(&p.placement(), &NotchPlacement::displayChanged);
    // Setting the value already held must not emit the signal, so listeners do no needless work.
    p.placement().setDisplay(PanelDisplay::primary);
    EXPECT_EQ(displays.count(), 0);
    p.placement().setDisplay(PanelDisplay::builtIn);
    EXPECT_EQ(defaults->text(NotchPlacement::displayKey), QStringLiteral("builtIn"));
    p.placement().setOpensOnHover(false);
    EXPECT_EQ(defaults->boolean(NotchPlacement::hoverKey), false);
    p.setNotchEnabled(true);
    EXPECT_EQ(defaults->boolean(NotchPlacement::showsNotchTabKey), true);
}

// Opening by hover takes an uninterrupted rest on the strip. The pointer is reported on the strip,
// half the delay passes, then the row may move it away or press a button, and the rest of the
// delay runs out.
TEST_F(Panel, RestingOnTheStripOpensThePanelAfterTheDelayUnlessAButtonIsHeld)
{
    struct Case {
        const char* what;
        bool leaves;  // halfway through the delay
        bool presses; // halfway through the delay
        Mode expected;
    };
    const double delay = NotchPlacement::hoverOpenDelay;
    const std::vector<Case> cases{
        {"rests", false, false, Mode::hovering},
        {"leaves before the delay ends", true, false, Mode::compact},
        {"presses a button before the delay ends", false, true, Mode::compact},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installPanel();
        // A row that pressed a button leaves it pressed, which would stop the next row from
        // opening.
        pointer.setButtonsPressed(false);
        // The position is set before the report, so that a later look at the pointer agrees with
        // what was reported.
        pointer.setLocation(middle(strip().frame()));
        panel->placement().notchPointerChanged(true);
        advance(delay / 2);
        EXPECT_EQ(panel->placement().mode(), Mode::compact);
        if (c.leaves) {
            pointer.setLocation({100, 100});
            panel->placement().notchPointerChanged(false);
        }
        // The press is not reported to the placement by any call here, so the button state has to
        // be taken into account when the delay ends and not just when the pointer arrives.
        pointer.setButtonsPressed(c.presses);
        advance(1);
        EXPECT_EQ(panel->placement().mode(), c.expected);
        EXPECT_EQ(window().isVisible(), c.expected == Mode::hovering);
    }
    pointer.setButtonsPressed(false);
}

// Walks one hovered panel through the reasons to stay open, then through the exit. A button or a
// drag holds the panel even with the pointer far away, and once the last hold ends the exit delay
// must still run in full.
TEST_F(Panel, AHoveredPanelClosesOnlyAfterThePointerStayedOutsideBothWindows)
{
    installPanel();
    hoverOpen();
    // Into the panel, and within the 4-point margin below it: open.
    pointer.setLocation(middle(window().frame()));
    advance(1);
    // Three points below the panel's lower edge is outside the window but inside the margin, so
    // the pointer may stray slightly without closing it.
    pointer.setLocation({window().frame().midX(), window().frame().minY() - 3});
    advance(1);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);

    // Held open while a button is held or something is dragged out.
    pointer.setLocation({50, 50});
    pointer.setButtonsPressed(true);
    advance(1);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);
    pointer.setButtonsPressed(false);
    panel->pocket().draggingChanged(true);
    advance(1);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);
    panel->pocket().draggingChanged(false);

    // Polled every 0.05 s: seen outside at the next poll, closed 0.14 s or more after that.
    advance(NotchPlacement::exitPollInterval);
    advance(NotchPlacement::exitDelay - 0.01);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);
    advance(0.1);
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(strip().isVisible());
    EXPECT_EQ(clock.pendingCount(), 0u) << "nothing polls while the panel is closed";
}

TEST_F(Panel, APanelMenuHoldsTheHoveredPanelOpenUntilItCloses)
{
    installPanel();
    hoverOpen();
    // A menu of the panel reaches below it, and the pointer goes there to choose an item.
    auto* menu = new QMenu(window().contentView());
    // Qt takes a single ampersand in an action's text as a shortcut marker; the doubled one shows
    // as one plain ampersand.
    menu->addAction(QStringLiteral("Show Shuffle && Repeat"));
    menu->popup(QPoint(10, 10));
    // If the popup failed to show, the panel would have nothing to hold it and the checks below
    // would be misleading, so the test stops here.
    ASSERT_TRUE(menu->isVisible());
    // Sixty points below is well past the 4-point margin, which leaves the open menu as the sole
    // reason to stay open.
    pointer.setLocation({window().frame().midX(), window().frame().minY() - 60});
    advance(1);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering) << "the open menu keeps the panel";

    // Once the menu closes the exit rule applies as ever: 0.14 s outside, seen by the polls.
    menu->close();
    advance(NotchPlacement::exitPollInterval);
    advance(NotchPlacement::exitDelay - 0.01);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);
    advance(0.1);
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    // Deleting the menu by hand does not clash with its parent, since a QObject removes itself
    // from its parent's children when it is destroyed.
    delete menu;
}

// Polling stops while Qt marks the window as under the pointer, so an idle hovered panel costs no
// wake-ups. Closing then depends on the window's leave event starting the exit rule again.
TEST_F(Panel, APointerRestingOnTheHoveredPanelIsLeftAloneUntilItLeaves)
{
    installPanel();
    hoverOpen();
    pointer.setLocation(middle(window().frame()));
    // As Qt marks the window the pointer entered.
    window().setAttribute(Qt::WA_UnderMouse, true);
    // One interval lets the poll already running find the pointer on the panel and stop.
    advance(NotchPlacement::exitPollInterval);

    // Gone without a word to the panel: no poll looks, so it stays; its leave event starts the
    // exit rule at once.
    pointer.setLocation({50, 50});
    advance(10);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering) << "no poll while the pointer rests on the panel";
    // The mark is cleared before the event is sent, so the code handling the leave no longer finds
    // the pointer resting on the panel.
    window().setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    // sendEvent delivers before it returns, so the exit delay counts from this moment. No extra
    // poll interval is needed first: the panel is open at 0.13 s and closed at 0.15 s.
    QCoreApplication::sendEvent(&window(), &leave);
    advance(NotchPlacement::exitDelay - 0.01);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);
    advance(0.02);
    EXPECT_EQ(panel->placement().mode(), Mode::compact) << "closed 0.14 s after it left, at the poll that sees it";
}

// Closing while the pointer is still on the strip must not lead straight to reopening. The
// controller waits for the pointer to go away first, and polls for that itself, as no exit report
// may come.
TEST_F(Panel, AfterClosingOnTheStripHoverWaitsForThePointerToLeaveIt)
{
    installPanel();
    hoverOpen();
    panel->placement().close(); // as the menu or a toggle closes it, with the pointer still on the strip
    panel->placement().notchPointerChanged(true);
    advance(1);
    EXPECT_EQ(panel->placement().mode(), Mode::compact) << "no reopen while the pointer never left";

    // Leaving (the re-entry wait notices it) and coming back opens it again.
    pointer.setLocation({100, 100});
    // The pointer moved without an exit report, so a single re-entry poll has to notice it and end
    // the wait.
    advance(NotchPlacement::reentryPollInterval);
    EXPECT_EQ(clock.pendingCount(), 0u) << "the wait ends once the pointer is off the strip";
    pointer.setLocation(middle(strip().frame()));
    panel->placement().notchPointerChanged(true);
    advance(NotchPlacement::hoverOpenDelay + 0.001);
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);

    // An exit report clears the wait too.
    panel->placement().close();
    hoverOpen();
}

TEST_F(Panel, SettingsBringTheWindowsInLine)
{
    installPanel();
    hoverOpen();
    panel->setNotchEnabled(false);
    EXPECT_EQ(panel->placement().mode(), Mode::hidden) << "turning the strip off while hovering closes and hides";
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(strip().isVisible());
    panel->setNotchEnabled(true);
    EXPECT_EQ(panel->placement().mode(), Mode::compact);

    hoverOpen();
    // Switching hover off closes a panel that hover opened, and the report that follows must not
    // open it again.
    panel->placement().setOpensOnHover(false);
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    panel->placement().notchPointerChanged(true);
    advance(1);
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    panel->placement().setOpensOnHover(true);

    // Pinned: to active the panel stays where it is; to built-in it moves to that screen.
    screens.setDisplays({external(0), SimulatedScreens::builtInDisplay()});
    auto moved = SimulatedScreens::builtInDisplay();
    // The built-in display moves to x = 1920 and comes second in the list, so primary means the
    // external screen and the two choices lead to different places.
    moved.frame = moved.visibleFrame = Rect::make(1920, 0, 1512, 982);
    screens.setDisplays({external(0), moved});
    panel->placement().setDisplay(PanelDisplay::primary);
    panel->placement().show(std::nullopt, std::nullopt);
    // Kept for comparison: choosing active must leave the pinned window exactly here.
    const Rect onPrimary = window().frame();
    panel->placement().setDisplay(PanelDisplay::active);
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
    EXPECT_EQ(window().frame(), onPrimary);
    panel->placement().setDisplay(PanelDisplay::builtIn);
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
    EXPECT_EQ(panel->placement().anchorScreen()->id, moved.id);
    // Testing the window's middle proves the move to the other screen without fixing the exact
    // placement, which other tests cover.
    EXPECT_TRUE(moved.frame.contains(middle(window().frame())));
}

TEST_F(Panel, ScreenChangesReplaceOrCloseSoNoWindowIsLeftOnAMissingScreen)
{
    // Ties the notch to the built-in screen by id, so that removing that screen leaves no notch
    // behind for the strip to move to.
    defaults->setText(platform::screens::VirtualNotch::settingKey(), SimulatedScreens::builtInDisplay().id);
    screens.setDisplays({SimulatedScreens::builtInDisplay(), external(1512)});
    installPanel();
    panel->placement().show(std::nullopt, std::nullopt);
    ASSERT_EQ(panel->placement().anchorScreen()->id, SimulatedScreens::builtInDisplay().id);

    // The screen under an open panel goes: it closes, and the strip stays off the screen left.
    screens.removeDisplay(SimulatedScreens::builtInDisplay().id);
    EXPECT_EQ(panel->placement().mode(), Mode::hidden);
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(strip().isVisible());

    // It comes back: compact on it again. With a pinned display a pinned panel moves with it.
    screens.addDisplay(SimulatedScreens::builtInDisplay());
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    panel->placement().setDisplay(PanelDisplay::builtIn);
    panel->placement().show(std::nullopt, std::nullopt);
    // The id stays the same while the frame moves from x = 0 to x = 3432, so this is a moved
    // display and not a new one; strip and pinned panel must both follow.
    screens.changeDisplay(SimulatedScreens::builtInDisplay().id,
        [](auto& s) { s.frame = s.visibleFrame = Rect::make(3432, 0, 1512, 982); });
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
    EXPECT_EQ(strip().frame(), bridge(Rect::make(3432, 0, 1512, 982)));
    EXPECT_TRUE(panel->placement().anchorScreen()->frame.contains(middle(window().frame())));
}

// The wall clock jumps past the timer's end without running the scheduled tasks, as after sleep.
// The wake signal alone must end the timer and show the result in the strip.
TEST_F(Panel, AWakeSettlesTheFocusTimerAndItsEndShowsInTheStrip)
{
    installPanel();
    auto& focus = model->focusCycle();
    ASSERT_TRUE(focus.startSingle(clock.now().adding(60)));
    // The timer was due at 60 s and the wall clock now reads 90 s, so it is 30 s overdue when the
    // wake arrives.
    clock.setWall(clock.now().adding(90)); // slept past the deadline; its task has not fired yet
    wake.wake();
    EXPECT_FALSE(focus.progress());
    ASSERT_TRUE(panel->glances().glance());
    const auto* activity = panel->glances().glance()->as<NotchActivity>();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->title, QStringLiteral("Focus done"));
    EXPECT_EQ(activity->detail, QStringLiteral("Timer"));
    EXPECT_EQ(activity->tone, NotchActivity::Tone::signal);
    EXPECT_EQ(strip().frame().height(), 32 + NotchPlacement::dropHeight) << "an activity drops the strip";
    // The activity ends first and the strip stays down for a short while after it, so its height
    // is checked only after the second wait.
    advance(NotchGlances::segmentEndDuration);
    EXPECT_FALSE(panel->glances().glance());
    advance(NotchGlances::dropReturnDelay);
    EXPECT_EQ(strip().frame().height(), 32);
}

TEST_F(Panel, SoundChangesShowALevelOrTheNewOutput)
{
    installPanel();
    const OutputDevice speakers{1, QStringLiteral("speakers"), QStringLiteral("Speakers")};
    const OutputDevice headset{2, QStringLiteral("headset"), QStringLiteral("Headset")};
    // Builds one side of a change. An empty optional means there is no current output, or that its
    // volume or mute state is not known.
    const auto state = [](std::vector<OutputDevice> outputs, std::optional<quint32> current,
                           std::optional<double> volume, std::optional<bool> muted) {
        return AudioState{std::move(outputs), current, volume, muted};
    };
    enum class Kind { sound, activity };
    struct Case {
        const char* what;
        AudioState before, after;
        std::optional<Kind> shows;
    };
    // A change of output takes the activity form even with an equal volume. A longer device list
    // alone shows nothing, and neither does a volume that appears while there is no current
    // output.
    const std::vector<Case> cases{
        {"volume on the same output", state({speakers}, 1, 0.5, false), state({speakers}, 1, 0.7, false), Kind::sound},
        {"muted on the same output", state({speakers}, 1, 0.5, false), state({speakers}, 1, 0.5, true), Kind::sound},
        {"only the device list", state({speakers}, 1, 0.5, false), state({speakers, headset}, 1, 0.5, false),
            std::nullopt},
        {"another output", state({speakers, headset}, 1, 0.5, false), state({speakers, headset}, 2, 0.5, false),
            Kind::activity},
        {"no output at all", state({}, std::nullopt, std::nullopt, std::nullopt),
            state({}, std::nullopt, 0.3, std::nullopt), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        advance(10); // the previous glance is over
        // The model's signal is emitted directly with both states, so the test needs no sound
        // device and controls exactly what differs.
        emit model->audioChanged(c.before, c.after);
        // This check must stop the test on a mismatch, because the code below dereferences the
        // glance.
        ASSERT_EQ(panel->glances().glance().has_value(), c.shows.has_value());
        if (!c.shows)
            continue;
        const Glance& glance = *panel->glances().glance();
        if (*c.shows == Kind::sound) {
            const auto* sound = glance.as<Glance::Sound>();
            ASSERT_TRUE(sound);
            // Both rows that expect a sound glance carry a volume and a mute state, so these
            // optionals can be dereferenced; 0.7, for instance, is expected as 70.
            EXPECT_EQ(sound->percent, Measures::percent(*c.after.volume));
            EXPECT_EQ(sound->muted, *c.after.muted);
        } else {
            const auto* activity = glance.as<NotchActivity>();
            ASSERT_TRUE(activity);
            EXPECT_EQ(activity->title, QStringLiteral("Headset"));
            EXPECT_EQ(activity->detail, QStringLiteral("Sound output"));
        }
    }
}

// Stored output assignments with no stored rules turn automatic layouts on. Rules already stored
// win even when they are off, so a choice to switch the feature off is not undone at the next
// start.
TEST_F(Panel, OutputLayoutsFromBeforeAnyRuleSwitchAutomaticLayoutsOnOnce)
{
    struct Case {
        const char* what;
        bool assignments;
        bool rulesStored;
        bool enabled;
    };
    for (const Case& c : {Case{"assignments, no rules yet", true, false, true},
             Case{"assignments, rules stored off", true, true, false}, Case{"no assignments", false, false, false}}) {
        SCOPED_TRACE(c.what);
        // Both keys are cleared because the previous row, or the panel it installed, may have
        // written them.
        defaults->remove(NotchLayouts::smartLayoutsKey);
        defaults->remove(NotchLayouts::outputLayoutsKey);
        if (c.assignments) {
            OutputLayouts layouts;
            layouts.assign(QStringLiteral("music"), QStringLiteral("usb"));
            defaults->setData(NotchLayouts::outputLayoutsKey, encode(layouts));
        }
        if (c.rulesStored)
            defaults->setData(NotchLayouts::smartLayoutsKey, encode(SmartLayoutPreferences{}));
        installPanel();
        EXPECT_EQ(panel->layouts().smartLayouts().preferences().enabled, c.enabled);
        // The rules key must exist if it was stored before or if the switch has just been made.
        // With no assignments nothing is written, which leaves the question open for a later
        // start.
        EXPECT_EQ(defaults->contains(NotchLayouts::smartLayoutsKey), c.enabled || c.rulesStored);
    }
}

TEST_F(Panel, InstallingTwiceWiresNothingTwiceAndKeepsTheLastCallback)
{
    installPanel();
    QuickPanelWindow* first = panel->placement().window();
    std::vector<Module> second;
    // The second install passes a different callback. The window must be the same object as
    // before, and opening a module must reach the new callback once and the old one not at all.
    panel->install(*model, [&second](Module m) { second.push_back(m); });
    EXPECT_EQ(panel->placement().window(), first);
    panel->open(Module::storage);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(second, std::vector<Module>{Module::storage});
}

TEST_F(Panel, StaleTasksNeverActAfterTheControllerIsGone)
{
    installPanel();
    // Lets work scheduled by the installation run out, so the count taken next is a steady
    // baseline.
    advance(1);
    const auto before = clock.pendingCount();
    pointer.setLocation(middle(strip().frame()));
    panel->placement().notchPointerChanged(true);                        // a pending hover open
    panel->showNotice(QStringLiteral("timer"), QStringLiteral("Hello")); // a glance that ends later
    EXPECT_EQ(clock.pendingCount(), before + 2);
    // Destroying the controller has to cancel its own two tasks; one left on the clock could later
    // run against a destroyed object. Going back to the baseline also shows that nobody else's
    // tasks were removed.
    panel.reset();
    EXPECT_EQ(clock.pendingCount(), before) << "both were cancelled with the controller";
}

} // namespace
} // namespace vesk::test
