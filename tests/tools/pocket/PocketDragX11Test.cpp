// The shelf on a real X server with a window manager: a card dragged out with the pointer to another
// window, and "Show in Folder" asking a file manager on a private session bus. The checks run in a
// display child.
#include "app/tools/pocket/DeskPocket.h"
#include "app/tools/pocket/PocketView.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "shared/AtomicFile.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/support/TestServers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace vesk::test {
namespace {

constexpr int patience = 20000;

// Another application's window: it takes a drop as a copy, or refuses every drag.
class Target final : public QWidget {
public:
    explicit Target(bool accepts) : m_accepts(accepts)
    {
        setAcceptDrops(true);
        resize(300, 300);
    }
    std::vector<QUrl> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!m_accepts)
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!m_accepts)
            return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        const QList<QUrl> urls = event->mimeData()->urls();
        dropped.assign(urls.begin(), urls.end());
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    bool m_accepts;
};

class PocketX11 : public testing::Test {
protected:
    void makeShelf()
    {
        notes = QUrl::fromLocalFile(TestEnvironment::current().home() + QStringLiteral("/notes.txt"));
        AtomicFile::write(notes.toLocalFile(), "notes");
        pocket = std::make_unique<DeskPocket>(*defaults, executor);
        ASSERT_TRUE(pocket->add(notes));
        shelf = std::make_unique<PocketView>(*pocket, nullptr, &host.window);
        host.window.resize(520, 322);
        shelf->resize(496, 298);
        host.window.move(40, 40);
        host.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window, patience));
    }
    QWidget& card() const { return *shelf->findChild<QWidget*>(QStringLiteral("pocket-item")); }

    // Presses on the card and drags to `to` in small steps, then lets go: one xdotool run that goes
    // on by itself while the drag's own loop runs here.
    void dragCardTo(QPoint to)
    {
        const QPoint from = card().mapToGlobal(card().rect().center());
        QStringList script{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
            QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            script << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                   << QString::number(at.x()) << QString::number(at.y());
        }
        script << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
        pointer.start(QStringLiteral("xdotool"), script);
        ASSERT_TRUE(pointer.waitForStarted(patience));
    }

    Host host;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::executor::QueuedExecutor executor;
    QUrl notes;
    std::unique_ptr<DeskPocket> pocket;
    std::unique_ptr<PocketView> shelf;
    QProcess pointer;
};

void startDisplayAndRunChild(const QProcessEnvironment& extra = {})
{
    PrivateDisplay display;
    if (!display.start(QStringLiteral("1280x800")))
        GTEST_SKIP() << display.error().toStdString();
    ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    runInDisplayChild(display, extra);
}

TEST_F(PocketX11, ACardDraggedOutCopiesWhereTakenAndStaysWhereRefused)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    makeShelf();
    QSignalSpy dragging(pocket.get(), &DeskPocket::draggingChanged);
    struct Case {
        const char* name;
        bool accepts;
        QString message;
    };
    for (const Case& c :
        {Case{"a window that copies", true, QStringLiteral("Copied. Your original stays where it is.")},
            Case{"a window that refuses", false, QStringLiteral("Kept in Pocket.")}}) {
        SCOPED_TRACE(c.name);
        dragging.clear();
        Target target(c.accepts);
        target.move(700, 200);
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, patience));
        dragCardTo(target.mapToGlobal(target.rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dragging.size() == 2; }, patience))
            << "draggingChanged seen " << dragging.size() << " times";
        EXPECT_TRUE(dragging[0][0].toBool());
        EXPECT_FALSE(dragging[1][0].toBool());
        EXPECT_EQ(pocket->message(), c.message);
        EXPECT_EQ(target.dropped, c.accepts ? std::vector<QUrl>{notes} : std::vector<QUrl>{});
        // A finished process does not wait again.
        ASSERT_TRUE(pointer.state() == QProcess::NotRunning || pointer.waitForFinished(patience));
        EXPECT_EQ(pointer.exitCode(), 0);
        EXPECT_EQ(pocket->entries().size(), 1u) << "the item stays in Pocket";
    }
}

TEST_F(PocketX11, ShowInFolderAsksTheFileManagerForTheFile)
{
    if (!isDisplayChild()) {
        PrivateBus bus(PrivateBus::Kind::session);
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        const QString service = QStringLiteral("org.freedesktop.FileManager1");
        ASSERT_NE(bus.startMock(service, QStringLiteral("/org/freedesktop/FileManager1"), service), 0)
            << bus.error().toStdString();
        QProcessEnvironment env;
        env.insert(QStringLiteral("VESK_TEST_SESSION_BUS"), bus.address()); // the test main disables the usual one
        return startDisplayAndRunChild(env);
    }
    // Before anything in this process asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("VESK_TEST_SESSION_BUS"));
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    const QString path = QStringLiteral("/org/freedesktop/FileManager1");
    QDBusInterface mock(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::sessionBus());
    const QDBusMessage added = mock.call(
        QStringLiteral("AddMethod"), service, QStringLiteral("ShowItems"), QStringLiteral("ass"), QString(), QString());
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
    makeShelf();

    QMenu* menu = shelf->findChild<QToolButton*>(QStringLiteral("pocket-item-options"))->menu();
    const auto actions = menu->actions();
    const auto reveal = std::ranges::find(actions, QStringLiteral("Show in Folder"), &QAction::text);
    ASSERT_NE(reveal, actions.end());
    (*reveal)->trigger();

    std::vector<QStringList> items;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QDBusMessage calls = mock.call(QStringLiteral("GetMethodCalls"), QStringLiteral("ShowItems"));
            if (calls.type() != QDBusMessage::ReplyMessage)
                return false;
            items.clear();
            const QDBusArgument list = calls.arguments().first().value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                quint64 time = 0;
                QVariantList args;
                list.beginStructure();
                list >> time >> args;
                list.endStructure();
                const QVariant item = args.value(0).userType() == qMetaTypeId<QDBusVariant>()
                    ? args.value(0).value<QDBusVariant>().variant()
                    : args.value(0);
                items.push_back(qdbus_cast<QStringList>(item));
            }
            list.endArray();
            return !items.empty();
        },
        patience));
    EXPECT_EQ(items, std::vector<QStringList>{{notes.toString(QUrl::FullyEncoded)}});
}

} // namespace
} // namespace vesk::test
