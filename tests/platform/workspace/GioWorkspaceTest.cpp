#include "platform/workspace/linux/GioWorkspace.h"

#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace platform::workspace {
namespace {

void write(const QString& path, const QByteArray& text, bool executable = false)
{
    ASSERT_TRUE(vesk::test::writeFixture(path, text, executable)) << path.toStdString();
}

// GIO reads the XDG data folders once per process, so this is the only test here that asks it.
TEST(GioWorkspace, OpensOnlyInstalledDesktopFilesWithoutAskingToRaise)
{
    const auto& environment = vesk::test::TestEnvironment::current();
    const QString applications = environment.dataHome() + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    const QString bin = environment.makeFolder(QStringLiteral("bin"));
    // The program records its arguments and whether it was handed a startup-notification id.
    write(bin + QStringLiteral("/recorder"),
        "#!/bin/sh\n"
        "dir=$(dirname \"$0\")\n"
        "echo \"args=$# startup=${DESKTOP_STARTUP_ID:-none}\" > \"$dir/ran.part\"\n"
        "mv \"$dir/ran.part\" \"$dir/ran\"\n",
        true);
    write(applications + QStringLiteral("/tallowmere-recorder.desktop"),
        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + bin.toUtf8() + "/recorder %U\n");
    // A desktop file whose program is not installed does not count as an installed application.
    write(applications + QStringLiteral("/tallowmere-broken.desktop"),
        "[Desktop Entry]\nType=Application\nName=Broken\nExec=" + bin.toUtf8() + "/missing-program\n");
    // A desktop file outside the data folders, reachable only through a path.
    write(
        bin + QStringLiteral("/outside.desktop"), "[Desktop Entry]\nType=Application\nName=Outside\nExec=/bin/true\n");

    // As if this program had been started with a request to raise it: that request is not passed on.
    qputenv("DESKTOP_STARTUP_ID", "tallowmere-start");
    GioWorkspace workspace;
    struct Case {
        const char* id;
        bool found;
        bool opens;
    };
    const QString outside = QStringLiteral("../../../") + bin.section(u'/', -2) + QStringLiteral("/outside.desktop");
    for (const auto& c : {Case{"tallowmere-broken.desktop", false, false},
             Case{"tallowmere-absent.desktop", false, false}, Case{"/bin/sh", false, false},
             Case{"tallowmere-recorder", false, false}, Case{"tallowmere-recorder.desktop", true, true}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(workspace.applicationURL(id).has_value(), c.found);
        EXPECT_EQ(workspace.applicationName(id).has_value(), c.found);
        const auto error = workspace.openApplication(id, false);
        EXPECT_EQ(!error.has_value(), c.opens) << error.value_or(QString()).toStdString();
        if (error) {
            EXPECT_FALSE(error->isEmpty());
        }
    }
    EXPECT_FALSE(workspace.applicationURL(outside).has_value());
    EXPECT_TRUE(workspace.openApplication(outside, false).has_value());
    EXPECT_EQ(workspace.applicationURL(QStringLiteral("tallowmere-recorder.desktop")),
        applications + QStringLiteral("/tallowmere-recorder.desktop"));
    // Texts name an application as its entry does.
    EXPECT_EQ(workspace.applicationName(QStringLiteral("tallowmere-recorder.desktop")), QStringLiteral("Recorder"));

    // Entries are kept until GIO reports a change: an edited name, a removed entry and one installed
    // after it was asked for show once it has.
    write(applications + QStringLiteral("/tallowmere-recorder.desktop"),
        "[Desktop Entry]\nType=Application\nName=Recorder Two\nExec=" + bin.toUtf8() + "/recorder %U\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return workspace.applicationName(QStringLiteral("tallowmere-recorder.desktop")) == "Recorder Two"; },
        10000));
    write(applications + QStringLiteral("/tallowmere-absent.desktop"),
        "[Desktop Entry]\nType=Application\nName=Absent\nIcon=absent-icon\nExec=/bin/true\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return workspace.applicationIcon(QStringLiteral("tallowmere-absent.desktop")) == "absent-icon"; },
        10000));
    ASSERT_TRUE(QFile::remove(applications + QStringLiteral("/tallowmere-absent.desktop")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !workspace.applicationURL(QStringLiteral("tallowmere-absent.desktop")); }, 10000));

    // The launched program runs on its own; wait for what it wrote.
    QFile ran(bin + QStringLiteral("/ran"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.exists(); }, 10000));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), QByteArray("args=0 startup=none"));
}

} // namespace
} // namespace platform::workspace
