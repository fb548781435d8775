#pragma once

// The widget host as its program composes it, around the built plug-in, with its socket, for the
// tests that run it on a private display.
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/LocalServer.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/login/SimulatedLoginItems.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/DesktopWidgetWindow.h"
#include "platform/widgets/host/DesktopWidgets.h"
#include "platform/widgets/host/LocalWidgetCenter.h"
#include "platform/widgets/host/WidgetHost.h"
#include "platform/widgets/host/WidgetStore.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <gtest/gtest.h>

#include <memory>

namespace vesk::test {

// Starts a private display with openbox and runs the calling test again in a child on it.
inline void startDisplayAndRunChild()
{
    PrivateDisplay display;
    if (!display.start(QStringLiteral("1280x800")))
        GTEST_SKIP() << display.error().toStdString();
    ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    runInDisplayChild(display);
}

// The face of a placed widget; none while it has no window.
inline QWidget* content(platform::widgets::DesktopWidgets& desktop, const QUuid& id)
{
    auto* window = desktop.window(id);
    return window ? &window->content() : nullptr;
}

// Clicks the middle of `widget` with the real pointer, as a user does; false when xdotool fails.
inline bool clickOnScreen(const QWidget& widget)
{
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    return runXClient(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                   QStringLiteral("1")})
        == 0;
}

struct Host {
    platform::clock::SystemClock clock;
    platform::widgets::WidgetHost plugin{QStringLiteral(VESK_WIDGET_PLUGIN)};
    platform::widgets::WidgetStore store{
        TestEnvironment::current().configHome() + QStringLiteral("/gr.marovin.vesk.widget/widgets.json")};
    platform::windows::LinuxWindows windows;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::LinuxScreens screens{*defaults};
    platform::login::SimulatedLoginItems login;
    platform::appearance::SimulatedDesktopAppearance appearance;
    platform::intents::IntentRegistry intents;
    platform::ipc::MainProgramClient mainProgram{clock};
    // The built programs' group, which this test program does not carry.
    platform::ipc::Endpoint endpoint{qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral(VESK_APP_GROUP),
        QStringLiteral("gr.marovin.vesk.widget")};
    platform::ipc::LocalServer server{endpoint, clock};
    std::unique_ptr<platform::widgets::DesktopWidgets> desktop;
    std::unique_ptr<platform::widgets::LocalWidgetCenter> center;

    platform::widgets::DesktopWidgets& start()
    {
        EXPECT_TRUE(plugin.load()) << plugin.errorString().toStdString();
        desktop = std::make_unique<platform::widgets::DesktopWidgets>(platform::widgets::DesktopWidgets::Parts{
            *plugin.extension(), store, clock, windows, screens, login, appearance, intents, mainProgram});
        center = std::make_unique<platform::widgets::LocalWidgetCenter>(*desktop);
        plugin.extension()->registerIntents(intents, *center);
        server.handle<platform::ipc::ReloadRequest>([this](const platform::ipc::ReloadRequest& request) {
            desktop->reload(request.kinds);
            return platform::ipc::Reply::success();
        });
        EXPECT_EQ(server.listen(), platform::ipc::LocalServer::Start::listening) << server.errorString().toStdString();
        desktop->start();
        return *desktop;
    }
};

} // namespace vesk::test
