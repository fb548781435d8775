// The folder rules of the cache cleanup on real folders in the test's home.
#include "app/storage/CacheFiles.h"

#include "shared/FileError.h"
#include "shared/VeskError.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ThrownMessage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

// The path in the encoding the file system uses, for the POSIX calls and the byte-based interface
// of CacheFiles.
QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

// A file of `size` bytes at the native path, its folders made.
void make(const QByteArray& path, qint64 size)
{
    // The part before the last slash is the parent folder; it may be several levels deep and may
    // exist already.
    QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
    // Opened with the raw bytes instead of through QFile, so that a name that is not valid UTF-8
    // reaches the file system unchanged.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.constData();
    // Sets the length without writing any data, which keeps hundreds of files and the larger sizes
    // cheap.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

void folder(const QByteArray& path)
{
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(path)));
}

// Provides a home and a link to that home, to tell the path a caller passes from the real one
// behind it.
class CacheFolders : public ::testing::Test {
protected:
    CacheFolders()
    {
        const auto& environment = test::TestEnvironment::current();
        home = bytes(environment.makeFolder(QStringLiteral("home")));
        // The link lies outside the folder it points to, so it does not show up among the files
        // under test.
        linkedHome = bytes(environment.home()) + "/linked-home";
        ::symlink(home.constData(), linkedHome.constData());
    }

    // The paths of the files relative to root, in the order given. The extra 1 skips the slash:
    // with root ".../app", ".../app/a/x" becomes "a/x". Files outside root would be cut at the
    // wrong place.
    std::vector<QByteArray> names(const std::vector<CacheFile>& files) const
    {
        std::vector<QByteArray> out;
        for (const auto& file : files)
            out.push_back(file.url.mid(root.size() + 1));
        return out;
    }

    QByteArray home;
    QByteArray linkedHome;
    // Empty until a test sets it, which has to happen before names() is used.
    QByteArray root;
};

TEST_F(CacheFolders, ValidateAcceptsOnlyAnAppsFolderInsideTheCachesReachedWithoutALink)
{
    // The data folder differs from the cache folder in one path component, so it shows that just
    // the cache of such an app is accepted.
    for (const char* made : {".cache/app/sub", ".var/app/org.Some.App/cache/app", ".var/app/org.Some.App/data/app"})
        folder(home + '/' + made);
    ::symlink("app", (home + "/.cache/linked").constData());
    make(home + "/.cache/file.bin", 4);
    // Has the same .cache/app layout under another parent, so that looking for ".cache" in the
    // path would not be enough.
    const QByteArray outside = bytes(test::TestEnvironment::current().makeFolder(QStringLiteral("elsewhere")));
    folder(outside + "/.cache/app");

    // The accepted value is the path that validate() returns, which may differ from its input:
    // "sub/../" is resolved to the folder above, and a path through linkedHome comes back under
    // the real home. The cache folders themselves are refused; a folder inside them is needed.
    struct Case {
        QByteArray folder;
        QByteArray accepted; // empty: refused
    } cases[] = {
        {home + "/.cache", {}},
        {home + "/.cache/app", home + "/.cache/app"},
        {home + "/.cache/app/sub", home + "/.cache/app/sub"},
        {home + "/.cache/app/sub/../", home + "/.cache/app"},
        {home + "/.var/app/org.Some.App/cache", {}},
        {home + "/.var/app/org.Some.App/cache/app", home + "/.var/app/org.Some.App/cache/app"},
        {home + "/.var/app/org.Some.App/data/app", {}},
        {outside + "/.cache/app", {}},
        {home + "/.cache/linked", {}},
        {home + "/.cache/linked/sub", {}},
        {home + "/.cache/file.bin", {}},
        {".cache/app", {}},
        // The home itself behind a link is fine, as it is for /home → /var/home.
        {linkedHome + "/.cache/app", home + "/.cache/app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.constData());
        if (c.accepted.isEmpty()) {
            EXPECT_EQ(test::thrownMessage([&] { CacheFiles::validate(c.folder, home); }), CacheFiles::refusal);
        } else {
            EXPECT_EQ(CacheFiles::validate(c.folder, home), c.accepted);
        }
    }
    // Here the home is given through the link and the folder by its real path; the two must still
    // be recognised as belonging together.
    EXPECT_EQ(CacheFiles::validate(home + "/.cache/app", linkedHome), home + "/.cache/app");
    // A missing folder is a file error, distinct from the refusal of a folder that exists in the
    // wrong place.
    EXPECT_THROW(CacheFiles::validate(home + "/.cache/gone", home), FileError);
}

TEST_F(CacheFolders, ACacheFolderElsewhereTakesThePlaceOfTheHomesCache)
{
    const QByteArray cache = bytes(test::TestEnvironment::current().makeFolder(QStringLiteral("xdg-cache")));
    const QByteArray linkedCache = bytes(test::TestEnvironment::current().home()) + "/linked-cache";
    ::symlink(cache.constData(), linkedCache.constData());
    for (const QByteArray& made : {cache + "/app/sub", home + "/.cache/app", home + "/.var/app/org.Some.App/cache/app"})
        folder(made);
    ::symlink((home + "/.cache/app").constData(), (cache + "/linked").constData());

    // With a cache folder of its own the home's .cache no longer counts, while the app caches
    // under .var/app are still looked for in the home.
    const CacheHome caches{home, cache};
    // A link leading to the cache folder as a whole is resolved and accepted, but a link inside it
    // is refused, even though its target is a real folder.
    struct Case {
        QByteArray folder;
        QByteArray accepted; // empty: refused
    } cases[] = {
        {cache, {}},
        {cache + "/app", cache + "/app"},
        {cache + "/app/sub", cache + "/app/sub"},
        {linkedCache + "/app", cache + "/app"},
        {cache + "/linked", {}},
        {home + "/.cache/app", {}},
        {home + "/.var/app/org.Some.App/cache/app", home + "/.var/app/org.Some.App/cache/app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.constData());
        if (c.accepted.isEmpty()) {
            EXPECT_EQ(test::thrownMessage([&] { CacheFiles::validate(c.folder, caches); }), CacheFiles::refusal);
        } else {
            EXPECT_EQ(CacheFiles::validate(c.folder, caches), c.accepted);
        }
    }
    EXPECT_EQ(CacheFiles::validate(cache + "/app", CacheHome{home, linkedCache}), cache + "/app");
}

TEST(CacheHome, FollowsTheEnvironmentAsTheAccountsProgramsDo)
{
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    // Kept apart from the value, so that a variable that was not set is unset again at the end and
    // not left behind as an empty one.
    const bool cacheWasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    // An absolute path is taken as it is. A relative, empty or missing one gives way to .cache in
    // the home.
    struct Case {
        const char* cache; // null: unset
        CacheHome expected;
    } cases[] = {
        {"/var/cache/someone", CacheHome{"/home/someone", "/var/cache/someone"}},
        {"relative/cache", CacheHome{"/home/someone", "/home/someone/.cache"}},
        {"", CacheHome{"/home/someone", "/home/someone/.cache"}},
        {nullptr, CacheHome{"/home/someone", "/home/someone/.cache"}},
    };
    qputenv("HOME", "/home/someone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cache ? c.cache : "unset");
        if (c.cache)
            qputenv("XDG_CACHE_HOME", c.cache);
        else
            qunsetenv("XDG_CACHE_HOME");
        EXPECT_EQ(CacheHome::current(), c.expected);
    }
    // The loop above uses expectations, which do not leave the test, so this restoring is reached
    // even when a case fails.
    qputenv("HOME", savedHome);
    if (cacheWasSet)
        qputenv("XDG_CACHE_HOME", savedCache);
    else
        qunsetenv("XDG_CACHE_HOME");
}

TEST_F(CacheFolders, ScanListsTheLargestVisibleFilesWithTiesInNameOrder)
{
    root = home + "/.cache/app";
    // Sizes 1001 to 1250, all below the 5000 of the two files that follow.
    for (int i = 1; i <= 250; ++i)
        make(root + "/many/" + QByteArray::number(i), 1000 + i);
    make(root + "/b", 5000);
    make(root + "/a/x", 5000);
    make(root + "/empty", 0);
    // Larger than every file that may be listed, so a hidden entry let through by mistake would
    // come first. The file behind "link" is chosen for the same reason.
    make(root + "/.hidden", 90000);
    make(root + "/.hidden-folder/big", 90000);
    const QByteArray outside = bytes(test::TestEnvironment::current().home()) + "/outside.bin";
    make(outside, 80000);
    ::symlink(outside.constData(), (root + "/link").constData());
    ::symlink((home + "/.cache").constData(), (root + "/loop").constData());

    const auto files = CacheFiles::scan(root, home);
    ASSERT_EQ(files.size(), 200u);
    const auto listed = names(files);
    EXPECT_EQ(listed[0], "a/x");
    EXPECT_EQ(listed[1], "b");
    EXPECT_EQ(listed[2], "many/250");
    // The two files of 5000 bytes leave 198 places, which go to many/250 down to many/53: 250 - 53
    // + 1 = 198.
    EXPECT_EQ(listed[199], "many/53");
    EXPECT_EQ(files[0].name, QStringLiteral("a/x"));
    EXPECT_EQ(files[0].bytes, 5000);
    for (const auto& file : files) {
        EXPECT_FALSE(file.name.contains(u'.')) << qPrintable(file.name);
        EXPECT_NE(file.name, QStringLiteral("link"));
    }
}

TEST_F(CacheFolders, ScanExaminesAtMostTheFirstEntriesInWalkOrder)
{
    root = home + "/.cache/app";
    // "a" and its files come before "b-big": the folder is one entry, each file another.
    for (int i = 0; i < CacheFiles::entryLimit - 2; ++i)
        make(root + "/a/" + QByteArray::number(i), 1);
    // The folder "a" is entry 1 and its entryLimit - 2 files follow, so this file is exactly the
    // last entry examined. It is the largest by far, so it leads the list whenever it is seen at
    // all.
    make(root + "/b-big", 10);
    // The list must not be empty, because the next line takes its first element.
    ASSERT_FALSE(CacheFiles::scan(root, home).empty());
    EXPECT_EQ(names(CacheFiles::scan(root, home))[0], "b-big") << "entry 25,000 is still examined";
    // Comes before "b-big" in the walk and pushes it one place past the limit.
    make(root + "/a/one-more", 1);
    EXPECT_NE(names(CacheFiles::scan(root, home))[0], "b-big") << "entry 25,001 is not";
}

TEST_F(CacheFolders, NamesAreKeptByteForByte)
{
    root = home + "/.cache/app";
    // A line break, a percent sign and two bytes that are not valid UTF-8: names that text
    // handling or formatting could alter.
    const QByteArray odd[] = {"line\nbreak", "100% full", "bad-\xff\xfe-utf8"};
    for (const auto& name : odd)
        make(root + '/' + name, 10);
    const auto files = CacheFiles::scan(root, home);
    ASSERT_EQ(files.size(), 3u);
    for (const auto& file : files) {
        EXPECT_TRUE(CacheFiles::matches(file, root)) << file.url.constData();
        // The URL must lead to the file byte for byte, even where the displayed name cannot
        // represent it.
        EXPECT_EQ(::access(file.url.constData(), F_OK), 0);
    }
    // The sizes are equal, so the order is that of the names. Only the displayed name of the
    // second file has replacement characters.
    EXPECT_EQ(files[0].name, QStringLiteral("100% full"));
    EXPECT_TRUE(files[1].name.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(files[2].name, QStringLiteral("line\nbreak"));
    // The temporary home is removed by name as text, which such a name cannot survive.
    for (const auto& file : files)
        ::unlink(file.url.constData());
}

TEST_F(CacheFolders, AFileMatchesOnlyWhileItReadsAsScanned)
{
    root = home + "/.cache/app";
    // One file for each way of changing after the scan, named after what happens to it; "kept" is
    // the control. The array hides the names() helper, so the relative path is cut by hand below.
    const char* names[] = {"kept", "touched", "copied", "truncated", "linked", "moved", "sub/file"};
    for (const char* name : names)
        make(root + '/' + name, 100);
    const auto files = CacheFiles::scan(root, home);
    ASSERT_EQ(files.size(), std::size(names));
    std::map<QByteArray, CacheFile> byName;
    for (const auto& file : files)
        byName[file.url.mid(root.size() + 1)] = file;

    // Changes just the modification time of "touched"; its size and content stay as they were
    // scanned.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, (root + "/touched").constData(), times, 0);
    ::unlink((root + "/copied").constData());
    // The same name and size again, but a new file in place of the one that was scanned.
    make(root + "/copied", 100);
    ::truncate((root + "/truncated").constData(), 0);
    ::unlink((root + "/linked").constData());
    ::symlink("kept", (root + "/linked").constData());
    ::rename((root + "/moved").constData(), (home + "/moved").constData());
    // The file's folder swapped for a link to a folder holding the very same file.
    folder(root + "/elsewhere");
    ::rename((root + "/sub").constData(), (root + "/elsewhere/sub").constData());
    ::symlink("elsewhere/sub", (root + "/sub").constData());

    EXPECT_TRUE(CacheFiles::matches(byName["kept"], root));
    // "sub/file" is the subtle one: the path still leads to the very file that was scanned, but
    // now through a linked folder, so looking at the file alone would not notice.
    for (const char* name : {"touched", "copied", "truncated", "linked", "moved", "sub/file"})
        EXPECT_FALSE(CacheFiles::matches(byName[name], root)) << name;
}

} // namespace
} // namespace vesk
