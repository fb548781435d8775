/*
 * A folder is turned into a small record and found again from it after being renamed, replaced or
 * moved away. One record is made at the start and resolved after each change, so the steps of the
 * first test build on each other and must keep their order. Failures come as a FileError, whose
 * text a helper hands back for comparison.
 */
#include "platform/bookmarks/Bookmarks.h"
#include "shared/FileError.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::bookmarks::Bookmarks;

namespace {
// An empty result means that the call threw nothing. Exceptions of other types pass through and
// fail the test.
QString message(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vesk::FileError& error) {
        return error.message();
    }
    return {};
}
} // namespace

TEST(Bookmarks, FreshRenamedReplacedAndGone)
{
    const Bookmarks bookmarks;
    const QString home = vesk::test::TestEnvironment::current().home();
    QDir().mkpath(home + "/Music");
    const QByteArray reference = bookmarks.create(home + "/Music/");
    EXPECT_LE(reference.size(), Bookmarks::maxSize);
    const auto fresh = bookmarks.resolve(reference);
    // The trailing slash given to create() is gone, and links in the home path are resolved.
    EXPECT_EQ(fresh.path, QDir(home + "/Music").canonicalPath());
    EXPECT_FALSE(fresh.stale);

    // Renamed inside its folder: found at the new name, stale.
    ASSERT_TRUE(QDir(home).rename("Music", "Songs"));
    const auto renamed = bookmarks.resolve(reference);
    EXPECT_EQ(renamed.path, QDir(home + "/Songs").canonicalPath());
    EXPECT_TRUE(renamed.stale);

    // Something else under the old name: that path, stale.
    QDir().mkpath(home + "/Music");
    const auto replaced = bookmarks.resolve(reference);
    EXPECT_EQ(replaced.path, QDir(home + "/Music").canonicalPath());
    EXPECT_TRUE(replaced.stale);

    // Moved to another folder and nothing at the old name: gone.
    ASSERT_TRUE(QDir().rmdir(home + "/Music"));
    QDir().mkpath(home + "/Elsewhere");
    ASSERT_TRUE(QDir(home).rename("Songs", "Elsewhere/Songs"));
    EXPECT_EQ(message([&] { bookmarks.resolve(reference); }), Bookmarks::movedOrDeleted);

    EXPECT_FALSE(message([&] { bookmarks.create(home + "/missing"); }).isEmpty());
}

TEST(Bookmarks, AnythingButOurRecordIsRefused)
{
    const Bookmarks bookmarks;
    // From the third on, each is valid JSON with one thing wrong: a relative path, no inode, a NUL
    // character inside the path.
    const char* refused[] = {"", "not json", R"({"path":"relative","device":1,"inode":2,"name":"x"})",
        R"({"path":"/tmp","device":1,"name":"x"})", R"({"path":"/t\u0000mp","device":1,"inode":2,"name":"x"})"};
    for (const char* text : refused)
        EXPECT_EQ(message([&] { bookmarks.resolve(QByteArray(text)); }), Bookmarks::movedOrDeleted) << text;
    // One byte over the limit; resolve() has to refuse it with the same message as the others.
    EXPECT_EQ(message([&] { bookmarks.resolve(QByteArray(Bookmarks::maxSize + 1, ' ')); }), Bookmarks::movedOrDeleted);
}
