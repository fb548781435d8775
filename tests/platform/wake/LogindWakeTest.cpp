// Wake notices from logind on a private system bus with dbusmock's logind template.
#include "platform/wake/linux/LogindWake.h"

#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Asks the mock that owns logind's bus name to send PrepareForSleep, so the signal comes from the
// sender that LogindWake accepts. True announces that sleep begins, false that it has ended. The
// call blocks for the mock's reply, and callers check that reply for an error.
QDBusMessage emitFromLogind(bool start)
{
    QDBusInterface mock(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::systemBus());
    return mock.call(QStringLiteral("EmitSignal"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), QVariantList{start});
}

} // namespace

// Sends three kinds of signal in turn: logind's start of sleep, another peer's end of sleep, and
// logind's end of sleep. Just the last may count, so one didWake in total shows that the first two
// were ignored.
TEST(LogindWake, OnlyLogindsEndOfSleepAnnouncesAWake)
{
    vesk::test::PrivateBus bus(vesk::test::PrivateBus::Kind::system);
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")))
        << bus.error().toStdString();
    bus.exportEnvironment();

    // Made after the private bus is exported, because the object is already listening when its
    // constructor returns.
    platform::wake::LogindWake wake;
    ASSERT_TRUE(wake.listening());
    QSignalSpy woke(&wake, &platform::wake::Wake::didWake);

    // Going to sleep is no wake.
    auto reply = emitFromLogind(true);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    // Another peer on the bus sending the same signal is not logind.
    auto forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    forged << false;
    // The forged signal leaves on the test's own connection, so its sender is not the owner of
    // org.freedesktop.login1, though path, interface and member match. It carries false, the value
    // that would announce a wake if the sender were not checked.
    ASSERT_TRUE(QDBusConnection::systemBus().send(forged));

    reply = emitFromLogind(false);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(woke.wait(5000));
    // A round trip through the bus after every signal above, then whatever arrived is handled.
    ASSERT_NE(emitFromLogind(true).type(), QDBusMessage::ErrorMessage);
    QCoreApplication::processEvents();
    // The count is taken after the events are handled. Checked right after the wait, a late second
    // notice from the forged signal could be missed.
    EXPECT_EQ(woke.count(), 1);
}

// With no socket at the address the object must still construct, and report through listening()
// that it has no bus.
TEST(LogindWake, WithoutASystemBusNothingListens)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vesk-no-bus");
    platform::wake::LogindWake wake;
    EXPECT_FALSE(wake.listening());
}

namespace {

QDBusMessage callMock(QDBusConnection bus, const QString& service, const QString& path, const QString& method,
    const QVariantList& arguments)
{
    auto call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, 5000);
}

} // namespace

// Two sources feed one screen state, and a signal goes out only when that state changes. Traced
// through: saver on gives sleep 1, logind's sleep adds nothing, saver off gives wake 1, logind's
// sleep gives sleep 2, its end gives wake 2, and the two closing "off" messages add nothing.
TEST(LogindWake, ScreensFollowSleepAndTheScreenSaverOncePerChange)
{
    vesk::test::PrivateBus system(vesk::test::PrivateBus::Kind::system);
    ASSERT_TRUE(system.start()) << system.error().toStdString();
    ASSERT_TRUE(system.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")))
        << system.error().toStdString();
    vesk::test::PrivateBus session(vesk::test::PrivateBus::Kind::session);
    ASSERT_TRUE(session.start()) << session.error().toStdString();
    const QString saver = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    ASSERT_NE(session.startMock(saver, saverPath, saver), 0) << session.error().toStdString();
    system.exportEnvironment();
    session.exportEnvironment();

    platform::wake::LogindWake wake;
    QSignalSpy slept(&wake, &platform::wake::Wake::screensDidSleep);
    QSignalSpy lit(&wake, &platform::wake::Wake::screensDidWake);
    // Sends the saver's ActiveChanged from the mock on the session bus. The lambda returns nothing
    // because ASSERT_NE can only be used where the function returns void.
    const auto saverActive = [&](bool active) {
        const auto reply = callMock(QDBusConnection::sessionBus(), saver, saverPath, QStringLiteral("EmitSignal"),
            {saver, QStringLiteral("ActiveChanged"), QStringLiteral("b"), QVariantList{active}});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    };

    saverActive(true);
    ASSERT_TRUE(slept.wait(5000));
    // The machine's sleep while the saver already darkened the screens is the same change.
    ASSERT_NE(emitFromLogind(true).type(), QDBusMessage::ErrorMessage);
    // The saver going off lights the screens although logind has not yet sent its end of sleep, so
    // the latest message decides.
    saverActive(false);
    ASSERT_TRUE(lit.wait(5000));
    ASSERT_NE(emitFromLogind(true).type(), QDBusMessage::ErrorMessage);
    ASSERT_TRUE(slept.wait(5000));
    ASSERT_NE(emitFromLogind(false).type(), QDBusMessage::ErrorMessage);
    ASSERT_TRUE(lit.wait(5000));
    // Round trips on both buses, then whatever arrived is handled.
    saverActive(false);
    ASSERT_NE(emitFromLogind(false).type(), QDBusMessage::ErrorMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(slept.count(), 2);
    EXPECT_EQ(lit.count(), 2);
}

// Two sessions exist but XDG_SESSION_ID names c1, so changes to c2 must pass unnoticed. Setting c1
// to active a second time is no change either, which leaves one resign and one become.
TEST(LogindWake, OurSessionsActivePropertyTellsResignAndBecomeActive)
{
    vesk::test::PrivateBus system(vesk::test::PrivateBus::Kind::system);
    ASSERT_TRUE(system.start()) << system.error().toStdString();
    ASSERT_TRUE(system.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")))
        << system.error().toStdString();
    system.exportEnvironment();
    auto bus = QDBusConnection::systemBus();
    const QString logind = QStringLiteral("org.freedesktop.login1");
    for (const auto& [id, active] : {std::pair{"c1", true}, std::pair{"c2", true}}) {
        // The user id is written 1000u because QtDBus takes the argument's D-Bus type from its C++
        // type; a plain int would be sent as a signed number.
        const auto reply =
            callMock(bus, logind, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
                {QString::fromLatin1(id), QStringLiteral("seat0"), 1000u, QStringLiteral("ada"), active});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    // Set before LogindWake is made, since the session path is already known once it is
    // constructed. The id c1 ends up as the last part of that path.
    qputenv("XDG_SESSION_ID", "c1");

    platform::wake::LogindWake wake;
    EXPECT_EQ(wake.sessionPath(), QStringLiteral("/org/freedesktop/login1/session/c1"));
    QSignalSpy resigned(&wake, &platform::wake::Wake::sessionDidResignActive);
    QSignalSpy became(&wake, &platform::wake::Wake::sessionDidBecomeActive);
    const auto setActive = [&](const char* id, bool active) {
        auto call = QDBusMessage::createMethodCall(logind,
            QStringLiteral("/org/freedesktop/login1/session/") + QString::fromLatin1(id),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        // The Set method of the Properties interface takes a variant as its third argument.
        // Without the QDBusVariant wrapper the bool would go out as a bare boolean and the
        // signature would not match.
        call << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("Active")
             << QVariant::fromValue(QDBusVariant(active));
        const auto reply = bus.call(call, QDBus::Block, 5000);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    };

    setActive("c1", false);
    ASSERT_TRUE(resigned.wait(5000));
    // Another session's state is not ours.
    setActive("c2", false);
    setActive("c1", true);
    ASSERT_TRUE(became.wait(5000));
    setActive("c2", true);
    setActive("c1", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(resigned.count(), 1);
    EXPECT_EQ(became.count(), 1);
    // Left set, the id would point a LogindWake made later in this process at a session of this
    // test's bus.
    qunsetenv("XDG_SESSION_ID");
}
