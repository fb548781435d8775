/*
 * Runs unpack() against archives built on the spot and looks at what lands on disk. prepare()
 * gives a test its own folder with an archive, an empty tree to unpack into and a sibling folder,
 * and outsideTree() then lists whatever turned up beside them. One test checks contents, links and
 * modes after a good unpack, one expects a refusal for a table of entries, and one feeds plain
 * text in place of an archive.
 */
#include "platform/updates/InstallArchive.h"

#include "shared/VeskError.h"
#include "tests/shell/updates/UpdateFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::updates::InstallArchive::unpack;
using vesk::test::ArchiveEntry;
using Kind = vesk::test::ArchiveEntry::Kind;

namespace {

struct Unpacking {
    QString folder; // holds the archive, the tree and a sibling that nothing may reach
    QString archive;
    QString tree;
};

// The counter gives each call its own folder, unpack-1, unpack-2 and so on, so the cases of one
// run don't see each other's files. The sibling folder is made up front so that an entry such as
// ../outside/evil would find its parent there and really be written. The file closes as it goes
// out of scope, so the archive is complete on disk when the caller unpacks it.
Unpacking prepare(const std::vector<ArchiveEntry>& entries)
{
    static int made = 0;
    const QString folder = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("unpack-%1").arg(++made));
    Unpacking u{folder, folder + QStringLiteral("/update.tar"), folder + QStringLiteral("/tree")};
    QDir().mkpath(u.tree);
    QDir().mkpath(folder + QStringLiteral("/outside"));
    QFile file(u.archive);
    file.open(QIODevice::WriteOnly);
    file.write(vesk::test::tarArchive(entries));
    return u;
}

QStringList outsideTree(const Unpacking& u)
{
    QStringList found;
    // Hidden and System bring in dot files, fifos and dangling links, which a plain listing would
    // pass over.
    QDirIterator it(
        u.folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(u.tree) && path != u.archive && path != u.folder + QStringLiteral("/outside"))
            found << path;
    }
    return found;
}

} // namespace

TEST(InstallArchive, UnpacksATreeWithItsLinksAndOnlyItsExecuteBits)
{
    auto entries = vesk::test::installTree("new");
    entries.push_back({QStringLiteral("./lib/tallowmere/helper"), Kind::file, "x", {}, 04755});
    // The target climbs with .. yet stays inside: from share/ it goes up to the tree's root and
    // down into lib/tallowmere.
    entries.push_back({QStringLiteral("share/icons"), Kind::link, {}, QStringLiteral("../lib/tallowmere"), 0777});
    const auto u = prepare(entries);

    unpack(u.archive, u.tree);

    QFile program(u.tree + QStringLiteral("/bin/tallowmere"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), QByteArray("#!/bin/sh\n# new\n"));
    EXPECT_TRUE(QFileInfo(program.fileName()).isExecutable());
    // symLinkTarget() gives an absolute path, so the relative target libvesk.so.1 comes back
    // joined to the link's folder.
    EXPECT_EQ(QFileInfo(u.tree + QStringLiteral("/lib/tallowmere/libvesk.so")).symLinkTarget(),
        u.tree + QStringLiteral("/lib/tallowmere/libvesk.so.1"));
    EXPECT_TRUE(QFileInfo(u.tree + QStringLiteral("/share/icons")).isSymLink());
    struct stat helper {};
    ASSERT_EQ(::stat(QFile::encodeName(u.tree + QStringLiteral("/lib/tallowmere/helper")).constData(), &helper), 0);
    // The mask 07777 drops the file type and keeps the set-id and sticky bits, so an unpacked
    // 04755 would show up here as different from 0755.
    EXPECT_EQ(helper.st_mode & 07777, 0755u) << "set-id bits are dropped";
    struct stat library {};
    ASSERT_EQ(
        ::stat(QFile::encodeName(u.tree + QStringLiteral("/lib/tallowmere/libvesk.so.1")).constData(), &library), 0);
    EXPECT_EQ(library.st_mode & 07777, 0644u);
}

TEST(InstallArchive, RefusesEntriesThatReachOutsideTheTree)
{
    // Some rows never leave the tree by their own path, such as the second copy of a file, and are
    // still refused. In "link climbing after a name", up/../x read as text is a/b/x, but up leads
    // to the tree's root, so following it ends at x beside the tree.
    const struct {
        const char* name;
        std::vector<ArchiveEntry> entries;
    } cases[] = {
        {"parent folder", {{QStringLiteral("../outside/evil"), Kind::file, "x"}}},
        {"parent inside a path", {{QStringLiteral("bin/../../outside/evil"), Kind::file, "x"}}},
        {"absolute path", {{QStringLiteral("/tmp/evil-from-update"), Kind::file, "x"}}},
        {"link climbing out", {{QStringLiteral("lib/out"), Kind::link, {}, QStringLiteral("../../outside")}}},
        {"absolute link", {{QStringLiteral("etc"), Kind::link, {}, QStringLiteral("/etc")}}},
        {"link climbing after a name",
            {{QStringLiteral("a/b/up"), Kind::link, {}, QStringLiteral("../..")},
                {QStringLiteral("a/b/out"), Kind::link, {}, QStringLiteral("up/../x")}}},
        {"entry under a link",
            {{QStringLiteral("lib"), Kind::link, {}, QStringLiteral("share")},
                {QStringLiteral("lib/evil"), Kind::file, "x"}}},
        {"hard link", {{QStringLiteral("bin/tallowmere"), Kind::hardLink, {}, QStringLiteral("/etc/passwd")}}},
        {"fifo", {{QStringLiteral("bin/pipe"), Kind::fifo}}},
        {"second copy of a file",
            {{QStringLiteral("bin/tallowmere"), Kind::file, "one", {}, 0755},
                {QStringLiteral("bin/tallowmere"), Kind::file, "two", {}, 0755}}},
        {"file over a link",
            {{QStringLiteral("lib/x"), Kind::link, {}, QStringLiteral("y")},
                {QStringLiteral("lib/x"), Kind::file, "z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto u = prepare(c.entries);
        try {
            unpack(u.archive, u.tree);
            ADD_FAILURE() << "unpacked";
        } catch (const vesk::VeskError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("The update archive holds an unsafe entry")))
                << error.what();
        }
        // A refusal alone is not enough: nothing may have been written beside the tree before the
        // error was thrown.
        EXPECT_EQ(outsideTree(u), QStringList());
        // The absolute path lies beyond the folder outsideTree() walks, so it needs its own check.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil-from-update")));
    }
}

TEST(InstallArchive, RefusesWhatIsNoArchive)
{
    const auto u = prepare({});
    QFile file(u.archive);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("this is not a tar archive, only some text that is long enough to look at");
    // Closed by hand because the file is still in scope when unpack() reads it, and buffered text
    // might not be on disk yet.
    file.close();
    EXPECT_THROW(unpack(u.archive, u.tree), vesk::VeskError);
}
