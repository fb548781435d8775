// The launcher on a real X server: Alt+Space through the key grabs on Qt's own connection, the
// panel placed and activated, typing and Escape; and with openbox, whose own
// keys take Alt+Space, the refused grab and the tray menu's way in. The checks run in a display
// child.
#include "app/notch/NotchCommands.h"
#include "app/notch/StatusMenu.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/launcher/LauncherModel.h"
#include "app/tools/launcher/LauncherPanel.h"
#include "platform/keys/linux/X11KeyGrabs.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/notch/PanelFixture.h"
#include "tests/support/SimulatedLauncher.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

namespace vesk::test {
namespace {

// Checks the launcher's hot key, placement, typing and window properties against a real X server.
// Each test body is entered twice: the first process starts a private display and runs the test
// again in a child on it, and only the child goes past the isDisplayChild() check. There install()
// joins real key grabs, screens, pointer and windows to simulated parts. Input comes from xdotool,
// a separate client, so its effects arrive some time later and are waited for with until() before
// anything is read.
constexpr int patience = 15000;

// True only when the tool ran and exited with 0, so callers assert it before waiting for an
// effect.
bool xdotool(const QStringList& arguments)
{
    return runXClient(QStringLiteral("xdotool"), arguments) == 0;
}

class LauncherX11 : public PanelFixture {
protected:
    // The launcher was installed on the panel, so it goes first. The panel belongs to the base
    // fixture and would otherwise outlive the key grabs, screens and simulated parts declared
    // here.
    void TearDown() override
    {
        launcher.reset();
        panel.reset();
    }

    // A display that cannot start skips the test, but a window manager that cannot start fails it.
    // Tests return right after this call, so the parent never runs the checks itself.
    void runOnDisplay(bool windowManager)
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        if (windowManager) {
            ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        }
        runInDisplayChild(display);
    }

    // The order matters: the pointer is built on the screens, the controller on both, and the
    // notch panel has to exist before the launcher is installed on it. The notch is given a plain
    // pointer; the fixture keeps ownership.
    LauncherController& install()
    {
        realScreens = std::make_unique<platform::screens::LinuxScreens>(*defaults);
        realPointer = std::make_unique<platform::screens::LinuxPointer>(*realScreens);
        launcher = std::make_unique<LauncherController>(
            LauncherController::Platform{clock, executor, *defaults, keys, *realScreens, *realPointer, realWindows,
                parts.workspace, parts.clientWindows, parts.keepAwake, parts.sampler, *QGuiApplication::clipboard(),
                TestEnvironment::current().home(), TestEnvironment::current().dataHome()});
        auto& notch = installPanel();
        launcher->install(notch, *model);
        notch.commands().setLauncher(launcher.get());
        return *launcher;
    }

    // Settles before each look at the condition, and gives up with false after 15000 ms, so the
    // result has to be asserted.
    bool until(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                settle();
                return done();
            },
            patience);
    }

    // Where the panel stands, in the display's pixels, on the screen under `pointer`.
    QRect expected(QPoint pointer) const
    {
        // The pointer goes from Qt's coordinates into the screens' own space to find its screen,
        // and the frame is converted back the same way.
        const Point at = realScreens->space().fromQt(QPointF(pointer));
        for (const auto& screen : realScreens->screens()) {
            if (screen.frame.contains(at))
                return realScreens->space().toQt(LauncherController::frameOn(screen)).toRect();
        }
        // No screen holds the point: the empty rectangle cannot match a panel that is on screen,
        // so the comparison fails.
        return {};
    }

    SimulatedLauncher parts;
    platform::keys::X11KeyGrabs keys;
    platform::windows::LinuxWindows realWindows;
    // Declared before the pointer and the controller, which refer to it, so it is destroyed after
    // them.
    std::unique_ptr<platform::screens::LinuxScreens> realScreens;
    std::unique_ptr<platform::screens::LinuxPointer> realPointer;
    std::unique_ptr<LauncherController> launcher;
};

TEST_F(LauncherX11, AltSpaceOpensThePanelUnderThePointerThatTypesAndEscapeHides)
{
    if (!isDisplayChild())
        return runOnDisplay(false);
    auto& controller = install();
    ASSERT_FALSE(controller.hotKeyFailed());
    // Moved before the hot key, since the panel is placed on the screen under the pointer at that
    // time.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+space")}));
    // The controller's own state is not enough: the window must also be mapped on the server
    // before its place can be read.
    ASSERT_TRUE(until([&] { return controller.isShown() && mapped(*controller.window()); }));
    EXPECT_EQ(onScreen(*controller.window()), expected({300, 200}));
    EXPECT_EQ(onScreen(*controller.window()).size(), QSize(620, 440));
    EXPECT_TRUE(xprop(*controller.window(), "WM_NAME").contains(QStringLiteral("Tallowmere Launcher")));

    // The panel took the keys: typing fills the field and searches.
    // Without a window manager nobody keeps _NET_ACTIVE_WINDOW: the input focus tells.
    ASSERT_TRUE(until([&] { return controller.window()->isActiveWindow(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("12*3")}));
    // The characters arrive one by one, so the full query is awaited before the field and the
    // results are compared. 12*3 then has 36 as its first result.
    ASSERT_TRUE(until([&] { return controller.model()->query() == QStringLiteral("12*3"); }));
    auto* field = controller.window()->findChild<QLineEdit*>(QStringLiteral("launcher-field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("12*3"));
    ASSERT_FALSE(controller.model()->results().empty());
    EXPECT_EQ(controller.model()->results().front().title, QStringLiteral("36"));

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(until([&] { return !controller.isShown() && !mapped(*controller.window()); }));
}

TEST_F(LauncherX11, UnderOpenboxTheGrabIsRefusedAndTheTrayMenuOpensTheLauncher)
{
    if (!isDisplayChild())
        return runOnDisplay(true);
    auto& controller = install();
    EXPECT_TRUE(controller.hotKeyFailed());

    auto* menu = panel->commands().statusItem()->contextMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is not popped up here, so the signal is sent by hand for whatever updates the items
    // before they are read.
    emit menu->aboutToShow();
    // The window manager holds Alt+Space, so the item does not offer it.
    QAction* open = nullptr;
    for (auto* action : menu->actions()) {
        EXPECT_NE(action->text(), QStringLiteral("Launcher (Alt+Space)"));
        if (action->text() == QStringLiteral("Launcher"))
            open = action;
    }
    ASSERT_NE(open, nullptr);
    // Triggering a disabled action does nothing, which would show only as a timeout below.
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    ASSERT_TRUE(until([&] { return controller.isShown() && mapped(*controller.window()); }));
    EXPECT_EQ(controller.model()->page(), LauncherPage::search);
    // Read here and not in the other test, because it is the window manager that keeps this
    // property on a mapped window.
    const QString state = xprop(*controller.window(), "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    // 4294967295 is 0xFFFFFFFF, which in the window manager hints means that the window is on all
    // desktops.
    EXPECT_TRUE(xprop(*controller.window(), "_NET_WM_DESKTOP").contains(QStringLiteral("4294967295")));
}

} // namespace
} // namespace vesk::test
