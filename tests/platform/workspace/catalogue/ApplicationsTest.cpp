// The applications GIO lists for the desktop's menus, from fixture desktop files.
#include "platform/workspace/linux/GioWorkspace.h"

#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

// Lets GoogleTest print texts readably in failures. It is found through the namespace of QString,
// the global one, so it must stay outside the namespaces below.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace platform::workspace {
namespace {

void write(const QString& path, const QByteArray& text, bool executable = false)
{
    // ASSERT_TRUE leaves only this function, so after a failed write the test is marked as failed
    // but carries on.
    ASSERT_TRUE(vesk::test::writeFixture(path, text, executable)) << path.toStdString();
}

// `more` follows the last line of the group, so each line in it belongs to the same entry and has
// to bring its own line end.
QByteArray entry(const QByteArray& name, const QByteArray& more = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true\n" + more;
}

// GIO reads the XDG folders and the language once per process: this is the only test here.
TEST(GioApplications, ListsWhatTheMenusShowOncePerIdWithTheFolderHandler)
{
    const auto& environment = vesk::test::TestEnvironment::current();
    const QString mine = environment.dataHome() + QStringLiteral("/applications/");
    const QString system = environment.makeFolder(QStringLiteral("system-data")) + QStringLiteral("/applications/");
    const QString bin = environment.makeFolder(QStringLiteral("bin"));
    // The variable names the folder above "applications". The path ends in a slash, so its last
    // field is empty and "applications" is the one before; stopping at field -3 turns
    // "/t/system-data/applications/" into "/t/system-data".
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.section(u'/', 0, -3)));
    // The name that the OnlyShowIn and NotShowIn lines below are compared with.
    qputenv("XDG_CURRENT_DESKTOP", "TestDesk");
    qputenv("LANGUAGE", "de");

    // Written as executable because the first entry names it in TryExec, and an entry whose
    // TryExec program cannot be run is not listed. The rename makes the result appear in one step.
    write(bin + QStringLiteral("/recorder"),
        "#!/bin/sh\ndir=$(dirname \"$0\")\necho ran > \"$dir/ran.part\"\nmv \"$dir/ran.part\" \"$dir/ran\"\n", true);
    write(mine + QStringLiteral("tallowmere-shown.desktop"),
        "[Desktop Entry]\nType=Application\nName=Shown\nName[de]=Gezeigt\nTryExec=" + bin.toUtf8()
            + "/recorder\nExec=" + bin.toUtf8() + "/recorder %U\n");
    write(mine + QStringLiteral("tallowmere-nodisplay.desktop"), entry("NoDisplay", "NoDisplay=true\n"));
    write(mine + QStringLiteral("tallowmere-hidden.desktop"), entry("Hidden", "Hidden=true\n"));
    write(mine + QStringLiteral("tallowmere-only-other.desktop"), entry("Elsewhere", "OnlyShowIn=OtherDesk;\n"));
    write(mine + QStringLiteral("tallowmere-only-here.desktop"), entry("Here", "OnlyShowIn=TestDesk;\n"));
    write(mine + QStringLiteral("tallowmere-not-here.desktop"), entry("NotHere", "NotShowIn=TestDesk;\n"));
    // The same id is written to the system folder below. The user's folder comes first, so this
    // name must win.
    write(mine + QStringLiteral("tallowmere-twice.desktop"), entry("Mine"));
    // Neither a group header nor valid UTF-8: the file must be passed over without costing the
    // list its other entries.
    write(mine + QStringLiteral("tallowmere-broken.desktop"), "this is no desktop entry\n\x01\xff");
    // Marked NoDisplay like the entry above that must stay out, but this one is expected in the
    // list because mimeapps.list makes it the default for folders.
    write(mine + QStringLiteral("tallowmere-files.desktop"),
        entry("Files", "NoDisplay=true\nMimeType=inode/directory;\nTryExec=/bin/true\n"));
    write(environment.configHome() + QStringLiteral("/mimeapps.list"),
        "[Default Applications]\ninode/directory=tallowmere-files.desktop\n");
    write(system + QStringLiteral("tallowmere-twice.desktop"), entry("System"));
    write(system + QStringLiteral("tallowmere-system.desktop"), entry("Installed"));

    // Created only after the environment and the files are in place, so that its first look at GIO
    // finds them.
    GioWorkspace workspace;
    std::map<QString, Application> ours;
    int twice = 0;
    for (const auto& app : workspace.applications()) {
        if (app.id.startsWith(QStringLiteral("tallowmere-"))) {
            // Counted apart from the map, since insert_or_assign would silently merge a second
            // entry with the same id.
            twice += app.id == QStringLiteral("tallowmere-twice.desktop");
            ours.insert_or_assign(app.id, app);
        }
    }
    QStringList ids;
    for (const auto& [id, app] : ours)
        ids << id;
    // The map sorts by id, so the comparison does not depend on the order in which GIO lists the
    // entries.
    EXPECT_EQ(ids,
        (QStringList{QStringLiteral("tallowmere-files.desktop"), QStringLiteral("tallowmere-only-here.desktop"),
            QStringLiteral("tallowmere-shown.desktop"), QStringLiteral("tallowmere-system.desktop"),
            QStringLiteral("tallowmere-twice.desktop")}));
    EXPECT_EQ(twice, 1);
    ASSERT_TRUE(ours.contains(QStringLiteral("tallowmere-shown.desktop")));
    const Application& shown = ours[QStringLiteral("tallowmere-shown.desktop")];
    EXPECT_EQ(shown.name, QStringLiteral("Gezeigt"));
    EXPECT_EQ(shown.path, mine + QStringLiteral("tallowmere-shown.desktop"));
    EXPECT_EQ(shown.programs, QStringList{bin + QStringLiteral("/recorder")}); // TryExec and Exec agree
    EXPECT_EQ(ours[QStringLiteral("tallowmere-twice.desktop")].name, QStringLiteral("Mine"));
    EXPECT_EQ(ours[QStringLiteral("tallowmere-files.desktop")].programs, QStringList{QStringLiteral("/bin/true")});

    // What the list names launches through GIO, and the program runs.
    ASSERT_FALSE(workspace.openApplication(shown.id, true).has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(bin + QStringLiteral("/ran")); }, 10000));
}

} // namespace
} // namespace platform::workspace
