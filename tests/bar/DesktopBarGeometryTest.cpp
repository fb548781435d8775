// The bar's size and place on its screen, moves and live resizes, in y-up points.
#include "tests/bar/BarFixture.h"

#include "app/panel/PanelServices.h"

using namespace vesk;
using namespace vesk::test;
using M = DesktopBarModule;

class BarGeometry : public BarFixture {};

// Each row holds an edit to the configuration, the screen's visible area and the frame the bar
// must then take. Displays and configuration are set before installBar() in each pass, so the bar
// finds them when it is installed.
TEST_F(BarGeometry, FramesFollowModulesScaleOrientationAndPlacement)
{
    struct Case {
        const char* what;
        std::function<void(DesktopBarConfiguration&)> edit;
        Rect visible;
        Rect frame;
    };
    // y runs upwards, so the lowest 25 points of the screen lie outside the visible area. A
    // centred bar starts at (1440 − 662) / 2 = 389 and stands 8 points above that edge, at 33.
    const Rect standard = Rect::make(0, 25, 1440, 875);
    // Halves are rounded in the origin: at scale 1.5 the length is 993 and (1440 − 993) / 2 =
    // 223.5 becomes 224; for the vertical bar 25 + (875 − 552) / 2 = 186.5 becomes 187.
    const std::vector<Case> cases{
        {"centred", [](auto&) {}, standard, Rect::make(389, 33, 662, 64)},
        {"at scale 1.5, halves away from zero", [](auto& c) { c.scale = 1.5; }, standard, Rect::make(224, 33, 993, 96)},
        {"left", [](auto& c) { c.placement = DesktopBarPlacement::left; }, standard, Rect::make(12, 33, 662, 64)},
        {"right", [](auto& c) { c.placement = DesktopBarPlacement::right; }, standard,
            Rect::make(1440 - 12 - 662, 33, 662, 64)},
        {"free without an anchor stands centred", [](auto& c) { c.placement = DesktopBarPlacement::free; }, standard,
            Rect::make(389, 33, 662, 64)},
        {"vertical", [](auto& c) { c.orientation = DesktopBarOrientation::vertical; }, standard,
            Rect::make(676, 187, 88, 552)},
        {"vertical on a short screen is cut", [](auto& c) { c.orientation = DesktopBarOrientation::vertical; },
            Rect::make(0, 25, 1440, 500), Rect::make(676, 25 + 250 - 238, 88, 476)},
        {"longer than the screen is cut, the thickness stays",
            [](auto& c) {
                // At 1.6 these seven modules need more than the screen's 1000 points, so the
                // length is held to 1000 − 2 × 12 = 976. The thickness is still the full 64 × 1.6
                // = 102.4, so sizes are not rounded to whole points as origins are.
                c.modules = {M::apps, M::clock, M::music, M::sound, M::power, M::session, M::smart};
                c.scale = 1.6;
            },
            Rect::make(0, 25, 1000, 875), Rect::make(12, 33, 976, 102.4)},
        {"an empty list keeps the fixed items", [](auto& c) { c.modules = {}; }, standard,
            Rect::make(663, 33, 114, 64)},
        {"an anchor far outside 0...1 stands as if clamped",
            [](auto& c) {
                // The fractions 7 and −3 act as 1 and 0: the bar stands at the right end of its
                // free width, 1440 − 662 = 778, and directly on the edge at 25, without the
                // margins of 12 and 8 points that the fixed placements keep.
                c.placement = DesktopBarPlacement::free;
                c.anchor = DeskDisplayAnchor{laptop().id, 7, -3};
            },
            standard, Rect::make(1440 - 662, 25, 662, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = laptop();
        s.visibleFrame = c.visible;
        screens.setDisplays({s});
        store(shown(c.edit));
        DesktopBarController& bar = installBar();
        EXPECT_EQ(bar.deskFrame(), c.frame);
        // The monitor is not among the displays set for this case, and the answer must still be
        // the frame the window really has.
        EXPECT_EQ(bar.frameOnDesk(monitor()), c.frame) << "a window's frame whatever screen is asked about";
    }
}

TEST_F(BarGeometry, UnscaledLengthAddsTheModulesAlongTheBar)
{
    // No configuration is stored, so these are the lengths for the default modules. They differ by
    // orientation, so a length has to be asked for again after the bar is turned.
    DesktopBarController& bar = installBar();
    EXPECT_EQ(bar.unscaledLength(), 662);
    bar.setOrientation(DesktopBarOrientation::vertical);
    EXPECT_EQ(bar.unscaledLength(), 552);
}

TEST_F(BarGeometry, AFreeBarFollowsItsAnchorsDisplayAwayAndBack)
{
    screens.setDisplays({laptop(), monitor()});
    store(shown([](auto& c) {
        // An anchor holds fractions of the room the bar leaves free, not points, so it can be
        // carried to another screen: on the laptop 0.5 of 1440 − 662 gives 389, and 1 of 875 − 64
        // gives 811, counted from the edge at 25.
        c.placement = DesktopBarPlacement::free;
        c.anchor = DeskDisplayAnchor{monitor().id, 0.5, 1};
    }));
    DesktopBarController& bar = installBar();
    // On the monitor: free width 1920 − 662, height 1080 − 64.
    EXPECT_EQ(bar.deskFrame(), Rect::make(1440 + 629, 1016, 662, 64));
    screens.setDisplays({laptop()});
    EXPECT_EQ(bar.deskFrame(), Rect::make(389, 25 + 811, 662, 64)) << "the same fractions on the chosen screen";
    screens.setDisplays({laptop(), monitor()});
    EXPECT_EQ(bar.deskFrame(), Rect::make(1440 + 629, 1016, 662, 64));
    EXPECT_EQ(bar.anchor()->display, monitor().id) << "the anchor is not rewritten";
}

TEST_F(BarGeometry, WithoutAWindowFrameOnDeskIsTheFrameOnThatScreen)
{
    store([] {
        DesktopBarConfiguration c;
        c.placement = DesktopBarPlacement::free;
        c.anchor = DeskDisplayAnchor{QStringLiteral("gone"), 0.5, 0};
        c.scale = 1.5;
        return c;
    }());
    DesktopBarController& bar = installBar();
    ASSERT_FALSE(bar.deskFrame());
    // With no window to ask, the frame is worked out from the configuration and the screen passed
    // in. The anchor names another display, yet its fractions apply: half of 1920 − 993 is 463.5,
    // rounded to 464, from the monitor's left edge at 1440.
    EXPECT_EQ(bar.frameOnDesk(monitor()), Rect::make(1440 + 464, 0, 993, 96));
}

TEST_F(BarGeometry, PlacingPinsAFreeAnchorAndOrientationKeepsTheLowerLeftCorner)
{
    DesktopBarController& bar = installBar();
    // deskFrame() is empty without a window, so the bar must be enabled before its frame is
    // dereferenced below.
    bar.setEnabled(true);
    bar.place({100, 200}, laptop());
    EXPECT_EQ(bar.placement(), DesktopBarPlacement::free);
    EXPECT_EQ(bar.deskFrame()->origin, (Point{100, 200}));
    EXPECT_EQ(stored()->anchor->display, laptop().id);

    bar.setOrientation(DesktopBarOrientation::vertical);
    EXPECT_EQ(bar.deskFrame(), Rect::make(100, 200, 88, 552));
    // A place with an origin that is not finite leaves the bar free without an anchor: centred.
    bar.place({std::nan(""), 0}, laptop());
    EXPECT_FALSE(bar.anchor());
    EXPECT_EQ(bar.deskFrame()->origin.x, 676);
}

TEST_F(BarGeometry, APreviewGrowsAHorizontalBarFromItsLowerLeftAndAVerticalOneFromItsTop)
{
    DesktopBarController& bar = installBar();
    bar.setEnabled(true);
    bar.place({100, 33}, laptop());
    // The spy is made after setEnabled() and place(), so whatever those two report stays out of
    // the counts.
    QSignalSpy edited(&bar, &DesktopBarController::userEdited);
    bar.beginResizing();
    bar.previewScale(1.2);
    EXPECT_EQ(bar.deskFrame()->origin, (Point{100, 33}));
    EXPECT_NEAR(bar.deskFrame()->size.width, 662 * 1.2, 1e-9);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(stored()->scale, std::nullopt) << "nothing stored while resizing";
    bar.finishResizing();
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(stored()->scale, 1.2);
    bar.finishResizing();
    EXPECT_EQ(edited.count(), 1) << "a second finish does nothing";

    bar.setScale(1);
    bar.setOrientation(DesktopBarOrientation::vertical);
    // The lower edge is put at 148 so that the top stands at 700. Growing to 552 × 1.2 = 662.4
    // with the top held brings the lower edge to about 37.6, still above the visible area's edge
    // at 25, so the screen's limits do not disturb the check.
    bar.place({100, 700 - 552}, laptop());
    ASSERT_EQ(bar.deskFrame()->maxY(), 700);
    bar.beginResizing();
    bar.previewScale(1.2);
    EXPECT_NEAR(bar.deskFrame()->maxY(), 700, 0.5);
    EXPECT_EQ(bar.deskFrame()->origin.x, 100);
    bar.finishResizing();
}

TEST_F(BarGeometry, AResizeWhoseScreenWentChangesOnlyTheScale)
{
    screens.setDisplays({laptop(), monitor()});
    store(shown([](auto& c) { c.display = DesktopBarDisplay::primary; }));
    DesktopBarController& bar = installBar();
    // x 1500 lies on the monitor, which starts at 1440, so the anchor names the display that goes
    // away in the middle of the resize. The preview may then change the scale but must not pin the
    // bar to another screen.
    bar.place({1500, 100}, monitor());
    bar.beginResizing();
    screens.setDisplays({laptop()});
    bar.previewScale(1.5);
    EXPECT_EQ(bar.scale(), 1.5);
    EXPECT_EQ(bar.anchor()->display, monitor().id);
    bar.finishResizing();
}

TEST_F(BarGeometry, WhileTheDragGripHoldsTheWindowUpdatesLeaveItsFrame)
{
    store(shown([](auto&) {}));
    DesktopBarController& bar = installBar();
    bar.beginDragging();
    bar.window()->setFrameOrigin({500, 400});
    // Two reasons for a new layout arrive in the middle of the drag: a launched application and a
    // changed visible area. Time is then advanced so that delayed work gets its turn too, and the
    // frame must still be where the grip put it.
    watch.applicationLaunched();
    screens.changeDisplay(laptop().id, [](auto& s) { s.visibleFrame = Rect::make(0, 20, 1440, 880); });
    advance(1);
    EXPECT_EQ(bar.deskFrame()->origin, (Point{500, 400}));
    QSignalSpy edited(&bar, &DesktopBarController::userEdited);
    bar.finishDragging();
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(bar.placement(), DesktopBarPlacement::free);
    EXPECT_EQ(bar.deskFrame()->origin, (Point{500, 400}));
}

TEST_F(BarGeometry, TheModelHearsTheShownModules)
{
    store(shown([](auto& c) { c.modules = {M::power, M::clock}; }));
    installBar();
    // Sets are compared, so the stored order, power before clock, plays no part.
    EXPECT_EQ(model->desktopBarModules(), (std::set{M::power, M::clock}));
    EXPECT_TRUE(model->barMetering());
    vesk::PanelMusicServices& music = model->services().music();
    EXPECT_FALSE(music.barFollowsPlayer());
    bar().toggle(M::power);
    EXPECT_EQ(model->desktopBarModules(), (std::set{M::clock}));
    EXPECT_FALSE(model->barMetering());
    // The player's notices are followed while the bar shows what they tell.
    for (const auto module : {M::music, M::smart}) {
        // Clock stays in the list throughout, so the toggled module is never the only one shown.
        bar().toggle(module);
        EXPECT_TRUE(music.barFollowsPlayer());
        bar().toggle(module);
        EXPECT_FALSE(music.barFollowsPlayer());
    }
    bar().toggle(M::music);
    bar().setEnabled(false);
    EXPECT_FALSE(music.barFollowsPlayer()) << "a hidden bar shows no player";
}
