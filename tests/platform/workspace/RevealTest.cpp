// Showing a file in the file manager's window over a private session bus.
#include "platform/workspace/linux/FileManagerReveal.h"

#include "tests/support/TestServers.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform::workspace {
namespace {

TEST(FileManagerReveal, AsksTheFileManagerToShowTheItemAndSaysWhenNoneAnswers)
{
    // A bus of its own keeps a file manager of the user's desktop from answering.
    vesk::test::PrivateBus bus(vesk::test::PrivateBus::Kind::session);
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    const QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-test"));
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/home/someone/My Report.txt"));

    std::optional<bool> answer;
    // This first request has to come before the mock is started: nobody owns the file manager's
    // name yet, and the answer must still arrive, as false.
    showItems(connection, url, [&](bool shown) { answer = shown; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_FALSE(*answer);

    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    const QString path = QStringLiteral("/org/freedesktop/FileManager1");
    ASSERT_NE(bus.startMock(service, path, service), 0) << bus.error().toStdString();
    QDBusInterface mock(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), connection);
    // The mock gets its methods at run time through its control interface. "ass" stands for the
    // two arguments of ShowItems, a list of addresses and a string, and the empty texts mean no
    // return value and no code to run.
    const QDBusMessage added = mock.call(
        QStringLiteral("AddMethod"), service, QStringLiteral("ShowItems"), QStringLiteral("ass"), QString(), QString());
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();

    // Without this the wait below would end at once on the first request's answer.
    answer.reset();
    showItems(connection, url, [&](bool shown) { answer = shown; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(*answer);
    const QDBusMessage calls = mock.call(QStringLiteral("GetMethodCalls"), QStringLiteral("ShowItems"));
    ASSERT_EQ(calls.type(), QDBusMessage::ReplyMessage) << calls.errorMessage().toStdString();
    // The one call carried the item's address, spaces encoded.
    std::vector<QStringList> items;
    // The reply is a list of records, each a time and the arguments of one call, and has to be
    // taken apart by hand in exactly that order.
    const QDBusArgument list = calls.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 time = 0;
        QVariantList args;
        list.beginStructure();
        list >> time >> args;
        list.endStructure();
        ASSERT_EQ(args.size(), 2);
        // Arguments recorded as variants come wrapped in a QDBusVariant, which is removed first;
        // qdbus_cast then turns the array inside into strings.
        const QVariant item =
            args[0].userType() == qMetaTypeId<QDBusVariant>() ? args[0].value<QDBusVariant>().variant() : args[0];
        items.push_back(qdbus_cast<QStringList>(item));
    }
    list.endArray();
    // Comparing the whole list also shows that the request made before the mock started was not
    // delivered later.
    EXPECT_EQ(items, std::vector<QStringList>{{QStringLiteral("file:///home/someone/My%20Report.txt")}});
    QDBusConnection::disconnectFromBus(QStringLiteral("reveal-test"));
}

} // namespace
} // namespace platform::workspace
