// Picking a colour from the screen: the desktop portal first, else the X11 pick on Xvfb.
#include "platform/screens/linux/DesktopColorSampler.h"

#include "app/tools/launcher/LauncherActions.h"
#include "tests/support/TestServers.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace platform::screens {
namespace {

using vesk::test::runXClient;

// The flag is separate from the colour because a cancelled pick also delivers an empty colour;
// without it, a cancel would look like a callback that has not run yet.
struct Answer {
    bool answered = false;
    std::optional<SampledColor> color;
};

// Keeps the event loop running for up to 10 seconds, which the pick needs to make progress. The
// callbacks fill the same object by reference, so it must outlive the pick.
bool waitFor(const Answer& answer)
{
    return QTest::qWaitFor([&] { return answer.answered; }, 10000);
}

TEST(DesktopColorSampler, AClickReadsThePixelUnderThePointerAndEscapeCancels)
{
    // The first run only prepares the X server and runs this test again in a child process; the
    // checks below happen in that child.
    if (!vesk::test::isDisplayChild()) {
        vesk::test::PrivateDisplay display;
        if (!display.start(QStringLiteral("1024x768")))
            GTEST_SKIP() << display.error().toStdString();
        return vesk::test::runInDisplayChild(display);
    }
    QWidget painted;
    painted.setWindowFlag(Qt::FramelessWindowHint);
    painted.setStyleSheet(QStringLiteral("background: #1E90FF"));
    // The window covers x 200 to 499 and y 200 to 399, so the click at 300, 300 lands well inside
    // it.
    painted.setGeometry(200, 200, 300, 200);
    painted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painted));
    // Exposure says the window is shown, not that the server already holds its painted pixels, and
    // the pick reads those.
    QTest::qWait(200);

    // No session bus here: the X11 pick runs.
    DesktopColorSampler sampler(QDBusConnection(QStringLiteral("none")));
    Answer answer;
    // The pick must be under way before xdotool sends its input, or the click would go to the
    // window instead.
    sampler.pick([&](std::optional<SampledColor> color) { answer = {true, color}; });
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300"), QStringLiteral("click"),
                      QStringLiteral("1")}),
        0);
    ASSERT_TRUE(waitFor(answer));
    ASSERT_TRUE(answer.color.has_value());
    EXPECT_EQ(vesk::LauncherActions::hex(*answer.color), QStringLiteral("#1E90FF"));

    // Without this reset the wait below would return at once with the first pick's answer.
    answer = {};
    sampler.pick([&](std::optional<SampledColor> color) { answer = {true, color}; });
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    ASSERT_TRUE(waitFor(answer));
    EXPECT_FALSE(answer.color.has_value());
}

TEST(DesktopColorSampler, ThePortalsColorIsUsedFirst)
{
    vesk::test::PrivateBus bus(vesk::test::PrivateBus::Kind::session);
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    ASSERT_NE(bus.startMock(service, path, QStringLiteral("org.freedesktop.portal.Screenshot")), 0)
        << bus.error().toStdString();
    // A connection under its own name leaves Qt's shared session bus alone. The mock's controls
    // and the sampler both use it, so they see the same portal.
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("pick-test"));
    QDBusInterface mock(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), connection);
    // The request answers a moment after the call, as a portal does once the user picked.
    const QDBusMessage added =
        mock.call(QStringLiteral("AddMethod"), QStringLiteral("org.freedesktop.portal.Screenshot"),
            QStringLiteral("PickColor"), QStringLiteral("sa{sv}"), QStringLiteral("o"),
            QStringLiteral("from gi.repository import GLib\n"
                           "request = '/org/freedesktop/portal/desktop/request/test/' + args[1]['handle_token']\n"
                           "self.AddObject(request, 'org.freedesktop.portal.Request', {}, [])\n"
                           "def respond(request=request):\n"
                           "    objects[request].EmitSignal('org.freedesktop.portal.Request', 'Response', 'ua{sv}', "
                           "[dbus.UInt32(0), {'color': dbus.Struct((30 / 255, 144 / 255, 1.0), signature='ddd', "
                           "variant_level=1)}])\n"
                           "    return False\n"
                           "GLib.timeout_add(100, respond)\n"
                           "ret = dbus.ObjectPath(request)\n"));
    // The installed script builds the request path from the caller's handle token, returns it, and
    // sends the response 100 ms later with code 0 for success. An error reply here would mean that
    // PickColor does not exist and the pick could not get its answer from the portal.
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();

    DesktopColorSampler sampler(connection);
    Answer answer;
    sampler.pick([&](std::optional<SampledColor> color) { answer = {true, color}; });
    ASSERT_TRUE(waitFor(answer));
    ASSERT_TRUE(answer.color.has_value());
    // The portal sends channels as fractions from 0 to 1: 30 / 255 gives 1E, 144 / 255 gives 90
    // and 1.0 gives FF.
    EXPECT_EQ(vesk::LauncherActions::hex(*answer.color), QStringLiteral("#1E90FF"));
    // This only frees the name; the connection itself closes once the last object that uses it is
    // gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("pick-test"));
}

} // namespace
} // namespace platform::screens
