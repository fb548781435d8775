/*
 * Checks the typed key-value store against the file it keeps, defaults.json in the store's folder.
 * A test usually writes through one store and opens another on the same folder, so that what it
 * reads back came from disk and not from the first store's memory. Files that are damaged, too
 * large, closed to reading or not regular are put in place before the store is opened, because
 * opening is when the store deals with them. Tests of signals watch one store's `changed` with a
 * spy instead, and see the keys changed in that store alone.
 */
#include "platform/defaults/Defaults.h"
#include "platform/defaults/WriteBatch.h"

#include "shared/AtomicFile.h"

#include "tests/support/FileModes.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using platform::defaults::Defaults;
using platform::defaults::WriteBatch;

namespace {

// A test that opens the folder more than once keeps the returned path, since the folder is what
// ties two stores to the same file.
QString folder()
{
    return vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("domain"));
}

} // namespace

// The inner scope destroys the first store before the second one opens, so no value can pass
// between them except through the file.
TEST(Defaults, EveryTypeSurvivesARestartOfTheStore)
{
    const QString dir = folder();
    {
        auto store = Defaults::isolated(dir);
        store->setBoolean(QStringLiteral("vesk-panel-hover"), false);
        // Below the 32-bit minimum of -2147483648, so a store that narrowed integers to 32 bits
        // would bring back another number.
        store->setInteger(QStringLiteral("count"), -9000000000LL);
        store->setReal(QStringLiteral("scale"), 0.8);
        // JSON has one kind of number, and 2.0 may well be written as a plain 2. The type has to
        // be stored with the value, or this would read back as an integer.
        store->setReal(QStringLiteral("whole"), 2.0);
        store->setText(QStringLiteral("vesk-appearance"), QStringLiteral("dark"));
        store->setTextList(QStringLiteral("vesk-overview-dials"), {QStringLiteral("audio"), QStringLiteral("power")});
        // The length is given because the first byte is zero, where a C string would end. 0xff is
        // not valid UTF-8 either, so the bytes cannot be kept as plain text.
        store->setData(QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3));
    }
    auto store = Defaults::isolated(dir);
    EXPECT_EQ(store->boolean(QStringLiteral("vesk-panel-hover")), false);
    EXPECT_EQ(store->type(QStringLiteral("vesk-panel-hover")), Defaults::Type::boolean);
    EXPECT_EQ(store->integer(QStringLiteral("count")), -9000000000LL);
    EXPECT_EQ(store->real(QStringLiteral("scale")), 0.8);
    EXPECT_EQ(store->type(QStringLiteral("whole")), Defaults::Type::real) << "a whole double must stay a double";
    EXPECT_EQ(store->text(QStringLiteral("vesk-appearance")), QStringLiteral("dark"));
    EXPECT_EQ(store->textList(QStringLiteral("vesk-overview-dials")),
        (QStringList{QStringLiteral("audio"), QStringLiteral("power")}));
    EXPECT_EQ(store->data(QStringLiteral("blob")), QByteArray("\x00\x01\xff", 3));
}

// Batches nest: the end of the inner one writes nothing, and the files change when the outer one
// goes out of scope. Signals and reads do not wait for that.
TEST(Defaults, ABatchWritesEachChangedStoreOnceWhenTheLastBatchEndsAndHoldsNothingElse)
{
    const QString first = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("batch/first"));
    const QString second = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("batch/second"));
    auto store = Defaults::isolated(first);
    auto other = Defaults::isolated(second);
    // Written before any batch is open, so the file already has contents to compare with while
    // changes are held back.
    store->setInteger(QStringLiteral("kept"), 1);
    // A file that cannot be read counts as empty, which is how the second folder looks until its
    // store is first written.
    const auto onDisk = [](const QString& dir) {
        return vesk::AtomicFile::read(dir + QStringLiteral("/defaults.json")).value_or(QByteArray());
    };
    const QByteArray before = onDisk(first);
    QSignalSpy changed(store.get(), &Defaults::changed);
    auto gone = Defaults::isolated(vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("batch/gone")));
    {
        const WriteBatch outer;
        {
            const WriteBatch inner;
            store->setBoolean(QStringLiteral("a"), true);
            store->setText(QStringLiteral("b"), QStringLiteral("two"));
            other->setInteger(QStringLiteral("c"), 3);
            gone->setInteger(QStringLiteral("d"), 4);
            // This store is destroyed with a change still held back, so the end of the batch must
            // not reach for it again.
            gone.reset();
        }
        // The inner batch has ended but the outer has not, so this removal is held back like the
        // changes before it.
        store->remove(QStringLiteral("kept"));
        // Read back and signalled at once; the files wait for the outer batch.
        EXPECT_EQ(store->boolean(QStringLiteral("a")), true);
        EXPECT_FALSE(store->contains(QStringLiteral("kept")));
        // One each for a, b and kept. The changes to c and d belong to other stores, which this
        // spy does not watch.
        EXPECT_EQ(changed.count(), 3);
        EXPECT_EQ(onDisk(first), before);
        EXPECT_TRUE(onDisk(second).isEmpty());
    }
    // `store` is still alive here, so what the new store finds was written by the end of the batch
    // and not by the first store's destruction.
    auto reread = Defaults::isolated(first);
    EXPECT_EQ(reread->boolean(QStringLiteral("a")), true);
    EXPECT_EQ(reread->text(QStringLiteral("b")), QStringLiteral("two"));
    EXPECT_FALSE(reread->contains(QStringLiteral("kept")));
    EXPECT_EQ(Defaults::isolated(second)->integer(QStringLiteral("c")), 3);
    // Outside a batch every change is written at once again.
    store->setInteger(QStringLiteral("e"), 5);
    EXPECT_EQ(Defaults::isolated(first)->integer(QStringLiteral("e")), 5);
}

// Getters do not convert. The text "true" is no boolean, and the integer 1 is neither a boolean
// nor a real, although each could be read as one. A caller gets nullopt for a wrong type just as
// for a missing key, and needs `contains` or `type` to tell them apart.
TEST(Defaults, AGetterOfAnotherTypeReadsAbsent)
{
    auto store = Defaults::isolated(folder());
    store->setText(QStringLiteral("flag"), QStringLiteral("true"));
    store->setInteger(QStringLiteral("one"), 1);
    EXPECT_TRUE(store->contains(QStringLiteral("flag")));
    EXPECT_EQ(store->boolean(QStringLiteral("flag")), std::nullopt);
    EXPECT_EQ(store->boolean(QStringLiteral("one")), std::nullopt);
    EXPECT_EQ(store->real(QStringLiteral("one")), std::nullopt);
    EXPECT_EQ(store->text(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(store->type(QStringLiteral("missing")), std::nullopt);
}

// Five calls give three signals: the first set, the change from true to the integer 1, and the
// first removal. Setting an equal value or removing an absent key is silent.
TEST(Defaults, ChangedIsSignalledOnlyForRealChanges)
{
    auto store = Defaults::isolated(folder());
    QSignalSpy spy(store.get(), &Defaults::changed);
    store->setBoolean(QStringLiteral("k"), true);
    store->setBoolean(QStringLiteral("k"), true);
    store->setInteger(QStringLiteral("k"), 1); // another type is another value
    store->remove(QStringLiteral("k"));
    store->remove(QStringLiteral("k"));
    // Fatal on failure, because the next line takes the first signal out of the spy.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("k"));
    EXPECT_FALSE(store->contains(QStringLiteral("k")));
}

TEST(Defaults, NonFiniteRealsAreNotStored)
{
    auto store = Defaults::isolated(folder());
    store->setReal(QStringLiteral("x"), 0.5);
    // JSON has no way to write NaN. The call is ignored and does not clear the key, so the earlier
    // 0.5 stays.
    store->setReal(QStringLiteral("x"), std::nan(""));
    EXPECT_EQ(store->real(QStringLiteral("x")), 0.5);
}

TEST(Defaults, ACorruptFileStartsEmptyAndIsKeptBeside)
{
    // The first case stops the parser. The others are valid JSON that fails later: a string where
    // a boolean is declared, a type name the store does not know, and an array at the top level.
    const struct {
        const char* what;
        QByteArray contents;
    } cases[] = {
        {"not JSON", "{\"vesk-panel-hover\": {\"type\": \"bool\", "},
        {"wrong type inside", R"({"k": {"type": "bool", "value": "yes"}})"},
        {"unknown type", R"({"k": {"type": "colour", "value": 1}})"},
        {"not an object", "[1, 2]"},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so "not JSON" uses not-JSON, and neither the file nor the
        // kept copy of one case can be met by the next.
        const QString dir = folder() + u'/' + QString::fromLatin1(c.what).replace(u' ', u'-');
        QDir().mkpath(dir);
        vesk::AtomicFile::write(dir + QStringLiteral("/defaults.json"), c.contents);
        auto store = Defaults::isolated(dir);
        EXPECT_FALSE(store->contains(QStringLiteral("k"))) << c.what;
        ASSERT_FALSE(store->corruptCopy().isEmpty()) << c.what;
        // The copy has to match byte for byte, so that a user's settings can still be recovered
        // from it by hand.
        EXPECT_EQ(vesk::AtomicFile::read(store->corruptCopy()), c.contents) << c.what;
        // Setting the damaged file aside leaves the store usable: the next change writes a fresh
        // file that a later start can read.
        store->setBoolean(QStringLiteral("k"), true);
        EXPECT_EQ(Defaults::isolated(dir)->boolean(QStringLiteral("k")), true) << c.what;
    }
}

TEST(Defaults, AFileOverTheSizeCapIsMovedAsideLikeACorruptOne)
{
    const QString dir = folder();
    const QString path = dir + QStringLiteral("/defaults.json");
    vesk::AtomicFile::write(path, "");
    // truncate also lengthens a file, but it does not create one, hence the empty write first. The
    // file ends up one byte over the limit without that many bytes being written.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), vesk::AtomicFile::maxReadSize + 1), 0);
    auto store = Defaults::isolated(dir);
    EXPECT_FALSE(QFile::exists(path));
    // The size stands in for the contents here, as the copy is itself larger than `maxReadSize`.
    EXPECT_EQ(QFileInfo(store->corruptCopy()).size(), vesk::AtomicFile::maxReadSize + 1);
    store->setBoolean(QStringLiteral("k"), true);
    EXPECT_EQ(Defaults::isolated(dir)->boolean(QStringLiteral("k")), true);
}

// A file that cannot be opened may still hold good settings, so it is neither set aside as corrupt
// nor replaced. Changes live in memory only and are lost with the store.
TEST(Defaults, AFileThatCannotBeReadIsNeverWrittenOver)
{
    // Mode bits do not normally stop root from reading, and the test means nothing unless they are
    // enforced. The object stays in scope for the whole test.
    const vesk::test::FileModesEnforced modes;
    const QString dir = folder();
    const QString path = dir + QStringLiteral("/defaults.json");
    const QByteArray contents = R"({"k": {"type": "bool", "value": false}})";
    vesk::AtomicFile::write(path, contents);
    ::chmod(QFile::encodeName(path).constData(), 0200);
    {
        // The file is now write-only for its owner. A write would be permitted, so it is the store
        // that has to hold back.
        auto store = Defaults::isolated(dir);
        EXPECT_FALSE(store->contains(QStringLiteral("k")));
        EXPECT_TRUE(store->corruptCopy().isEmpty());
        store->setBoolean(QStringLiteral("k"), true);
        store->setText(QStringLiteral("other"), QStringLiteral("x"));
        EXPECT_EQ(store->boolean(QStringLiteral("k")), true) << "the value is held while the program runs";
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // Reading works again because the mode was put back to 0600 just before. The old false is
    // still there, not the true set above.
    EXPECT_EQ(vesk::AtomicFile::read(path), contents);
    EXPECT_EQ(Defaults::isolated(dir)->boolean(QStringLiteral("k")), false);
}

TEST(Defaults, APipeInPlaceOfTheFileNeitherHoldsUpTheStartNorIsReplaced)
{
    const QString dir = folder();
    const QString path = dir + QStringLiteral("/defaults.json");
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here. A plain open in the store would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    auto store = Defaults::isolated(dir);
    EXPECT_FALSE(store->contains(QStringLiteral("k")));
    store->setBoolean(QStringLiteral("k"), true);
    struct stat info {};
    // lstat looks at the path itself. Had the store renamed a new file into place, a regular file
    // would be found here instead of the pipe.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(Defaults, TheFolderAndFileAreTheUsersAloneAndLeftoverTemporariesGo)
{
    const QString dir = folder();
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    // A killed write's, untouched for an hour, and another process's write in progress.
    vesk::AtomicFile::write(dir + QStringLiteral("/defaults.json.Xy12Zq"), "half a write");
    // Opened again only to set its time, which QFile does on an open file. The hour's age is what
    // marks this temporary as abandoned.
    QFile killed(dir + QStringLiteral("/defaults.json.Xy12Zq"));
    ASSERT_TRUE(killed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(killed.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    killed.close();
    // Keeps its current modification time, so the store must take it for a write still in progress
    // and leave it alone.
    vesk::AtomicFile::write(dir + QStringLiteral("/defaults.json.Wr1t3s"), "a write going on");
    auto store = Defaults::isolated(dir);
    store->setBoolean(QStringLiteral("k"), true);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{QStringLiteral("defaults.json"), QStringLiteral("defaults.json.Wr1t3s")}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &info), 0);
    // The folder was opened up to 0755 before the start, so 0700 shows that an existing folder is
    // narrowed too. The mask drops the file type bits from the mode.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(store->filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Defaults, AnOutsideWriteIsReadAgain)
{
    const QString dir = folder();
    auto store = Defaults::isolated(dir);
    store->setText(QStringLiteral("a"), QStringLiteral("one"));
    QSignalSpy spy(store.get(), &Defaults::changed);
    {
        auto other = Defaults::isolated(dir); // another process's view of the same file
        other->setText(QStringLiteral("a"), QStringLiteral("two"));
    }
    // The first store learns of the write through the event loop, so the test keeps the loop
    // running until the new value shows, for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->text(QStringLiteral("a")) == QStringLiteral("two"); }, 5000));
    // The number of signals for one outside write is left open; what counts is that the last one
    // names the key.
    EXPECT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("a"));
}

TEST(Defaults, TheStandardStoreLivesUnderTheConfigHome)
{
    EXPECT_EQ(Defaults::standardPath(QStringLiteral("gr.marovin.vesk")),
        vesk::test::TestEnvironment::current().configHome() + QStringLiteral("/gr.marovin.vesk/defaults.json"));
}

// The copy goes under the key with "-unreadable" added and is an ordinary entry of the store, so
// it is saved with the rest. The first copy wins, and a missing key yields false and no copy.
TEST(Defaults, AnUnreadableValueIsKeptOnceBesideItsKeyAndOutlivesTheNextWrite)
{
    const QString dir = folder();
    const QString key = QStringLiteral("vesk-weather-report-v1");
    const QString copy = key + QStringLiteral("-unreadable");
    {
        auto store = Defaults::isolated(dir);
        store->setData(key, QByteArray("{\"broken\""));
        EXPECT_FALSE(store->keepUnreadable(QStringLiteral("missing")));
        EXPECT_TRUE(store->keepUnreadable(key));
        // Replaces the value under the key itself. The copy must keep the older bytes, which the
        // reopened store confirms.
        store->setData(key, QByteArray("{}"));
        // A second unreadable value never replaces the first copy.
        EXPECT_FALSE(store->keepUnreadable(key));
    }
    auto store = Defaults::isolated(dir);
    EXPECT_EQ(store->data(copy), QByteArray("{\"broken\""));
    EXPECT_EQ(store->data(key), QByteArray("{}"));
    EXPECT_FALSE(store->contains(QStringLiteral("missing-unreadable")));
}
