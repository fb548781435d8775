// The settings window on a private X server with openbox: minimised by the window manager, it comes
// back by each way in (the dashboard sidebar's Settings, Ctrl+, and the menu item). The checks run
// in a child process on Qt's xcb platform.
#include "tests/shell/app/AppFixture.h"

#include "app/settings/VeskSettings.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>

namespace vesk::test {
namespace {

constexpr int waitMs = 10'000;

class SettingsWindowX11 : public AppFixture {
protected:
    void runOnDisplay()
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1512x982")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        runInDisplayChild(display);
    }

    // Shown as the window manager holds it: mapped, and neither iconic nor hidden.
    static bool showing(QWidget& window)
    {
        return mapped(window) && !window.isMinimized()
            && !xprop(window, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }

    // Shown and holding the keys, as the window manager and Qt both see it. Qt asks for the keys
    // only once it has seen its window mapped, so a window minimised before then would come back
    // by that late request rather than by the way in under test.
    static bool inFront(QWidget& window)
    {
        return showing(window) && activeWindow() == window.winId() && window.isActiveWindow();
    }

    static QAction* settingsItem(QMainWindow& dashboard)
    {
        auto* bar = qobject_cast<QMenuBar*>(dashboard.menuWidget());
        if (!bar)
            return nullptr;
        for (auto* menu : bar->findChildren<QMenu*>())
            for (auto* action : menu->actions())
                if (action->text() == QStringLiteral("Settings…"))
                    return action;
        return nullptr;
    }
};

TEST_F(SettingsWindowX11, EachWayInRestoresTheMinimisedWindow)
{
    if (!isDisplayChild())
        return runOnDisplay();
    app->launch({});
    settle();
    app->lifecycle().presentDashboard();
    settle();
    QMainWindow* dashboard = app->lifecycle().dashboardWindow();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(*dashboard); }, waitMs));
    auto* sidebarSettings = dashboard->findChild<QAbstractButton*>(QStringLiteral("dashboard-settings"));
    ASSERT_NE(sidebarSettings, nullptr);
    QAction* menuItem = settingsItem(*dashboard);
    ASSERT_NE(menuItem, nullptr);

    auto& settings = app->settings();
    app->showSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFront(settings); }, waitMs));

    const struct {
        const char* way;
        std::function<void()> enter;
    } cases[] = {
        {"the sidebar's Settings", [&] { sidebarSettings->click(); }},
        {"Ctrl+, in the dashboard",
            [&] {
                // The key goes to the active window: the dashboard, as after a click on it.
                dashboard->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return activeWindow() == dashboard->winId() && dashboard->isActiveWindow(); }, waitMs));
                ASSERT_EQ(
                    runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")}), 0);
            }},
        {"the menu item", [&] { menuItem->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_EQ(runXClient(QStringLiteral("xdotool"),
                      {QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(settings.winId())}),
            0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return settings.isMinimized() && !mapped(settings); }, waitMs))
            << xprop(settings, "WM_STATE").toStdString();
        c.enter();
        settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return inFront(settings); }, waitMs))
            << xprop(settings, "WM_STATE").toStdString() << xprop(settings, "_NET_WM_STATE").toStdString();
    }
}

} // namespace
} // namespace vesk::test
