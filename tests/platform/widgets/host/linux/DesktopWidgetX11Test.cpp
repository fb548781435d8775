// Desktop widgets as real windows on a private X server with openbox: below, on every desktop,
// back after the desktop was shown, clicks at the corners passed to the desktop, and a drag that
// moves the widget and is stored. The checks run in a child process on Qt's xcb platform.
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/login/SimulatedLoginItems.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/widgets/host/DesktopWidgetWindow.h"
#include "platform/widgets/host/DesktopWidgets.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/platform/widgets/host/HostFakes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace vesk::test {
namespace {

// The exit status is dropped, so callers judge by the printed text alone.
QString xprop(const QStringList& arguments)
{
    QString out;
    runXClient(QStringLiteral("xprop"), arguments, &out);
    return out;
}

// The X server is asked instead of Qt, so the answer includes what the window manager made of the
// window's hints.
QString windowProperty(const QWidget& window, const char* property)
{
    return xprop({QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(property)});
}

QString windowInfo(const QWidget& window)
{
    QString out;
    runXClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())}, &out);
    return out;
}

// X calls a window viewable when it and all its ancestors are mapped, so a window inside a hidden
// frame doesn't count. Being covered by another window makes no difference.
bool viewable(const QWidget& window)
{
    return windowInfo(window).contains(QStringLiteral("IsViewable"));
}

// Gives the place the server reports, in root coordinates, whatever Qt believes. If a label isn't
// found its number becomes 0, so a wait for another position simply goes on.
QPoint onScreen(const QWidget& window)
{
    const QString out = windowInfo(window);
    const auto number = [&](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y")};
}

// The managed windows bottom to top, as the window manager lists them.
std::vector<WId> stacking()
{
    std::vector<WId> ids;
    // The window manager keeps this list on the root window. Each hexadecimal id in the output is
    // one window, and their order is the stacking order.
    const QString out = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const auto& match : id.globalMatch(out))
        ids.push_back(WId(match.captured().toULongLong(nullptr, 16)));
    return ids;
}

// Whether `upper` stands above `lower` in the window manager's stacking order.
bool above(const QWidget& upper, const QWidget& lower)
{
    const std::vector<WId> order = stacking();
    const auto top = std::find(order.begin(), order.end(), upper.winId());
    const auto bottom = std::find(order.begin(), order.end(), lower.winId());
    // Both searches run over one snapshot, so comparing the iterators compares positions. A window
    // that isn't listed yet gives false, which lets callers poll until the window manager has
    // taken it in.
    return top != order.end() && bottom != order.end() && top > bottom;
}

int xdotool(const QStringList& arguments)
{
    return runXClient(QStringLiteral("xdotool"), arguments);
}

// Clicks the first button at a point of the screen.
void clickAt(const QPoint& at)
{
    // A failed assertion leaves this helper but not the test that called it, so callers confirm
    // the click by its effect.
    ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}), 0);
    ASSERT_EQ(xdotool({QStringLiteral("click"), QStringLiteral("1")}), 0);
}

// The window's input region as the server holds it.
QRegion inputShape(const QWidget& window)
{
    // The native interface exists on Qt's xcb platform, so this is for the child process.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // The call sends the request and the next one waits for its reply. The rectangles are relative
    // to the window's own corner, and their union is the region that takes clicks.
    const auto cookie = xcb_shape_get_rectangles(connection, xcb_window_t(window.winId()), XCB_SHAPE_SK_INPUT);
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(connection, cookie, nullptr);
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    // xcb allocates the reply with malloc and leaves freeing it to the caller; the rectangles
    // point into it, so they are copied first.
    free(reply);
    return region;
}

// Runs in the parent process. A display that can't start skips the test, while a window manager
// that can't start fails it. The display lives in this scope, so it is there for as long as the
// child runs.
void startDisplayAndRunChild()
{
    PrivateDisplay display;
    if (!display.start(QStringLiteral("1280x800")))
        GTEST_SKIP() << display.error().toStdString();
    ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    runInDisplayChild(display);
}

// Holds what one host process would own. The members are built in order, so the clock is ready for
// the extension and the defaults for the screens, and the widgets come last so that they are
// destroyed before the parts they refer to. The store's path is fixed within the test's folder, so
// a second Host reads what the first one saved.
struct Host {
    platform::clock::SystemClock clock;
    FakeExtension extension{clock};
    WidgetStore store{TestEnvironment::current().configHome() + QStringLiteral("/gr.marovin.vesk.widget/widgets.json")};
    platform::windows::LinuxWindows windows;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::LinuxScreens screens{*defaults};
    platform::login::SimulatedLoginItems login;
    platform::appearance::SimulatedDesktopAppearance appearance;
    platform::intents::IntentRegistry intents;
    FakeMainProgram mainProgram;
    std::unique_ptr<DesktopWidgets> desktop;

    // With `channel` the widgets reach that main program, else the fake one.
    DesktopWidgets& start(platform::ipc::RequestChannel* channel = nullptr)
    {
        // The parts are passed on from this struct, so a Host has to stay in place while its
        // widgets exist.
        desktop = std::make_unique<DesktopWidgets>(DesktopWidgets::Parts{
            extension, store, clock, windows, screens, login, appearance, intents, channel ? *channel : mainProgram});
        desktop->start();
        return *desktop;
    }
};

TEST(DesktopWidgetX11, StaysBelowOnEveryDesktopAndComesBackAfterTheDesktopWasShown)
{
    // The test body is entered twice. The parent starts the display and returns here; the child it
    // runs gets past this check and does the real work.
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    Host host;
    DesktopWidgets& desktop = host.start();
    const QUuid id = desktop.add(QStringLiteral("test.plain"), WidgetFamily::small, QString(), {200, 150});
    const DesktopWidgetWindow& widget = *desktop.window(id);
    // Mapping and placing go through the window manager and take effect some time after add
    // returns, so both are polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewable(widget) && onScreen(widget) == QPoint(200, 150); }, 10000))
        << onScreen(widget).x() << "," << onScreen(widget).y();

    const QString state = windowProperty(widget, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))) << state.toStdString();
    const QString onDesktop = windowProperty(widget, "_NET_WM_DESKTOP");
    // Window managers may mark a window for every desktop by the sticky state or by desktop number
    // 0xFFFFFFFF, which is 4294967295 in decimal. Any of these forms will do.
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_STICKY"))
        || onDesktop.contains(QStringLiteral("0xffffffff"), Qt::CaseInsensitive)
        || onDesktop.contains(QStringLiteral("4294967295")))
        << state.toStdString() << onDesktop.toStdString();
    // The window is kept low by its state, not by being typed as the desktop itself.
    EXPECT_FALSE(windowProperty(widget, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("DESKTOP")));
    // xprop prints the input hint as True or False. False says that the window doesn't ask for
    // keyboard focus.
    EXPECT_TRUE(windowProperty(widget, "WM_HINTS").contains(QStringLiteral("False")));

    // The corners pass clicks to the desktop: the input region is the rounded outline.
    const QRegion input = inputShape(widget);
    // A small widget is 170 by 170. The point (1, 1) lies outside the rounded corner and (85, 85)
    // is the centre.
    EXPECT_EQ(input.boundingRect(), QRect(0, 0, 170, 170));
    EXPECT_FALSE(input.contains(QPoint(1, 1)));
    EXPECT_TRUE(input.contains(QPoint(85, 85)));

    // An ordinary window opened later stays above it, also after a click on the widget's free part.
    QWidget normal;
    normal.setWindowTitle(QStringLiteral("Raised later"));
    // This overlaps the widget, which spans x 200 to 370 and y 150 to 320, so the stacking order
    // matters where they meet. The strip left of x 300 stays free for the click.
    normal.setGeometry(300, 100, 400, 300);
    normal.show();
    normal.raise();
    normal.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewable(normal) && above(normal, widget); }, 5000));
    // The click lands at (240, 270), inside the widget and left of the other window.
    clickAt({200 + 40, 150 + 120}); // below the test face's button
    // xdotool returns before the click has been handled. Waiting for a recorded body makes sure
    // the stacking check below comes after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.mainProgram.bodies.empty(); }, 5000)) << "the click reached it";
    EXPECT_TRUE(above(normal, widget));
    normal.hide();

    // Another desktop still shows it.
    ASSERT_EQ(runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-n"), QStringLiteral("2")}), 0);
    ASSERT_EQ(runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("1")}), 0);
    // The switch is asynchronous. Without this wait the widget might be checked while the first
    // desktop is still current.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return xprop({QStringLiteral("-root"), QStringLiteral("_NET_CURRENT_DESKTOP")}).contains("= 1");
        },
        5000));
    EXPECT_TRUE(viewable(widget));
    ASSERT_EQ(runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")}), 0);

    // Showing the desktop hides it with the other windows; it comes back in place with them.
    ASSERT_EQ(runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("on")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewable(widget); }, 5000));
    ASSERT_EQ(runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("off")}), 0);
    // The position is compared as well, because a window that is mapped again could be placed
    // anew.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewable(widget) && onScreen(widget) == QPoint(200, 150); }, 5000))
        << onScreen(widget).x() << "," << onScreen(widget).y();
}

TEST(DesktopWidgetX11, ADragMovesTheWidgetAndAStartInAnotherHostPutsItBack)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    QUuid id;
    {
        // This scope ends the first host before the second starts, so what the second knows about
        // the widget comes from the stored file.
        Host host;
        DesktopWidgets& desktop = host.start();
        id = desktop.add(QStringLiteral("test.plain"), WidgetFamily::small, QString(), {300, 200});
        const DesktopWidgetWindow& widget = *desktop.window(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewable(widget) && onScreen(widget) == QPoint(300, 200); }, 10000));

        const auto xdotool = [](QStringList arguments) { return runXClient(QStringLiteral("xdotool"), arguments); };
        const QPoint grip(300 + 40, 200 + 120); // below the test face's button
        ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())}), 0);
        ASSERT_EQ(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}), 0);
        // The pointer goes from (340, 320) in five steps of (20, 10) to (440, 370). The widget has
        // to follow by the same (100, 50), from (300, 200) to (400, 250).
        for (int step = 1; step <= 5; ++step) {
            const QPoint at = grip + QPoint(20 * step, 10 * step);
            ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}), 0);
            QTest::qWait(20); // the moves arrive one by one, as a hand makes them
        }
        ASSERT_EQ(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(widget) == QPoint(400, 250); }, 5000))
            << onScreen(widget).x() << "," << onScreen(widget).y();
        // Stored once the moves have stopped for half a second.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A new store is made for each look so that the file itself is read. The emptiness
                // test comes first because front needs an element, and waiting for 400 passes over
                // any earlier position.
                return !WidgetStore(host.store.path()).load().empty()
                    && WidgetStore(host.store.path()).load().front().position.x == 400;
            },
            5000));
    }
    Host again;
    DesktopWidgets& desktop = again.start();
    // Asserted before the window is used, since the lines below dereference it.
    ASSERT_NE(desktop.window(id), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return viewable(*desktop.window(id)) && onScreen(*desktop.window(id)) == QPoint(400, 250); }, 10000))
        << onScreen(*desktop.window(id)).x() << "," << onScreen(*desktop.window(id)).y();
}

TEST(DesktopWidgetX11, AClickStartsTheMainProgramWhichThenOpensTheLink)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    // The stand-in main program: the test's peer, noting how it was started and the links it opens.
    const QString home = TestEnvironment::current().home();
    const QString program = home + QStringLiteral("/tallowmere");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell writes its process id and is then replaced by the peer through exec, which keeps
    // the id, so the pid file names the peer itself. "$@" hands on the arguments of the launch,
    // and the peer's output goes to the file that is polled below.
    script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1/pid'\nexec '%2' serve widget.main \"$@\" > '%1/opened'\n")
                     .arg(home, QStringLiteral(VESK_IPC_PEER))
                     .toUtf8());
    // Closing writes out the buffer, and Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Gives nothing until the script has created the file, so it can be polled before the program
    // has started.
    const auto opened = [&] {
        QFile file(home + QStringLiteral("/opened"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    Host host;
    // The endpoint's last name has to match the one the script serves, or the client would not
    // find the peer it launched. Nothing serves it before the click, so the first request has to
    // start the program.
    platform::ipc::MainProgramClient mainProgram(
        platform::ipc::LocalClient(platform::ipc::Endpoint{TestEnvironment::current().runtimeDir(),
                                       QStringLiteral("TESTGROUP.gr.marovin.vesk"), QStringLiteral("widget.main")},
            host.clock),
        {.program = program, .launchWindow = 20});
    // The real client takes the place of the fake, so the click passes through launching,
    // connecting and delivery.
    DesktopWidgets& desktop = host.start(&mainProgram);
    // The linked kind is used because its content supplies the URL expected below.
    const QUuid id = desktop.add(QStringLiteral("test.linked"), WidgetFamily::medium, QString(), {300, 200});
    const DesktopWidgetWindow& widget = *desktop.window(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewable(widget) && onScreen(widget) == QPoint(300, 200); }, 10000));

    clickAt({300 + 40, 200 + 120}); // below the test face's button
    // The wait covers the start of a process as well as the delivery, hence the longer limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened().contains("opened telvar-vesk://open/storage"); }, 20000))
        << opened().constData();
    // The link has been opened, so the widget should have no notice left to show.
    EXPECT_TRUE(widget.notice().isEmpty()) << widget.notice().toStdString();

    // The peer goes on serving after the link is opened, so it is ended here by the id the script
    // noted.
    QFile pid(home + QStringLiteral("/pid"));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    ::kill(pid_t(pid.readAll().trimmed().toLongLong()), SIGTERM);
}

} // namespace
} // namespace vesk::test
