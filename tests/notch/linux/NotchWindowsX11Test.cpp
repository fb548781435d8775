// The strip and the panel as real windows on a private X server with openbox: the pointer, moved
// and clicked through XTest (xdotool), opens them at their place and level, and the panel's music
// look menu places the Live Music player. The checks run in a child process on Qt's xcb platform.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/PlayerFootprint.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "platform/workspace/linux/GioWorkspace.h"
#include "shared/NotchPresets.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/MenuRows.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

namespace vesk::test {
namespace {

using Mode = QuickPanelController::Mode;

void pointerTo(int x, int y)
{
    ASSERT_EQ(
        runXClient(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)}),
        0);
}

class NotchWindows : public ModelFixture {
protected:
    // The parent's part: this test again in a child on a private display with openbox.
    void runOnDisplay()
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        runInDisplayChild(display);
    }

    std::unique_ptr<QuickPanelController> makePanel()
    {
        return std::make_unique<QuickPanelController>(
            QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake, [] {
                                               QPixmap image(16, 16);
                                               image.fill(Qt::black);
                                               return QIcon(image);
                                           }});
    }

    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    platform::screens::LinuxPointer pointer{screens};
    platform::wake::SimulatedWake wake;
};

TEST_F(NotchWindows, APointerOnTheStripOpensThePanelUnderItAndAClickPinsIt)
{
    if (!isDisplayChild())
        return runOnDisplay();
    make();
    auto made = makePanel();
    QuickPanelController& panel = *made;
    pointerTo(100, 500);
    panel.install(*model, {});
    settle();
    ASSERT_EQ(panel.placement().mode(), Mode::compact);
    QuickPanelWindow& strip = *panel.placement().bridgeWindow();
    QuickPanelWindow& window = *panel.placement().window();

    // The strip: over the virtual notch at the top edge, a dock the window manager leaves alone.
    const QRect stripRect(640 - 124, 0, 248, 32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(strip) && onScreen(strip) == stripRect; }, 10000))
        << xprop(strip, "_NET_WM_WINDOW_TYPE").toStdString();
    EXPECT_TRUE(xprop(strip, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    EXPECT_FALSE(mapped(window));

    // The pointer comes onto the strip: its enter report starts the open delay on the clock.
    const auto before = clock.pendingCount();
    pointerTo(640, 16);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > before; }, 10000));
    clock.advance(NotchPlacement::hoverOpenDelay + 0.001);
    ASSERT_EQ(panel.placement().mode(), Mode::hovering);
    // Four instruments: 723 by 222 points hanging from the strip, above ordinary windows, not key.
    const QRect panelRect(qRound(640 - 723 / 2.0), 32, 723, 222);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(window) && onScreen(window) == panelRect; }, 10000))
        << onScreen(window).x() << "," << onScreen(window).y();
    EXPECT_TRUE(xprop(window, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    EXPECT_NE(activeWindow(), window.winId());

    // Into the panel and out again: it closes once the pointer stayed outside.
    pointerTo(640, 150);
    clock.advance(1);
    EXPECT_EQ(panel.placement().mode(), Mode::hovering);
    pointerTo(100, 600);
    clock.advance(0.3);
    EXPECT_EQ(panel.placement().mode(), Mode::compact);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mapped(window); }, 10000));

    // A click on the strip pins the panel and gives it the keys, so Escape closes it.
    pointerTo(640, 16);
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.placement().mode() == Mode::pinned; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(window) && activeWindow() == window.winId(); }, 10000));
    EXPECT_NE(activeWindow(), strip.winId());
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.placement().mode() == Mode::compact; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mapped(window); }, 10000));
}

// "Place Live Music on This Display" from the open panel's music look menu: the main program's
// controller starts a copy of the built helper, whose player window shows inside the display.
TEST_F(NotchWindows, TheMusicLookMenuPlacesLiveMusicOnThisDisplay)
{
    if (!isDisplayChild())
        return runOnDisplay();
    // A copy of the built helper, so that no helper another test started is among those found.
    const QString helper = TestEnvironment::current().makeFolder(QStringLiteral("install/lib/tallowmere"))
        + QStringLiteral("/tallowmere-live-music");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-live-music"), helper));
    QFile(helper).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    NotchPresets presets;
    presets.manual = {Module::music, Module::audio};
    defaults->setData(NotchLayouts::presetsKey, encode(presets));
    make();
    platform::workspace::GioWorkspace workspace;
    // The container of the build's App Group, where the built helper looks.
    DesktopMusicStore helperStore{VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP))};
    DesktopMusicController player(DesktopMusicController::Platform{
        helperStore, clock, *defaults, screens, nullptr, &workspace, false, [] {}, QStringLiteral("42"), helper, 4242});
    player.install(*model);
    auto made = makePanel();
    QuickPanelController& panel = *made;
    panel.install(*model, {});
    panel.setDesktopMusic(&player);
    panel.placement().show(std::nullopt, std::nullopt);
    settle();
    auto* look = panel.placement().window()->findChild<MusicAppearanceMenu*>(QStringLiteral("music-appearance-notch"));
    ASSERT_NE(look, nullptr);
    look->populate();
    QAction* place = test::row(*look->menu(), MusicAppearanceMenu::placeTitle);
    ASSERT_NE(place, nullptr);
    place->trigger();

    // The helper runs and reports its window, which stands inside the display's visible frame.
    std::optional<PlayerFootprint> footprint;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return (footprint = helperStore.read<PlayerFootprint>(DesktopMusicStore::Key::footprint)).has_value();
        },
        15000));
    EXPECT_EQ(workspace.runningHelpers(helper).size(), 1u);
    const Rect visible = screens.mainScreen()->visibleFrame;
    EXPECT_GE(footprint->frame.minX(), visible.minX());
    EXPECT_LE(footprint->frame.maxX(), visible.maxX());
    EXPECT_GE(footprint->frame.minY(), visible.minY());
    EXPECT_LE(footprint->frame.maxY(), visible.maxY());
    QString out;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            out.clear();
            return runXClient(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), QString::number(footprint->pid), QStringLiteral("--name"),
                           QStringLiteral("^Desktop Music$")},
                       &out)
                == 0
                && !out.trimmed().isEmpty();
        },
        10000));

    // Switched off again, the helper ends.
    panel.setDesktopMusic(nullptr);
    player.setEnabled(false);
    const std::int64_t pid = footprint->pid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.hasEnded(pid); }, 10000));
}

} // namespace
} // namespace vesk::test
