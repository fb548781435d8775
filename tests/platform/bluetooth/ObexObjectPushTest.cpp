// Object Push through obexd's client side, a bare dbusmock object on a private session bus: how a
// push fails.
#include "platform/bluetooth/linux/ObexObjectPush.h"

#include "tests/support/ObexMock.h"

#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::bluetooth::ObexObjectPush;
using platform::bluetooth::ObjectPush;
using platform::bluetooth::PushTarget;
using vesk::test::ObexMock;

namespace {
constexpr int patience = 15000;
const PushTarget phone{QStringLiteral("00:11:22:33:44:55"), QStringLiteral("Phone")};
const QString root = QStringLiteral("/org/bluez/obex");
const QString session = QStringLiteral("/org/bluez/obex/client/session0");
} // namespace

TEST(ObexObjectPush, AFailingTransferEndsThePushAndRemovesItsSession)
{
    ObexMock obex;
    ASSERT_TRUE(obex.start()) << obex.error().toStdString();
    ObexObjectPush push(obex.connection(), QDBusConnection(QString()));
    QSignalSpy ended(&push, &ObjectPush::ended);

    // Two files make two calls on the session and two transfers, numbered 0 and 1 in the order
    // given.
    const quint64 id = push.push(phone, {QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return obex.calls(session).size() == 2; }, patience));
    // The second transfer fails while the first is still open, so the push has to end without
    // waiting for it.
    ASSERT_TRUE(obex.setStatus(session + QStringLiteral("/transfer1"), QStringLiteral("error")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, patience));
    EXPECT_EQ(ended[0][0].toULongLong(), id);
    EXPECT_FALSE(ended[0][1].toBool()) << "one failing file fails the sending, whatever the others do";
    // Polled, because the removal may reach the mock after the push has already reported its end.
    // It has to be the latest call on the root object.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return obex.calls(root).back().method == QStringLiteral("RemoveSession"); }, patience));

    // The first file completing afterwards tells nothing more.
    ASSERT_TRUE(obex.setStatus(session + QStringLiteral("/transfer0"), QStringLiteral("complete")));
    // That nothing happens cannot be waited for with a condition, so a fixed time is given for a
    // second signal to show up.
    QTest::qWait(200);
    EXPECT_EQ(ended.size(), 1);
}

TEST(ObexObjectPush, APeerSilentForFiveSecondsCountsAsFailing)
{
    ObexMock obex;
    // The mock runs this text to answer the call for a session. Its answer comes after 8 seconds,
    // past the push's own limit but within the test's patience, so a push that simply waited would
    // be noticed.
    ASSERT_TRUE(obex.start(QStringLiteral("import time\ntime.sleep(8)\nret = dbus.ObjectPath('/late')\n")))
        << obex.error().toStdString();
    ObexObjectPush push(obex.connection(), QDBusConnection(QString()));
    QSignalSpy ended(&push, &ObjectPush::ended);
    QElapsedTimer waited;
    // Started before the push, so the measured time covers the whole call.
    waited.start();
    push.push(phone, {QStringLiteral("/tmp/a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, patience));
    EXPECT_FALSE(ended[0][1].toBool());
    // Half a second of slack, since timers may fire a little early; an immediate failure would
    // still be caught.
    EXPECT_GE(waited.elapsed(), ObexObjectPush::callTimeout - 500) << "failed before the peer's time was up";
}
