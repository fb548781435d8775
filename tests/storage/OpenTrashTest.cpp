// The Trash action opens the Trash where the file manager shows it, making it first on an account
// that has none, and says where to find it when nothing opens it.
#include "app/storage/CacheCleanup.h"

#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vesk {
namespace {

// Gives the permission bits of a folder, -1 when lstat fails and -2 for anything that is no
// folder. lstat does not follow links, so a link to a folder gives -2 and not the mode of its
// target.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return S_ISDIR(info.st_mode) ? int(info.st_mode & 07777) : -2;
}

TEST(CacheCleanup, OpenTrashMakesTheTrashFoldersAndOpensThemOrSaysWhereToLook)
{
    // The cases expect the files folder itself to be opened, which holds only where nothing
    // handles trash links.
    if (platform::workspace::handlesScheme(QStringLiteral("trash")))
        GTEST_SKIP() << "this desktop has a handler for trash:/// links";
    const auto& environment = test::TestEnvironment::current();
    auto defaults = platform::defaults::Defaults::isolated(environment.makeFolder(QStringLiteral("defaults")));
    platform::widgets::SimulatedWidgetCenter widgets;
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    const QString elsewhere = environment.makeFolder(QStringLiteral("elsewhere"));

    enum class Setup { fresh, made, refused, noWorkspace, link };
    const struct {
        const char* name;
        Setup setup;
        bool opens;
    } cases[] = {
        {"a fresh account", Setup::fresh, true},
        {"a Trash already there", Setup::made, true},
        {"the desktop refuses", Setup::refused, false},
        {"no workspace", Setup::noWorkspace, false},
        {"a link in the Trash's place", Setup::link, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Below a data folder that does not exist yet either.
        const QString trash = environment.home() + QStringLiteral("/account-%1/.local/share/Trash").arg(++n);
        if (c.setup == Setup::made) {
            // Only files is made, so the check of info at the end shows that a missing part is
            // added to an existing Trash. The explicit 0755 keeps the umask from deciding the
            // mode.
            ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/files")));
            ::chmod(QFile::encodeName(trash).constData(), 0755);
        }
        if (c.setup == Setup::link) {
            // Only the parent is made, as the link has to take the Trash's own place.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(trash).path()));
            ASSERT_TRUE(QFile::link(elsewhere, trash));
        }
        platform::workspace::SimulatedWorkspace workspace;
        if (c.setup == Setup::refused)
            workspace.failURLs(QStringLiteral("No application is registered as handling this file"));
        CacheCleanup cleanup(*defaults, widgets, clock, executor, c.setup == Setup::noWorkspace ? nullptr : &workspace,
            platform::files::HomeTrash(trash));

        EXPECT_EQ(cleanup.openTrash(), c.opens);
        if (c.opens) {
            EXPECT_EQ(workspace.openedURLs(), std::vector<QUrl>{QUrl::fromLocalFile(trash + QStringLiteral("/files"))});
            EXPECT_FALSE(cleanup.notice().has_value());
        } else {
            EXPECT_TRUE(workspace.openedURLs().empty());
            // A refusing desktop, a missing workspace and a link all end in the same notice.
            EXPECT_EQ(cleanup.notice(), CacheCleanup::openTrashRefused);
        }
        // The mode checks below do not apply to a link, for which modeOf gives -2.
        if (c.setup == Setup::link) {
            EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing is made through the link";
            continue;
        }
        // What it made is the user's alone; what was there keeps its mode.
        EXPECT_EQ(modeOf(trash), c.setup == Setup::made ? 0755 : 0700);
        // In the prepared case files came from mkpath above, with a mode that depends on the
        // umask.
        if (c.setup != Setup::made) {
            EXPECT_EQ(modeOf(trash + QStringLiteral("/files")), 0700);
        }
        EXPECT_EQ(modeOf(trash + QStringLiteral("/info")), 0700);
    }
}

} // namespace
} // namespace vesk
