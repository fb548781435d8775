#include "app/tools/pocket/DeskPocket.h"

#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "shared/AtomicFile.h"
#include "shared/FileError.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/support/TestEnvironment.h"

#include <QDesktopServices>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

const QString key = DeskPocket::defaultKey;
const QString added = QStringLiteral("Added to Pocket.");
const QString notKept = QStringLiteral("Couldn’t keep this file. Use Add files to grant access again. ");

// Where the desktop would open items.
class Opened : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// File references far larger than Pocket keeps.
class HugeBookmarks final : public platform::bookmarks::Bookmarks {
public:
    QByteArray create(const QString&) const override { return QByteArray(PocketEntry::maxBookmark + 1, 'x'); }
};

class DeskPocketTest : public testing::Test {
protected:
    DeskPocketTest()
    {
        for (const char* scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
    }
    ~DeskPocketTest() override
    {
        for (const char* scheme : {"file", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    DeskPocket& make(const platform::bookmarks::Bookmarks* bookmarks = nullptr)
    {
        pocket = std::make_unique<DeskPocket>(*defaults, executor, key, bookmarks);
        return *pocket;
    }
    QUrl file(const QString& name, const QByteArray& content = "text") const
    {
        const QString path = folder + u'/' + name;
        AtomicFile::write(path, content);
        return QUrl::fromLocalFile(path);
    }
    static QString linkText(int i) { return QStringLiteral("https://example.org/%1").arg(i); }
    std::vector<QString> identities() const
    {
        std::vector<QString> out;
        for (const PocketEntry& entry : pocket->entries())
            out.push_back(entry.identity);
        return out;
    }
    // One stored entry object.
    static QJsonObject stored(
        const QString& title, const QString& identity, const QVariant& bookmark, const QVariant& link)
    {
        QJsonObject obj{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}, {"title", title},
            {"identity", identity}};
        if (bookmark.isValid())
            obj.insert("bookmark", bookmark.toString());
        if (link.isValid())
            obj.insert("link", link.toString());
        return obj;
    }
    static QJsonObject storedLink(const QString& link, const QString& title = QStringLiteral("example.org"))
    {
        return stored(title, link, {}, link);
    }
    void store(const QJsonArray& array) { defaults->setData(key, QJsonDocument(array).toJson(QJsonDocument::Compact)); }

    QString folder = TestEnvironment::current().makeFolder(QStringLiteral("files"));
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::executor::QueuedExecutor executor;
    Opened opened;
    std::unique_ptr<DeskPocket> pocket;
};

TEST_F(DeskPocketTest, LoadingKeepsValidEntriesFirstOfEachIdentityAndTheFirstTwenty)
{
    const QString bookmark = QStringLiteral("e30="); // "{}": not our record, yet within the bounds
    struct Case {
        const char* name;
        QJsonArray stored;
        std::vector<QString> loaded;
    };
    QJsonArray many;
    std::vector<QString> first20;
    for (int i = 0; i < 25; ++i) {
        many.append(storedLink(linkText(i)));
        if (i < 20)
            first20.push_back(linkText(i));
    }
    const QString a = linkText(1), b = linkText(2);
    const std::vector<Case> cases{
        {"25 stored", many, first20},
        {"one identity twice", {storedLink(a, "first"), storedLink(b), storedLink(a, "second")}, {a, b}},
        {"titles of 120 and 121 characters", {storedLink(a, QString(120, 'x')), storedLink(b, QString(121, 'x'))}, {a}},
        {"an empty title", {storedLink(a, ""), storedLink(b)}, {b}},
        {"bookmark and link together", {stored("both", a, bookmark, a), stored("file", "file:///f", bookmark, {})},
            {"file:///f"}},
        {"an ftp link", {storedLink("ftp://example.org/f"), storedLink(b)}, {b}},
        {"a link entry without a link", {stored("none", a, {}, {}), storedLink(b)}, {b}},
        {"an identity past 4096", {storedLink(a + QString(4097, 'a')), storedLink(b)}, {b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        const QByteArray before = *defaults->data(key);
        make();
        EXPECT_EQ(identities(), c.loaded);
        if (c.loaded.size() > 1 && c.loaded[0] == a) {
            EXPECT_EQ(pocket->entries()[0].title, QStringLiteral("first"));
        }
        EXPECT_EQ(defaults->data(key), before) << "nothing is written at load";
        EXPECT_FALSE(pocket->message());
    }
}

TEST_F(DeskPocketTest, AStoredListThatDoesNotDecodeIsKeptAsideBeforeTheNextChange)
{
    const std::vector<QByteArray> unreadable{"{\"not\":\"an array\"}", "not json",
        R"([{"id":"00000000-0000-0000-0000-000000000001","identity":"https://example.org/"}])",
        R"([{"id":"nope","title":"t","identity":"https://example.org/","link":"https://example.org/"}])",
        R"([{"id":"00000000-0000-0000-0000-000000000001","title":"t","identity":"i","bookmark":"***"}])"};
    for (const QByteArray& bytes : unreadable) {
        SCOPED_TRACE(bytes.toStdString());
        defaults->remove(key + QStringLiteral("-unreadable"));
        defaults->setData(key, bytes);
        make();
        EXPECT_TRUE(pocket->entries().empty());
        EXPECT_EQ(defaults->data(key), bytes) << "left untouched until the next change";
        EXPECT_FALSE(defaults->contains(key + QStringLiteral("-unreadable")));
        ASSERT_TRUE(pocket->add(QUrl(linkText(1))));
        EXPECT_EQ(defaults->data(key + QStringLiteral("-unreadable")), bytes);
        EXPECT_NE(defaults->data(key), bytes);
    }
}

TEST_F(DeskPocketTest, AddingTakesFilesFoldersAndWebLinksAndSaysWhyNot)
{
    QDir().mkpath(folder + QStringLiteral("/Reports"));
    const QString longName = QString(130, u'n') + QStringLiteral(".txt");
    struct Case {
        const char* name;
        QUrl url;
        bool added;
        QString message;
        QString title;
    };
    const std::vector<Case> cases{
        {"a file", file(QStringLiteral("notes.txt")), true, added, QStringLiteral("notes.txt")},
        {"a folder", QUrl::fromLocalFile(folder + QStringLiteral("/Reports/")), true, added, QStringLiteral("Reports")},
        {"a long name", file(longName), true, added, longName.left(120)},
        {"a link", QUrl(QStringLiteral("HTTPS://Example.org/page")), true, added, QStringLiteral("example.org")},
        {"an ftp link", QUrl(QStringLiteral("ftp://example.org/f")), false,
            QStringLiteral("Choose a file or an http/https link."), {}},
        {"a link with a password", QUrl(QStringLiteral("https://me:secret@example.org/")), false,
            QStringLiteral("Choose a file or an http/https link."), {}},
        {"a file that is gone", QUrl::fromLocalFile(folder + QStringLiteral("/gone.txt")), false,
            notKept + QString::fromLocal8Bit(std::strerror(ENOENT)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        EXPECT_EQ(pocket->add(c.url), c.added);
        EXPECT_EQ(pocket->message(), c.message);
        ASSERT_EQ(pocket->entries().size(), c.added ? 1u : 0u);
        if (!c.added)
            continue;
        const PocketEntry& entry = pocket->entries().front();
        EXPECT_EQ(entry.title, c.title);
        EXPECT_EQ(entry.isFile(), c.url.isLocalFile());
        EXPECT_TRUE(entry.valid());
        EXPECT_EQ(pocket->resolve(entry).toString(),
            c.url.isLocalFile() ? QUrl::fromLocalFile(QDir::cleanPath(c.url.toLocalFile())).toString()
                                : QStringLiteral("https://example.org/page"));
        pocket->remove(entry.id);
    }

    const HugeBookmarks huge;
    make(&huge);
    EXPECT_FALSE(pocket->add(file(QStringLiteral("big.txt"))));
    EXPECT_EQ(pocket->message(), notKept + QStringLiteral("This file reference is too large for Pocket."));
}

TEST_F(DeskPocketTest, AFileKnownUnreadableIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QUrl url = file(QStringLiteral("secret.txt"));
    QFile::setPermissions(url.toLocalFile(), QFileDevice::WriteOwner);
    make();
    EXPECT_FALSE(pocket->add(url));
    EXPECT_EQ(pocket->message(), notKept + QStringLiteral("Choose a file you can read."));
}

TEST_F(DeskPocketTest, AFullPocketRefusesNewItemsButTakesBackOneItHolds)
{
    make();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(pocket->add(QUrl(linkText(i))));
    const auto before = pocket->entries();
    EXPECT_FALSE(pocket->add(QUrl(linkText(20))));
    EXPECT_EQ(pocket->message(), QStringLiteral("Your Pocket holds 20 items. Remove one to make room."));
    EXPECT_EQ(pocket->entries(), before);

    // Re-adding moves it to the front under a new id.
    EXPECT_TRUE(pocket->add(QUrl(linkText(5))));
    ASSERT_EQ(pocket->entries().size(), 20u);
    EXPECT_EQ(pocket->entries().front().identity, linkText(5));
    EXPECT_NE(pocket->entries().front().id, before[14].id);
    EXPECT_EQ(std::ranges::count(identities(), linkText(5)), 1);

    // Removing an unknown id still writes and says so.
    defaults->remove(key);
    pocket->remove(QUuid::createUuid());
    EXPECT_TRUE(defaults->contains(key));
    EXPECT_EQ(pocket->message(), QStringLiteral("Removed from Pocket. The original stays where it is."));
    EXPECT_EQ(pocket->entries().size(), 20u);
}

TEST_F(DeskPocketTest, TheStoredShapeAndARestart)
{
    make();
    ASSERT_TRUE(pocket->add(QUrl(QStringLiteral("https://example.org/a b"))));
    const QUrl notes = file(QStringLiteral("notes.txt"));
    ASSERT_TRUE(pocket->add(notes));

    const QJsonArray array = QJsonDocument::fromJson(*defaults->data(key)).array();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject fileObject = array[0].toObject(), linkObject = array[1].toObject();
    EXPECT_EQ(fileObject.keys(), (QStringList{"bookmark", "id", "identity", "title"}));
    EXPECT_EQ(linkObject.keys(), (QStringList{"id", "identity", "link", "title"}));
    const QString id = fileObject["id"].toString();
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(QUuid::fromString(id), pocket->entries()[0].id);
    EXPECT_EQ(QByteArray::fromBase64(fileObject["bookmark"].toString().toLatin1()), *pocket->entries()[0].bookmark);
    EXPECT_EQ(fileObject["identity"].toString(), notes.toString(QUrl::FullyEncoded));
    EXPECT_EQ(linkObject["link"].toString(), QStringLiteral("https://example.org/a%20b"));
    EXPECT_EQ(linkObject["identity"], linkObject["link"]);

    const auto entries = pocket->entries();
    DeskPocket again(*defaults, executor);
    EXPECT_EQ(again.entries(), entries);
}

TEST_F(DeskPocketTest, ReferencesFollowTheirFileOnDisk)
{
    make();
    const QUrl report = file(QStringLiteral("report.txt"));
    ASSERT_TRUE(pocket->add(report));
    const PocketEntry kept = pocket->entries().front();
    EXPECT_EQ(pocket->resolve(kept), report);
    EXPECT_EQ(pocket->entries().front(), kept) << "a fresh reference changes nothing";

    // Renamed in its folder: found at the new name; the entry keeps its id and title.
    ASSERT_TRUE(QFile::rename(report.toLocalFile(), folder + QStringLiteral("/final.txt")));
    const QUrl final = QUrl::fromLocalFile(folder + QStringLiteral("/final.txt"));
    EXPECT_EQ(pocket->resolve(kept), final);
    PocketEntry renamed = pocket->entries().front();
    EXPECT_EQ(renamed.id, kept.id);
    EXPECT_EQ(renamed.title, QStringLiteral("report.txt"));
    EXPECT_EQ(renamed.identity, final.toString(QUrl::FullyEncoded));
    EXPECT_NE(renamed.bookmark, kept.bookmark);
    EXPECT_EQ(DeskPocket(*defaults, executor).entries().front(), renamed) << "the refresh is stored";

    // Replaced by an editor's atomic save: the same path, a new reference.
    AtomicFile::write(final.toLocalFile(), "saved again");
    EXPECT_EQ(pocket->resolve(renamed), final);
    EXPECT_NE(pocket->entries().front().bookmark, renamed.bookmark);
    EXPECT_EQ(pocket->entries().front().identity, renamed.identity);

    // Deleted: the card stays; using it says so.
    QFile::remove(final.toLocalFile());
    EXPECT_THROW(pocket->resolve(pocket->entries().front()), FileError);
    pocket->open(pocket->entries().front());
    EXPECT_EQ(pocket->message(), QStringLiteral("Item unavailable. Add it again to restore access."));
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_EQ(pocket->entries().size(), 1u);
}

TEST_F(DeskPocketTest, ARefreshNeverGivesAnEntryAnotherEntrysIdentity)
{
    make();
    ASSERT_TRUE(pocket->add(file(QStringLiteral("a.txt"))));
    const PocketEntry a = pocket->entries().front();
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/b.txt")));
    ASSERT_TRUE(pocket->add(QUrl::fromLocalFile(folder + QStringLiteral("/b.txt"))));

    EXPECT_EQ(pocket->resolve(a), QUrl::fromLocalFile(folder + QStringLiteral("/b.txt"))) << "it still resolves";
    EXPECT_EQ(pocket->entries()[1], a) << "the refresh was skipped";
    EXPECT_EQ(DeskPocket(*defaults, executor).entries().size(), 2u) << "so the next load keeps both";
}

TEST_F(DeskPocketTest, BookmarksThatAreNotOursNeverResolve)
{
    const QJsonArray cases{
        stored("relative", "file:///x",
            QString::fromLatin1(QByteArray(R"({"path":"etc/passwd","device":1,"inode":2,"name":"passwd"})").toBase64()),
            {}),
        stored("nul", "file:///y",
            QString::fromLatin1(
                QByteArray(R"({"path":"/etc/pa\u0000sswd","device":1,"inode":2,"name":"x"})").toBase64()),
            {}),
        stored("garbage", "file:///z", QStringLiteral("AAEC"), {})};
    store(cases);
    make();
    ASSERT_EQ(pocket->entries().size(), 3u) << "they show as cards";
    for (const PocketEntry& entry : pocket->entries()) {
        SCOPED_TRACE(entry.title.toStdString());
        EXPECT_THROW(pocket->resolve(entry), FileError);
        pocket->open(entry);
        EXPECT_EQ(pocket->message(), QStringLiteral("Item unavailable. Add it again to restore access."));
    }
    EXPECT_TRUE(opened.urls.empty());
}

TEST_F(DeskPocketTest, OpeningGoesToTheDesktopAndALinkIgnoresReveal)
{
    make();
    const QUrl notes = file(QStringLiteral("notes.txt"));
    ASSERT_TRUE(pocket->add(notes));
    ASSERT_TRUE(pocket->add(QUrl(linkText(1))));
    pocket->open(pocket->entries()[1]);
    pocket->open(pocket->entries()[0], true);
    EXPECT_EQ(opened.urls, (std::vector<QUrl>{notes, QUrl(linkText(1))}));
    EXPECT_EQ(pocket->message(), added) << "a successful open sets no message";
}

TEST_F(DeskPocketTest, DropsAreTakenInOrderOnLaterTurns)
{
    make();
    QMimeData many;
    QList<QUrl> urls;
    for (int i = 0; i < 25; ++i)
        urls.push_back(file(QStringLiteral("file-%1.txt").arg(i)));
    many.setUrls(urls);
    EXPECT_TRUE(pocket->receive(many));
    EXPECT_TRUE(pocket->entries().empty()) << "added later, as loaded data";
    executor.drain();
    ASSERT_EQ(pocket->entries().size(), 20u);
    EXPECT_EQ(pocket->entries().front().title, QStringLiteral("file-19.txt"));
    EXPECT_EQ(pocket->entries().back().title, QStringLiteral("file-0.txt"));

    struct Case {
        const char* name;
        QString text;
        bool accepted;
        std::optional<QString> message;
        std::optional<QString> added;
    };
    const std::vector<Case> cases{
        {"words", QStringLiteral("hello"), true, QStringLiteral("Drop a file or an http/https link."), {}},
        {"a link in text", QStringLiteral("\n https://example.net/x \n"), true, added,
            QStringLiteral("https://example.net/x")},
        {"16,385 bytes", QStringLiteral("https://example.net/") + QString(16385 - 20, u'a'), true, {}, {}},
        {"16,384 bytes, handled", QStringLiteral("https://example.net/") + QString(16384 - 20, u'a'), true,
            QStringLiteral("Drop a file or an http/https link."), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->remove(key);
        make();
        QMimeData data;
        data.setText(c.text);
        EXPECT_EQ(pocket->receive(data), c.accepted);
        executor.drain();
        EXPECT_EQ(pocket->message(), c.message);
        EXPECT_EQ(pocket->entries().empty() ? std::nullopt : pocket->entries().front().link, c.added);
    }
    make();
    EXPECT_FALSE(pocket->receive(QMimeData()));
    pocket->receive(many);
    pocket.reset();
    executor.drain(); // a drop outliving its store does nothing
}

TEST_F(DeskPocketTest, ThePickerAddsWhatIsChosenAndAlwaysReportsItsEnd)
{
    make();
    QSignalSpy finished(pocket.get(), &DeskPocket::pickerFinished);
    pocket->chooseFiles();
    QPointer<QFileDialog> picker = pocket->picker();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isModal());
    EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("pocket-picker-message"))->text(),
        QStringLiteral("Keep references in Pocket. Your files stay in their original folders."));
    picker->reject();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(pocket->picker(), nullptr);
    EXPECT_TRUE(pocket->entries().empty());

    const QUrl first = file(QStringLiteral("first.txt")), second = file(QStringLiteral("second.txt"));
    pocket->chooseFiles();
    picker = pocket->picker();
    ASSERT_TRUE(picker);
    picker->setDirectory(folder);
    picker->selectFile(QStringLiteral("\"first.txt\" \"second.txt\""));
    static_cast<QDialog*>(picker.data())->accept();
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(pocket->picker(), nullptr);
    ASSERT_EQ(pocket->entries().size(), 2u);
    EXPECT_EQ(pocket->entries().front().title, QStringLiteral("second.txt")) << "the last chosen is first";
}

// "Add files…" as a new user meets it: the dialog stands above the panel, starts in the home
// folder rather than the program's working one, shows the size column whole ("847 bytes", not
// "847…tes"), and the next one starts where the last one was accepted.
TEST_F(DeskPocketTest, ThePickerStartsAtHomeThenWhereItWasLeftAndReadsWhole)
{
    const QString home = QDir::homePath();
    ASSERT_NE(home, QDir::currentPath());
    AtomicFile::write(home + QStringLiteral("/Quarterly report.txt"), QByteArray(847, 'x'));
    const QString projects = home + QStringLiteral("/Projects");
    ASSERT_TRUE(QDir().mkpath(projects));
    AtomicFile::write(projects + QStringLiteral("/plan.txt"), "plan");
    make();

    pocket->chooseFiles();
    QPointer<QFileDialog> picker = pocket->picker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(picker->directory().absolutePath(), home);
    auto* list = picker->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(files, nullptr);
    const QModelIndex report = files->index(home + QStringLiteral("/Quarterly report.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.isValid() && files->data(report.siblingAtColumn(1)).isValid(); }));
    render(*picker, QStringLiteral("pocket-add-files"), Qt::white);
    EXPECT_GE(picker->width(), 760);
    // Every column beside the name is as wide as its widest text.
    const QFontMetrics metrics(list->font());
    for (int column = 1; column < 4; ++column) {
        const QString text = files->data(report.siblingAtColumn(column)).toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(list->header()->sectionSize(column), metrics.horizontalAdvance(text));
        EXPECT_GE(list->columnWidth(column), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column));
    }
    EXPECT_EQ(files->data(report.siblingAtColumn(1)).toString(), QStringLiteral("847 bytes"));
    EXPECT_LE(list->header()->sectionPosition(3) + list->header()->sectionSize(3), list->viewport()->width())
        << "the date column is on the view";

    picker->setDirectory(projects);
    picker->selectFile(QStringLiteral("plan.txt"));
    static_cast<QDialog*>(picker.data())->accept();
    pocket->chooseFiles();
    picker = pocket->picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->directory().absolutePath(), projects);
    picker->reject();

    // A remembered folder that is gone gives the home folder again.
    ASSERT_TRUE(QDir(projects).removeRecursively());
    pocket->chooseFiles();
    picker = pocket->picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->directory().absolutePath(), home);
    picker->reject();
}

} // namespace

#include "DeskPocketTest.moc"
