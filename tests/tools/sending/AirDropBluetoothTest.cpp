// Sending files over Bluetooth against real buses: python3-dbusmock's bluez5 template on a private
// system bus, and obexd's client side as a bare mock on a private session bus.
#include "app/tools/sending/AirDropSender.h"
#include "platform/bluetooth/linux/ObexObjectPush.h"

#include "tests/support/BluezMock.h"
#include "tests/support/ObexMock.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::bluetooth::ObexObjectPush;

// Milliseconds. This is an upper bound: qWaitFor returns as soon as its condition holds.
constexpr int patience = 15000;
const QString phoneAddress = QStringLiteral("00:11:22:33:44:55");
// The object path under which the mock records the calls on its first session. Tests that look
// here must open just one.
const QString session = QStringLiteral("/org/bluez/obex/client/session0");

// Named by its address: each test has a bus of its own.
QDBusConnection systemConnection()
{
    // Read at each call, so the private bus has to be running first. Qt hands back an existing
    // connection when a name is used again, and a fixed name could therefore tie a later test to a
    // bus that is gone.
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return QDBusConnection::connectToBus(address, QStringLiteral("vesk-system ") + address);
}

// A map nested in a D-Bus call can arrive still packed in a QDBusArgument, which toMap() would not
// unpack. Both forms come out as a plain map.
QVariantMap readMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Holds the two mocks. Only the BlueZ side is started for every test, while a test starts obexd
// itself, so that its absence can be tested too.
class AirDropBluetoothTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The bus comes before the mock service that lives on it, and both before any device can
        // be added.
        ASSERT_TRUE(bluez.startBus()) << bluez.error().toStdString();
        ASSERT_TRUE(bluez.start()) << bluez.error().toStdString();
        // A phone paired with the Object Push service, and headphones that take no files.
        ASSERT_TRUE(bluez.addDevice(phoneAddress, QStringLiteral("Phone"), 0x5a020c, QStringLiteral("phone")));
        ASSERT_TRUE(bluez.pair(phoneAddress, 0x5a020c)) << bluez.error().toStdString();
        ASSERT_TRUE(bluez.addDevice(QStringLiteral("66:77:88:99:AA:BB"), QStringLiteral("Phones"), 0x240418,
            QStringLiteral("audio-headphones")));
    }

    QUrl file(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return QUrl::fromLocalFile(f.fileName());
    }

    // Keeps just the SendFile calls, in the order they were recorded, so other calls on the
    // session do not disturb the counts.
    std::vector<ObexMock::Call> sent() const
    {
        std::vector<ObexMock::Call> out;
        for (const auto& call : obex.calls(session))
            if (call.method == QStringLiteral("SendFile"))
                out.push_back(call);
        return out;
    }

    QTemporaryDir dir;
    BluezMock bluez;
    ObexMock obex;
};

// Follows one sending from the menu to the closed session, with the test playing obexd's part by
// setting the status of each transfer.
TEST_F(AirDropBluetoothTest, ThePhoneGetsTheFilesInOrderThroughOneObjectPushSession)
{
    ASSERT_TRUE(obex.start()) << obex.error().toStdString();
    ObexObjectPush push(obex.connection(), systemConnection());
    AirDropSender sender(push);
    QSignalSpy noticed(&sender, &AirDropSender::noticed);
    const QUrl a = file(QStringLiteral("a.jpg"));
    const QUrl b = file(QStringLiteral("b.pdf"));

    // The web link is accepted in the list but is no file, so two files go out.
    ASSERT_TRUE(sender.send({a, b, QUrl(QStringLiteral("https://example.org"))}));
    ASSERT_NE(sender.chooser(), nullptr);
    const auto items = sender.chooser()->actions();
    ASSERT_EQ(items.size(), 2) << "the heading and the phone; the headphones take no files";
    EXPECT_EQ(items[1]->text(), QStringLiteral("Phone"));
    items[1]->trigger();

    // Both files are handed over before either transfer has been reported complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 2; }, patience));
    const auto created = obex.calls(QStringLiteral("/org/bluez/obex"));
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created[0].method, QStringLiteral("CreateSession"));
    EXPECT_EQ(created[0].arguments.value(0).toString(), phoneAddress);
    EXPECT_EQ(readMap(created[0].arguments.value(1)), (QVariantMap{{QStringLiteral("Target"), QStringLiteral("opp")}}));
    const auto files = sent();
    EXPECT_EQ(files[0].arguments.value(0).toString(), a.toLocalFile());
    EXPECT_EQ(files[1].arguments.value(0).toString(), b.toLocalFile());

    // The first file arriving is not the end of the sending.
    ASSERT_TRUE(obex.setStatus(session + QStringLiteral("/transfer0"), QStringLiteral("complete")));
    ASSERT_TRUE(obex.setStatus(session + QStringLiteral("/transfer1"), QStringLiteral("active")));
    // Nothing can be waited for when the point is that nothing happens, so this gives the status
    // signals a fixed time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(sender.open().size(), 2u);
    EXPECT_TRUE(noticed.isEmpty());

    ASSERT_TRUE(obex.setStatus(session + QStringLiteral("/transfer1"), QStringLiteral("complete")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender.open().empty(); }, patience));
    // One notice for the whole sending, not one for each file.
    ASSERT_EQ(noticed.size(), 1);
    EXPECT_EQ(noticed[0][1].toString(), QStringLiteral("Sent to Phone"));
    // The session is closed by a further call over the bus, which may come after the list is
    // already empty, hence a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return obex.calls(QStringLiteral("/org/bluez/obex")).back().method == QStringLiteral("RemoveSession"); },
        patience));
    EXPECT_EQ(obex.calls(QStringLiteral("/org/bluez/obex")).back().arguments.value(0).value<QDBusObjectPath>().path(),
        session);
}

// Each refusal must leave no open files, no menu and no call to obexd.
TEST_F(AirDropBluetoothTest, WithoutObexdOrAPoweredAdapterOrAFileNothingIsTouched)
{
    const QUrl a = file(QStringLiteral("a.jpg"));
    {
        // A session bus where nothing owns obexd's name.
        PrivateBus empty;
        ASSERT_TRUE(empty.start()) << empty.error().toStdString();
        ObexObjectPush push(
            QDBusConnection::connectToBus(empty.address(), QStringLiteral("vesk-empty")), systemConnection());
        // The sender and the push are declared after the bus in this block, so they are gone
        // before it stops.
        AirDropSender sender(push);
        EXPECT_FALSE(sender.send({a}));
        EXPECT_EQ(sender.chooser(), nullptr);
    }

    ASSERT_TRUE(obex.start()) << obex.error().toStdString();
    ObexObjectPush push(obex.connection(), systemConnection());
    AirDropSender sender(push);
    // These two lists hold no file, and they are tried while the adapter is still on, so the list
    // alone is the reason for the refusal.
    EXPECT_FALSE(sender.send({}));
    EXPECT_FALSE(sender.send({QUrl(QStringLiteral("https://example.org"))}));
    ASSERT_TRUE(bluez.setPowered(false)) << bluez.error().toStdString();
    EXPECT_FALSE(sender.send({a}));
    EXPECT_TRUE(sender.open().empty());
    EXPECT_EQ(sender.chooser(), nullptr);
    // Not even a CreateSession was sent, as the mock records every call on this object.
    EXPECT_TRUE(obex.calls(QStringLiteral("/org/bluez/obex")).empty());

    ASSERT_TRUE(bluez.setPowered(true));
    EXPECT_TRUE(sender.send({a})) << "the same list once the adapter is on";
}

} // namespace
} // namespace vesk::test
