// Sending files over Bluetooth on the simulated Object Push: which lists are taken, the device
// menu, and the bookkeeping of the files until the transfers end.
#include "app/tools/sending/AirDropSender.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::bluetooth::PushSurvey;
using platform::bluetooth::PushTarget;
using platform::bluetooth::SimulatedObjectPush;

// The name appears both as the text of the menu action and inside the notices, so the tests look
// it up through this constant.
const PushTarget phone{QStringLiteral("00:11:22:33:44:55"), QStringLiteral("Mira’s Phone")};
const PushTarget laptop{QStringLiteral("66:77:88:99:AA:BB"), QStringLiteral("Desk Laptop")};
const QUrl link(QStringLiteral("https://example.org/page"));

class AirDropSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The flag says that a sending service is there, and the list holds the devices that take
        // files. A sending needs both.
        push.setSurvey({true, {phone, laptop}});
    }

    QUrl file(const QString& name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return QUrl::fromLocalFile(f.fileName());
    }

    // Null when no menu is up or no action has that text. The tests trigger the result directly,
    // so they call this only while the menu is open.
    QAction* item(const QString& text) const
    {
        if (!sender.chooser())
            return nullptr;
        for (QAction* action : sender.chooser()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Runs what is queued first and then the deletions, so a menu released during the first step
    // is gone after the second.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    SimulatedObjectPush push;
    // Refers to push, which is declared above it and so outlives it.
    AirDropSender sender{push};
};

// The link stands between the two files, so dropping it must not disturb their order.
TEST_F(AirDropSenderTest, FilesGoToTheChosenDeviceInOrderWithoutTheLinks)
{
    const QUrl a = file(QStringLiteral("a.txt"));
    const QUrl b = file(QStringLiteral("b.png"));
    ASSERT_TRUE(sender.send({a, link, b}));

    EXPECT_EQ(sender.open(), (std::vector<QUrl>{a, b}));
    ASSERT_NE(sender.chooser(), nullptr);
    EXPECT_TRUE(sender.chooser()->isVisible());
    const auto actions = sender.chooser()->actions();
    // The heading and the two devices.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Send over Bluetooth"));
    // Disabled, so the heading cannot be picked as if it were a device.
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), phone.name);
    EXPECT_EQ(actions[2]->text(), laptop.name);
    EXPECT_TRUE(push.pushes().empty()) << "nothing is sent before a device is chosen";

    item(phone.name)->trigger();
    // The menu is not gone at once after a choice. Its closing is handled here, before the checks
    // below.
    settle();
    EXPECT_EQ(sender.chooser(), nullptr);
    ASSERT_EQ(push.pushes().size(), 1u);
    EXPECT_EQ(push.pushes()[0].target, phone);
    EXPECT_EQ(push.pushes()[0].files, (std::vector<QString>{a.toLocalFile(), b.toLocalFile()}));
    EXPECT_EQ(sender.open().size(), 2u) << "the choice hid the menu, which is no dismissal";
}

// Runs a success and then a failure through the same sender, so the second round also shows that
// it is ready for use again.
TEST_F(AirDropSenderTest, TheEndOfTheTransfersEmptiesTheListAndTellsTheNotch)
{
    struct Case {
        bool sent;
        QString symbol;
        QString text;
    };
    for (const Case& c : {Case{true, QStringLiteral("checkmark.circle.fill"), QStringLiteral("Sent to Mira’s Phone")},
             Case{false, QStringLiteral("xmark.circle.fill"), QStringLiteral("Couldn’t send to Mira’s Phone.")}}) {
        SCOPED_TRACE(c.sent);
        // A new spy in each round, so the count of one holds for that round alone.
        QSignalSpy noticed(&sender, &AirDropSender::noticed);
        ASSERT_TRUE(sender.send({file(QStringLiteral("a.txt"))}));
        item(phone.name)->trigger();
        settle();
        // Plays the end of the transfers for the newest push, which is told apart by its id.
        push.end(push.pushes().back().id, c.sent);
        EXPECT_TRUE(sender.open().empty());
        ASSERT_EQ(noticed.size(), 1);
        EXPECT_EQ(noticed[0][0].toString(), c.symbol);
        EXPECT_EQ(noticed[0][1].toString(), c.text);
    }
}

TEST_F(AirDropSenderTest, DismissingTheMenuFinishesWithoutSending)
{
    QSignalSpy noticed(&sender, &AirDropSender::noticed);
    ASSERT_TRUE(sender.send({file(QStringLiteral("a.txt"))}));
    // Hiding the menu without triggering an action counts as a dismissal, in contrast to the
    // hiding that follows a choice.
    sender.chooser()->hide();
    settle();
    EXPECT_TRUE(sender.open().empty());
    EXPECT_EQ(sender.chooser(), nullptr);
    EXPECT_TRUE(push.pushes().empty());
    EXPECT_TRUE(noticed.isEmpty());
}

// One sending is started first and never ended, so each refused list can be checked against state
// that must not change.
TEST_F(AirDropSenderTest, ListsThatCannotBeSentAnswerFalseAndLeaveTheSendingUnderWayAlone)
{
    const QUrl kept = file(QStringLiteral("kept.txt"));
    ASSERT_TRUE(sender.send({kept}));
    item(phone.name)->trigger();
    settle();
    const auto pushes = push.pushes().size();

    // Only the path is made, and no file is ever written there.
    const QUrl gone = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.txt")));
    struct Case {
        const char* name;
        std::vector<QUrl> urls;
        PushSurvey survey;
    };
    // Each row has one reason to fail. The last two use a file that is fine, so there the survey
    // alone decides.
    const std::vector<Case> cases{
        {"empty list", {}, {true, {phone}}},
        {"links only", {link, QUrl(QStringLiteral("http://example.org"))}, {true, {phone}}},
        {"a file that is gone", {gone, link}, {true, {phone}}},
        {"a folder", {QUrl::fromLocalFile(dir.path())}, {true, {phone}}},
        {"no sending service", {kept}, {false, {}}},
        {"no device takes files", {kept}, {true, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        push.setSurvey(c.survey);
        EXPECT_FALSE(sender.send(c.urls));
        EXPECT_EQ(sender.open(), std::vector<QUrl>{kept});
        EXPECT_EQ(sender.chooser(), nullptr);
        // Compared with the count from before the loop, since the first sending has already made
        // one push.
        EXPECT_EQ(push.pushes().size(), pushes);
    }

    // Lists without a file never ask the peers at all.
    const int surveys = push.surveys();
    EXPECT_FALSE(sender.send({link}));
    EXPECT_EQ(push.surveys(), surveys);
}

// Covers both moments at which a newer sending can come in: before a device is chosen and after
// the files are on their way.
TEST_F(AirDropSenderTest, ASecondSendingReplacesTheFirstsBookkeeping)
{
    QSignalSpy noticed(&sender, &AirDropSender::noticed);
    const QUrl first = file(QStringLiteral("first.txt"));
    const QUrl second = file(QStringLiteral("second.txt"));

    // While the first menu is up: its closing belongs to the first sending only.
    ASSERT_TRUE(sender.send({first}));
    // Turns null by itself when the menu is deleted, so the check below works whether the old menu
    // is gone or merely hidden.
    QPointer<QMenu> firstMenu = sender.chooser();
    ASSERT_TRUE(sender.send({second}));
    settle();
    EXPECT_TRUE(firstMenu.isNull() || !firstMenu->isVisible());
    EXPECT_EQ(sender.open(), std::vector<QUrl>{second});
    ASSERT_NE(sender.chooser(), nullptr);
    // Only the second sending is pushed. The first was replaced while its menu was up.
    item(laptop.name)->trigger();
    settle();

    // While the first transfers run: their end tells the notch but keeps the newer files.
    const quint64 running = push.pushes().back().id;
    const QUrl third = file(QStringLiteral("third.txt"));
    ASSERT_TRUE(sender.send({third}));
    item(phone.name)->trigger();
    settle();
    push.end(running, true);
    EXPECT_EQ(sender.open(), std::vector<QUrl>{third});
    // The spy has watched from the start, so this also shows that the replaced first sending gave
    // no notice.
    ASSERT_EQ(noticed.size(), 1);
    EXPECT_EQ(noticed[0][1].toString(), QStringLiteral("Sent to Desk Laptop"));
    // Only the end of the push that belongs to the open files clears them.
    push.end(push.pushes().back().id, true);
    EXPECT_TRUE(sender.open().empty());
}

} // namespace
} // namespace vesk::test
