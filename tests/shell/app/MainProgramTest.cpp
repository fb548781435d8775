// The real main program on a private X display with a window manager and a tray host.
#include "platform/ipc/MainProgramClient.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QColor>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::test {
namespace {

// Milliseconds. The waits end as soon as their condition holds, so this long limit costs time only
// when a test is about to fail.
constexpr int deadline = 20'000;

// Reads the window tree of a display.
class WindowTree {
public:
    explicit WindowTree(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), &m_screenNumber))
    {}
    ~WindowTree() { xcb_disconnect(m_connection); }

    // xcb_connect returns a connection object even when it fails and keeps the error inside it, so
    // this has to be asked before the other queries mean anything.
    bool connected() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 means the name is interned if no client has used it yet. Asking for the tray
        // selection before a tray host runs therefore gives a real atom without an owner.
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    xcb_window_t root() const
    {
        auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // xcb_connect wrote the default screen's number while connecting, and the setup lists the
        // screens in that order, so stepping that many times reaches the right one.
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&it);
        return it.data->root;
    }

    // No owner and a failed request both give XCB_WINDOW_NONE, so callers can poll this until a
    // host appears.
    xcb_window_t selectionOwner(const char* selection) const
    {
        auto* reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        return owner;
    }

    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        std::vector<xcb_window_t> out;
        auto* reply = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        // A window may vanish between being listed and being asked about. It then counts as having
        // no children, and a walk over the live tree goes on.
        if (!reply)
            return out;
        const auto* begin = xcb_query_tree_children(reply);
        // The child ids lie inside the reply's own memory, so they are copied out before it is
        // freed.
        out.assign(begin, begin + xcb_query_tree_children_length(reply));
        free(reply);
        return out;
    }

    // Every window under `window`, itself included.
    std::vector<xcb_window_t> subtree(xcb_window_t window) const
    {
        std::vector<xcb_window_t> out{window};
        // The vector is also the queue, so its size is read again each round. A root with children
        // A and B, where A holds C, gives root, A, B, C.
        for (std::size_t i = 0; i < out.size(); ++i) {
            for (auto child : children(out[i]))
                out.push_back(child);
        }
        return out;
    }

    std::optional<quint32> pid(xcb_window_t window) const
    {
        const auto value = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        // One CARDINAL is four bytes. A missing property, or one of another type, comes back empty
        // and means that the window names no process.
        if (value.size() != 4)
            return std::nullopt;
        quint32 pid = 0;
        memcpy(&pid, value.constData(), 4);
        return pid;
    }

    QString name(xcb_window_t window) const
    {
        return QString::fromUtf8(property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")));
    }

    bool viewable(xcb_window_t window) const
    {
        auto* reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        // Viewable also needs every ancestor to be mapped, so a mapped window inside an unmapped
        // frame does not count.
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    // The windows of a process, by the process id they carry.
    std::vector<xcb_window_t> windowsOf(qint64 process) const
    {
        std::vector<xcb_window_t> out;
        for (auto window : subtree(root())) {
            // An empty optional is unequal to any number, so windows without a process id drop out
            // here. A QProcess that is not running reports id 0, which leaves the list empty
            // unless a window claims process 0.
            if (pid(window) == quint32(process))
                out.push_back(window);
        }
        return out;
    }

    // The ARGB pixels of every image in the window's icon, one after the other (sizes left out).
    std::vector<quint32> iconPixels(xcb_window_t window) const
    {
        // The length counts four-byte units, so this allows 4 MiB. A single 64 by 64 image already
        // takes 4098 units with its two size words, more than the default of 1024.
        const QByteArray value = property(window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 1 << 20);
        std::vector<quint32> words(std::size_t(value.size()) / 4);
        memcpy(words.data(), value.constData(), words.size() * 4);
        std::vector<quint32> pixels;
        // Each image is its width, its height and then width times height pixels. For a 16 by 16
        // image at word 0 the count is 256, the pixels are words 2 to 257 and the next image
        // starts at 258. The end is clamped, so a value cut short yields the pixels it has.
        for (std::size_t i = 0; i + 2 <= words.size();) {
            const std::size_t count = std::size_t(words[i]) * words[i + 1];
            pixels.insert(pixels.end(), words.begin() + std::ptrdiff_t(i + 2),
                words.begin() + std::ptrdiff_t(std::min(words.size(), i + 2 + count)));
            i += 2 + count;
        }
        return pixels;
    }

    // Override-redirect: a window the window manager leaves alone, as Qt's popup menus are.
    bool overrideRedirect(xcb_window_t window) const
    {
        auto* reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool redirect = reply && reply->override_redirect;
        free(reply);
        return redirect;
    }

private:
    // The value is read without deleting it, up to length four-byte units. When the stored type
    // differs from the one asked for, the server sends no data, so the result is empty just as for
    // a missing property.
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t length = 1024) const
    {
        auto* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, length), nullptr);
        QByteArray out;
        if (reply && reply->type != XCB_ATOM_NONE)
            out = QByteArray(
                static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        free(reply);
        return out;
    }

    // Must stay declared before m_connection. Members are initialised in declaration order, and
    // the other way round this 0 would overwrite the screen number that xcb_connect had just
    // stored.
    int m_screenNumber = 0;
    xcb_connection_t* m_connection;
};

// Each test gets its own display, window manager and window-tree connection from SetUp. The tray
// host and the program are started by the test itself, because their order is part of what is
// tested.
class MainProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing tool fails the test instead of skipping it, and the fatal failure in SetUp
        // keeps the test body from running.
        for (const char* tool : {"Xvfb", "openbox", "trayer"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_FAIL() << tool << " is not installed; scripts/bootstrap installs it";
        }
        ASSERT_TRUE(display.start(QStringLiteral("1920x1080"))) << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        tree = std::make_unique<WindowTree>(display.name());
        ASSERT_TRUE(tree->connected());
    }

    // The assertions here and in startProgram only leave the helper itself, so tests wrap the
    // calls in ASSERT_NO_FATAL_FAILURE to stop as well.
    void startTray()
    {
        trayer.setProcessEnvironment(display.environment());
        trayer.start(QStringLiteral("trayer"),
            {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
        ASSERT_TRUE(trayer.waitForStarted(5000));
        // A started process is not yet a tray. The host is ready once it owns the tray selection
        // of screen 0, which is where icons look for it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return tree->selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; }, deadline))
            << "the tray host took no tray";
    }

    // Also runs after a failed SetUp or test, so it kills whatever is still running. The clients
    // and the tree's connection go before the display they depend on.
    void TearDown() override
    {
        for (auto* process : {&program, &trayer}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        tree.reset();
        display.stop();
    }

    QProcessEnvironment programEnvironment() const
    {
        auto env = display.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The machine's own readings stay out of the test; screens and windows are the display's.
        env.insert(QStringLiteral("TALLOWMERE_SIMULATE"),
            QStringLiteral("audio power performance network volumes appearance"));
        // This address keeps the program off the session bus of whoever runs the tests. With a
        // bus, Qt may publish the tray icon over D-Bus instead of docking an X window, and
        // trayIcon() would find nothing.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        return env;
    }

    static QString programPath() { return QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"); }

    void startProgram(const QStringList& arguments = {})
    {
        program.setProcessEnvironment(programEnvironment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(programPath(), arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // A window of the program inside the tray host's windows: its docked tray icon.
    bool trayIconDocked() const { return trayIcon() != XCB_WINDOW_NONE; }
    xcb_window_t trayIcon() const
    {
        // Docking moves the icon's window into the host's window, so it is found below a window of
        // the tray process while still carrying the program's own process id.
        for (auto host : tree->windowsOf(trayer.processId())) {
            for (auto window : tree->subtree(host)) {
                if (window != host && tree->pid(window) == quint32(program.processId()))
                    return window;
            }
        }
        return XCB_WINDOW_NONE;
    }

    // A popup of the program on screen: a top-level window the window manager does not frame.
    bool menuShown() const
    {
        // Only direct children of the root are looked at, since an override-redirect popup is not
        // put inside a frame.
        const auto windows = tree->children(tree->root());
        return std::any_of(windows.begin(), windows.end(), [&](auto w) {
            return tree->viewable(w) && tree->overrideRedirect(w) && tree->pid(w) == quint32(program.processId());
        });
    }

    bool dashboardShown() const { return dashboard() != XCB_WINDOW_NONE; }

    // A top-level window of the program titled "Tallowmere", on screen and not in the tray.
    xcb_window_t dashboard() const
    {
        // The docked icon belongs to the same process, so everything below the tray's windows is
        // collected first and left out of the search.
        std::vector<xcb_window_t> docked;
        for (auto host : tree->windowsOf(trayer.processId())) {
            const auto below = tree->subtree(host);
            docked.insert(docked.end(), below.begin(), below.end());
        }
        // Searches the whole tree, because the window manager puts a framed window inside its own
        // frame and it is then no direct child of the root.
        for (auto window : tree->windowsOf(program.processId())) {
            if (std::find(docked.begin(), docked.end(), window) == docked.end()
                && tree->name(window) == QLatin1String("Tallowmere") && tree->viewable(window))
                return window;
        }
        return XCB_WINDOW_NONE;
    }

    // A program that merely died of SIGTERM would be reported as a crash, so a normal exit with
    // code 0 shows that it handled the signal.
    void quitCleanly()
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(deadline));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    PrivateDisplay display;
    std::unique_ptr<WindowTree> tree;
    QProcess trayer;
    QProcess program;
};

TEST_F(MainProgram, StartsInTheTrayShowsTheDashboardAndQuitsOnTerm)
{
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // A missing icon is only noted, while the dashboard is required, because the icon check below
    // reads a property of its window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return trayIconDocked(); }, deadline)) << "no tray icon docked";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboardShown(); }, deadline)) << "no dashboard";
    // The window carries the program's icon: the gauge's yellow arc is in it.
    const auto icon = tree->iconPixels(dashboard());
    EXPECT_TRUE(std::any_of(icon.begin(), icon.end(),
        [](quint32 argb) {
            // fromRgba keeps the alpha, which the plain QRgb constructor ignores. Red passes from
            // 234 to 255, green from 186 to 208 and blue below 60, which leaves room for scaling
            // and blending.
            const QColor c = QColor::fromRgba(argb);
            return c.alpha() == 255 && std::abs(c.red() - 0xf5) < 12 && std::abs(c.green() - 0xc5) < 12
                && c.blue() < 60;
        }))
        << icon.size() << " icon pixels";
    quitCleanly();
}

TEST_F(MainProgram, ALaunchWithoutDashboardAnswersADeepLinkFromASecondStart)
{
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(startProgram({QString::fromLatin1(platform::ipc::withoutDashboardArgument)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayIconDocked(); }, deadline)) << "no tray icon docked";
    // Checked only after the icon has docked, when the program is known to be up. Earlier, a
    // missing dashboard would prove nothing.
    EXPECT_FALSE(dashboardShown());

    // A second start with the link hands it over and ends.
    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(programPath(), {QStringLiteral("telvar-vesk://open/network")});
    // Ending within the deadline is the proof that the second start did not stay on as another
    // running program.
    ASSERT_TRUE(second.waitForFinished(deadline));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dashboardShown(); }, deadline)) << "the link opened no dashboard";
    EXPECT_EQ(program.state(), QProcess::Running);
    quitCleanly();
}

TEST_F(MainProgram, AClickOnTheTrayIconOpensTheStatusMenu)
{
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(startProgram({QString::fromLatin1(platform::ipc::withoutDashboardArgument)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trayIconDocked(); }, deadline)) << "no tray icon docked";
    EXPECT_FALSE(menuShown());
    QProcess click;
    click.setProcessEnvironment(display.environment());
    // The position is relative to the icon's window, so it does not matter where the tray put it.
    // Move and click go in one command, which keeps them in order.
    click.start(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(trayIcon()), QStringLiteral("4"),
            QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(click.waitForFinished(deadline));
    ASSERT_EQ(click.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menuShown(); }, deadline)) << "no menu opened";
    quitCleanly();
}

TEST_F(MainProgram, RunsOnWithoutATrayAndDocksWhenOneAppears)
{
    // The reverse order of the other tests: the program is up, with its dashboard shown, before
    // any tray host exists.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboardShown(); }, deadline)) << "no dashboard";
    EXPECT_EQ(program.state(), QProcess::Running);
    ASSERT_NO_FATAL_FAILURE(startTray());
    EXPECT_TRUE(QTest::qWaitFor([&] { return trayIconDocked(); }, deadline)) << "no tray icon docked";
    quitCleanly();
}

} // namespace
} // namespace vesk::test
