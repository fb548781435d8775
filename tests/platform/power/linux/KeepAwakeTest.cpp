// Keep-awake against the desktop's inhibitor services on private buses.
#include "platform/power/linux/InhibitAssertions.h"
#include "platform/power/linux/InhibitKeepAwake.h"

#include "tests/support/TestServers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTest>

#include <gtest/gtest.h>

namespace platform::power {
namespace {

using vesk::test::PrivateBus;

// The name also keeps the test's own connection apart from those of the object under test on the
// same bus.
QDBusConnection connect(const PrivateBus& bus, const char* name)
{
    // One connection per bus and name: a name kept from an earlier test would give its closed one.
    return QDBusConnection::connectToBus(bus.address(), QString::fromLatin1(name) + bus.address());
}

// Gives a bare mock object one method whose reply is `reply` (Python).
void addMethod(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
    const QString& name, const QString& in, const QString& out, const QString& reply)
{
    // The mock runs `reply` as the method's body, and what it assigns to `ret` is sent back, so
    // "ret = 77" answers 77. An empty body with an empty `out` answers with no value. Methods have
    // to be added before the code under test calls them.
    QDBusInterface mock(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), bus);
    const QDBusMessage added = mock.call(QStringLiteral("AddMethod"), interface, name, in, out, reply);
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
}

// Each element of the array the reply carries, read by `read` as one line.
template <typename Read>
QStringList lines(const QDBusMessage& reply, Read read)
{
    QStringList out;
    // An error reply gives an empty list, just as an empty array does.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return out;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        // The structure is opened and closed here, so `read` just takes the fields, in the order
        // they were sent.
        list.beginStructure();
        out << read(list);
        list.endStructure();
    }
    list.endArray();
    return out;
}

// The calls the mock received, as "Method arg arg".
QStringList calls(const QDBusConnection& bus, const QString& service, const QString& path)
{
    QDBusInterface mock(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), bus);
    return lines(mock.call(QStringLiteral("GetCalls")), [](const QDBusArgument& call) {
        // Read to get past it and then dropped, as it differs from run to run and would spoil
        // comparisons with fixed text.
        quint64 time = 0;
        QString method;
        QVariantList args;
        call >> time >> method >> args;
        QStringList words{method};
        for (const QVariant& arg : args) {
            // An argument that is still wrapped in a QDBusVariant is unwrapped first, since the
            // text wanted is that of the value inside. A call with the number 77 thus becomes
            // "UnInhibit 77". Arguments are not quoted, so a reason with spaces runs on into the
            // next word; compare whole lines instead of splitting them.
            const QVariant value = arg.canConvert<QDBusVariant>() ? arg.value<QDBusVariant>().variant() : arg;
            words << value.toString();
        }
        return words.join(u' ');
    });
}

// The inhibitors logind lists, as "what|who|why|mode".
QStringList inhibitors(const QDBusConnection& system)
{
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), system);
    return lines(manager.call(QStringLiteral("ListInhibitors")), [](const QDBusArgument& inhibitor) {
        QString what, who, why, mode;
        // The user and process ids are read but left out of the line, because they depend on who
        // runs the test.
        quint32 uid = 0, pid = 0;
        inhibitor >> what >> who >> why >> mode >> uid >> pid;
        return QStringList{what, who, why, mode}.join(u'|');
    });
}

// What inhibitors() gives for the keep-awake lock: it blocks idle, and the mode is "block", not
// "delay".
const QString lockLine = QStringLiteral("idle|Tallowmere|Tallowmere: keep awake|block");

// Gives each test a fresh session bus with no services and a system bus with logind on it. Tests
// start the desktop services they need on the session bus, and so decide which inhibitor is found.
// A failed ASSERT in SetUp keeps the test body from running.
class KeepAwakeBuses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.start()) << session.error().toStdString();
        ASSERT_TRUE(system.start()) << system.error().toStdString();
        ASSERT_TRUE(system.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")))
            << system.error().toStdString();
    }

    PrivateBus session{PrivateBus::Kind::session};
    PrivateBus system{PrivateBus::Kind::system};
};

TEST_F(KeepAwakeBuses, HoldsTheScreenSaverAndAnIdleLockBetweenTwoToggles)
{
    const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    ASSERT_NE(session.startMock(service, path, service), 0) << session.error().toStdString();
    const QDBusConnection sessionBus = connect(session, "test-session");
    const QDBusConnection systemBus = connect(system, "test-system");
    // The answer 77 is the cookie of the inhibition; it has to come back in the UnInhibit call
    // below.
    addMethod(sessionBus, service, path, service, QStringLiteral("Inhibit"), QStringLiteral("ss"), QStringLiteral("u"),
        QStringLiteral("ret = 77"));
    addMethod(sessionBus, service, path, service, QStringLiteral("UnInhibit"), QStringLiteral("u"), {}, {});

    InhibitKeepAwake keepAwake(connect(session, "keep-session"), connect(system, "keep-system"));
    // Building the object must not inhibit anything yet; the first toggle does.
    EXPECT_FALSE(keepAwake.active());
    EXPECT_TRUE(inhibitors(systemBus).isEmpty());

    keepAwake.toggle();
    EXPECT_TRUE(keepAwake.active());
    EXPECT_EQ(inhibitors(systemBus), QStringList{lockLine});
    // The whole log is compared, so this also shows that Inhibit was called just once.
    EXPECT_EQ(
        calls(sessionBus, service, path), QStringList{QStringLiteral("Inhibit Tallowmere Tallowmere: keep awake")});

    keepAwake.toggle();
    EXPECT_FALSE(keepAwake.active());
    EXPECT_EQ(calls(sessionBus, service, path),
        (QStringList{QStringLiteral("Inhibit Tallowmere Tallowmere: keep awake"), QStringLiteral("UnInhibit 77")}));
    // logind ends the lock when the descriptor closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitors(systemBus).isEmpty(); }, 10000))
        << inhibitors(systemBus).join(u',').toStdString();
}

TEST_F(KeepAwakeBuses, FallsBackToTheGnomeSessionManagerWithTheIdleFlag)
{
    // No screen saver service is started here, which is what makes the toggle turn to the session
    // manager.
    const QString service = QStringLiteral("org.gnome.SessionManager");
    const QString path = QStringLiteral("/org/gnome/SessionManager");
    ASSERT_NE(session.startMock(service, path, service), 0) << session.error().toStdString();
    const QDBusConnection sessionBus = connect(session, "test-session");
    // The signature stands for application, window id, reason and flags. The line expected below
    // has 0 for no window and 8, the session manager's flag for idle.
    addMethod(sessionBus, service, path, service, QStringLiteral("Inhibit"), QStringLiteral("susu"),
        QStringLiteral("u"), QStringLiteral("ret = 9"));
    // Spelled with a small "i", unlike the screen saver's "UnInhibit". D-Bus method names are
    // case-sensitive, so the two must not be mixed up.
    addMethod(sessionBus, service, path, service, QStringLiteral("Uninhibit"), QStringLiteral("u"), {}, {});

    InhibitKeepAwake keepAwake(connect(session, "keep-session"), connect(system, "keep-system"));
    keepAwake.toggle();
    ASSERT_TRUE(keepAwake.active());
    keepAwake.toggle();
    EXPECT_FALSE(keepAwake.active());
    EXPECT_EQ(calls(sessionBus, service, path),
        (QStringList{QStringLiteral("Inhibit Tallowmere 0 Tallowmere: keep awake 8"), QStringLiteral("Uninhibit 9")}));
}

TEST(KeepAwake, StaysOffWhenNothingAnswersAndAsksAgainNextTime)
{
    // Starts its own buses instead of using the fixture, which would put logind on the system bus;
    // here neither bus has a service that could answer.
    PrivateBus session(PrivateBus::Kind::session);
    PrivateBus system(PrivateBus::Kind::system);
    ASSERT_TRUE(session.start()) << session.error().toStdString();
    ASSERT_TRUE(system.start()) << system.error().toStdString();
    InhibitKeepAwake keepAwake(connect(session, "keep-session"), connect(system, "keep-system"));
    keepAwake.toggle();
    EXPECT_FALSE(keepAwake.active());

    const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    ASSERT_NE(session.startMock(service, path, service), 0) << session.error().toStdString();
    addMethod(connect(session, "test-session"), service, path, service, QStringLiteral("Inhibit"), QStringLiteral("ss"),
        QStringLiteral("u"), QStringLiteral("ret = 1"));
    // The same object asks again and now finds the service, so the earlier failure was not
    // remembered. logind is still absent, which shows that the screen saver alone is enough to be
    // active.
    keepAwake.toggle();
    EXPECT_TRUE(keepAwake.active());

    // Without any bus at all it is off as well.
    InhibitKeepAwake detached(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    // No connection is registered under the name "none", so both objects are disconnected and
    // calls on them fail.
    detached.toggle();
    EXPECT_FALSE(detached.active());
}

// Holds against idle suspend for desk sessions: the session's suspend inhibitor and logind's lock,
// never the screen saver.
TEST_F(KeepAwakeBuses, AHoldTakesTheGnomeSuspendFlagAndAnIdleLockButNotTheScreenSaver)
{
    const QString gnome = QStringLiteral("org.gnome.SessionManager");
    const QString gnomePath = QStringLiteral("/org/gnome/SessionManager");
    const QString saver = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    ASSERT_NE(session.startMock(gnome, gnomePath, gnome), 0) << session.error().toStdString();
    // The screen saver runs and could answer, so the empty call log at the end means it was left
    // alone and not merely missing.
    ASSERT_NE(session.startMock(saver, saverPath, saver), 0) << session.error().toStdString();
    const QDBusConnection sessionBus = connect(session, "test-session");
    const QDBusConnection systemBus = connect(system, "test-system");
    addMethod(sessionBus, gnome, gnomePath, gnome, QStringLiteral("Inhibit"), QStringLiteral("susu"),
        QStringLiteral("u"), QStringLiteral("ret = 31"));
    addMethod(sessionBus, gnome, gnomePath, gnome, QStringLiteral("Uninhibit"), QStringLiteral("u"), {}, {});
    addMethod(sessionBus, saver, saverPath, saver, QStringLiteral("Inhibit"), QStringLiteral("ss"), QStringLiteral("u"),
        QStringLiteral("ret = 5"));

    const QString who = QStringLiteral("Tallowmere Desk Session");
    const QString why = QStringLiteral("Keep this computer awake until the desk session ends.");
    InhibitAssertions assertions(connect(session, "hold-session"), connect(system, "hold-system"));
    const auto first = assertions.create(who, why);
    ASSERT_TRUE(first);
    EXPECT_EQ(
        inhibitors(systemBus), QStringList{QStringLiteral("idle|") + who + u'|' + why + QStringLiteral("|block")});
    // The flag is 4, the session manager's flag for suspend, where the keep-awake toggle uses 8
    // for idle. The display may thus still go idle during a hold.
    EXPECT_EQ(calls(sessionBus, gnome, gnomePath),
        QStringList{QStringLiteral("Inhibit ") + who + QStringLiteral(" 0 ") + why + QStringLiteral(" 4")});

    // A second hold is its own; releasing the first leaves it, and a stale release does nothing.
    const auto second = assertions.create(who, why);
    ASSERT_TRUE(second);
    // The mock answers 31 to both Inhibit calls, so two different values here show that a hold's
    // id is not simply the session manager's cookie.
    EXPECT_NE(*first, *second);
    assertions.release(*first);
    assertions.release(*first);
    // Two releases of the same id must give one Uninhibit. The filter is case-sensitive and so
    // leaves out the "Inhibit" lines.
    EXPECT_EQ(calls(sessionBus, gnome, gnomePath).filter(QStringLiteral("Uninhibit")),
        QStringList{QStringLiteral("Uninhibit 31")});
    // logind drops a lock some time after its descriptor closes, so the test waits for the list to
    // shrink to the second hold's lock instead of reading it once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitors(systemBus).size() == 1; }, 10000))
        << inhibitors(systemBus).join(u',').toStdString();
    assertions.release(*second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitors(systemBus).isEmpty(); }, 10000))
        << inhibitors(systemBus).join(u',').toStdString();
    EXPECT_TRUE(calls(sessionBus, saver, saverPath).isEmpty());
}

TEST_F(KeepAwakeBuses, WithoutTheGnomeSessionAHoldUsesThePowerManagementInhibition)
{
    const QString service = QStringLiteral("org.freedesktop.PowerManagement");
    const QString path = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
    // Unlike the other two services, this one has an interface name that differs from its service
    // name, so both are passed to the mock separately.
    const QString interface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
    ASSERT_NE(session.startMock(service, path, interface), 0) << session.error().toStdString();
    const QDBusConnection sessionBus = connect(session, "test-session");
    addMethod(sessionBus, service, path, interface, QStringLiteral("Inhibit"), QStringLiteral("ss"),
        QStringLiteral("u"), QStringLiteral("ret = 12"));
    addMethod(sessionBus, service, path, interface, QStringLiteral("UnInhibit"), QStringLiteral("u"), {}, {});

    InhibitAssertions assertions(connect(session, "hold-session"), connect(system, "hold-system"));
    const auto hold = assertions.create(QStringLiteral("Desk"), QStringLiteral("Focus"));
    ASSERT_TRUE(hold);
    // Releasing has to reach the service that granted the hold, with its cookie: 12 from Inhibit
    // comes back as "UnInhibit 12".
    assertions.release(*hold);
    EXPECT_EQ(calls(sessionBus, service, path),
        (QStringList{QStringLiteral("Inhibit Desk Focus"), QStringLiteral("UnInhibit 12")}));
}

TEST(PowerAssertions, NothingToAskGivesNoHold)
{
    PrivateBus session(PrivateBus::Kind::session);
    PrivateBus system(PrivateBus::Kind::system);
    ASSERT_TRUE(session.start()) << session.error().toStdString();
    ASSERT_TRUE(system.start()) << system.error().toStdString();
    InhibitAssertions assertions(connect(session, "hold-session"), connect(system, "hold-system"));
    // Neither bus has a service to ask, so create() must return nullopt and not an id that holds
    // nothing. Buses without a connection, below, must give the same result.
    EXPECT_EQ(assertions.create(QStringLiteral("Desk"), QStringLiteral("Focus")), std::nullopt);
    InhibitAssertions detached(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    EXPECT_EQ(detached.create(QStringLiteral("Desk"), QStringLiteral("Focus")), std::nullopt);
}

} // namespace
} // namespace platform::power
