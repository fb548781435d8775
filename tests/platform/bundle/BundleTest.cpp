/*
 * The running program's record, its private data folder and the layout of the installed tree are
 * checked here. The record supplies identifiers as text, and such an identifier names the folder
 * that is made under the data home. The install tree works from paths alone, going from a
 * program's folder up to the root and from there to the modules.
 */
#include "platform/bundle/AppGroup.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/InstallTree.h"

#include "tests/support/TestEnvironment.h"

#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform::bundle;

TEST(Bundle, ReadsTheRecordOfTheRunningBinary)
{
    const Bundle& main = Bundle::main();
    EXPECT_EQ(main.identifier(), QStringLiteral("gr.marovin.vesk.tests"));
    EXPECT_EQ(main.text(QString::fromLatin1(AppGroup::infoKey)), QStringLiteral("TESTGROUP.gr.marovin.vesk"));
}

TEST(Bundle, AKeyThatIsNotTextIsAbsent)
{
    const Bundle bundle(
        QJsonObject{{QStringLiteral("VeskAppGroup"), 12}, {QStringLiteral("name"), QStringLiteral("x")}});
    // The number 12 is not turned into "12"; the key reads as if it were missing.
    EXPECT_EQ(bundle.text(QStringLiteral("VeskAppGroup")), std::nullopt);
    EXPECT_EQ(bundle.text(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(bundle.name(), QStringLiteral("x"));
    // Unlike text(), build() gives an empty string for a missing key.
    EXPECT_EQ(bundle.build(), QString());
}

TEST(AppGroup, ContainerIsMadePrivateUnderTheDataHome)
{
    const auto dir = AppGroup::container(QStringLiteral("TEAM.gr.marovin.vesk"));
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(*dir, vesk::test::TestEnvironment::current().dataHome() + QStringLiteral("/TEAM.gr.marovin.vesk"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*dir).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. What is left must be the owner's
    // rights alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(AppGroup::container(QStringLiteral("TEAM.gr.marovin.vesk")), dir) << "asking again finds the same folder";

    // One left open by an earlier build is narrowed.
    ::chmod(QFile::encodeName(*dir).constData(), 0755);
    // Asking for an existing folder also sets its rights again, from 0755 back to 0700.
    EXPECT_EQ(AppGroup::container(QStringLiteral("TEAM.gr.marovin.vesk")), dir);
    ASSERT_EQ(::stat(QFile::encodeName(*dir).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(AppGroup, NoContainerForABadIdentifierOrAnUnmakeableFolder)
{
    // None of these can be a single folder name: they are empty, point to the same or the parent
    // folder, or hold a separator that would lead elsewhere.
    for (const char* bad : {"", ".", "..", "a/b", "../escape"})
        EXPECT_EQ(AppGroup::container(QString::fromLatin1(bad)), std::nullopt) << bad;

    // A file where the data home should be: the folder cannot be made.
    const QString blocked = vesk::test::TestEnvironment::current().home() + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // container() has to follow the variable as it is now, not a data home remembered from an
    // earlier call.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
    EXPECT_EQ(AppGroup::container(QStringLiteral("TEAM.gr.marovin.vesk")), std::nullopt);
}

TEST(InstallTree, ProgramsFindEachOtherFromTheirOwnFolder)
{
    // The root lies one level above bin, two above lib/tallowmere and three above widgets, where a
    // trailing slash makes no difference.
    EXPECT_EQ(InstallTree::rootFor(QStringLiteral("/opt/t/bin")), QStringLiteral("/opt/t"));
    EXPECT_EQ(InstallTree::rootFor(QStringLiteral("/opt/t/lib/tallowmere")), QStringLiteral("/opt/t"));
    EXPECT_EQ(InstallTree::rootFor(QStringLiteral("/opt/t/lib/tallowmere/widgets/")), QStringLiteral("/opt/t"));
}

TEST(InstallTree, AModuleThatDoesNotLoadGivesEachPlacesReason)
{
    QString error;
    EXPECT_EQ(InstallTree::openModule("libvesk-absent-module.so", &error), nullptr);
    const QString installed = InstallTree::root() + QStringLiteral("/lib/tallowmere/libvesk-absent-module.so");
    // The places are tried in order, the installed path first and then the bare name, and the text
    // joins both reasons: "path: reason; name: reason".
    EXPECT_TRUE(error.startsWith(installed + QStringLiteral(": "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("; libvesk-absent-module.so: "))) << error.toStdString();
}
