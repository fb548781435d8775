#include "platform/volumes/SimulatedVolumes.h"
#include "platform/volumes/linux/LinuxVolumes.h"
#include "platform/volumes/linux/MountTable.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace platform::volumes;

namespace {

QString fixture(const char* machine)
{
    return QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/volumes/fixtures/") + QLatin1String(machine);
}

// Figures per mount point of the fixture, 4096-byte fragments.
LinuxVolumes::StatFs sizes(QString root, std::map<QString, LinuxVolumes::FileSystemSize> table)
{
    return [root, table](const QString& path) -> std::optional<LinuxVolumes::FileSystemSize> {
        const auto it = table.find(path.mid(root.size()).isEmpty() ? QStringLiteral("/") : path.mid(root.size()));
        if (it == table.end())
            return std::nullopt;
        return it->second;
    };
}

} // namespace

TEST(MountTable, VisibleVolumesOfRealMachines)
{
    const struct {
        const char* machine;
        std::vector<QString> visible;
    } machines[] = {
        // Pseudo file systems, snaps, the EFI partition, runtime folders, a bind mount and a hidden
        // folder are left out; the disk mounted over /mnt/backup shows once; the NAS is listed
        // (it is not local, which the volume list judges).
        {"ubuntu-laptop", {"/", "/home", "/media/ana/KINGSTON USB", "/mnt/nas", "/mnt/backup"}},
        // /home is a second subvolume of the root's btrfs; /boot is the system's; docker's layers hidden.
        {"fedora-btrfs", {"/", "/data"}},
        {"broken", {"/"}},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(m.machine);
        EXPECT_EQ(LinuxVolumes(fixture(m.machine)).mountedVolumes(true), m.visible);
    }
    // Without skipping, every mount point appears once, in table order.
    const auto all = LinuxVolumes(fixture("ubuntu-laptop")).mountedVolumes(false);
    EXPECT_EQ(all.size(), 22u);
    EXPECT_EQ(all.front(), QStringLiteral("/sys"));
    EXPECT_TRUE(LinuxVolumes(vesk::test::TestEnvironment::current().home()).mountedVolumes(true).empty());
}

TEST(MountTable, ParsesEscapesAndRefusesMalformedLines)
{
    const auto entries = MountTable::parse("36 35 98:0 /mnt1 /mnt/with\\040space\\011tab rw,noatime master:1 shared:2 "
                                           "- ext3 /dev/root rw,errors=continue\n"
                                           "37 35 98:0 / relative rw - ext3 /dev/root rw\n"
                                           "x 35 98:0 / /y rw - ext3 /dev/root rw\n"
                                           "38 35 98:0 / /z rw no-separator ext3 /dev/root rw\n"
                                           "39 35 98:0 / /end rw - ext3\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/mnt/with space\ttab"));
    EXPECT_EQ(entries[0].root, QStringLiteral("/mnt1"));
    EXPECT_EQ(entries[0].fsType, QStringLiteral("ext3"));
    EXPECT_EQ(entries[0].source, QStringLiteral("/dev/root"));
    EXPECT_EQ(entries[0].device, QStringLiteral("98:0"));
}

TEST(LinuxVolumes, ValuesNamesAndIdentifiers)
{
    const QString root = fixture("ubuntu-laptop");
    const LinuxVolumes volumes(root,
        sizes(root,
            {{"/", {120'000'000, 30'000'000, 4096}}, {"/media/ana/KINGSTON USB", {7'800'000, 7'000'000, 4096}},
                {"/mnt/nas", {1'000'000'000, 1, 4096}}, {"/home", {200'000'000, 150'000'000, 4096}}}));
    const auto startup = volumes.values(QStringLiteral("/"));
    ASSERT_TRUE(startup.has_value());
    EXPECT_EQ(startup->total, 120'000'000LL * 4096);
    EXPECT_EQ(startup->available, 30'000'000LL * 4096);
    EXPECT_EQ(startup->isLocal, true);
    EXPECT_FALSE(startup->name.has_value());
    // The root's device is found through its block device link as well as its source.
    EXPECT_EQ(volumes.uuid(QStringLiteral("/")), QStringLiteral("6f1c2e44-93a1-4c8a-9f2e-0d1b7a5e3c21"));

    const auto stick = volumes.values(QStringLiteral("/media/ana/KINGSTON USB"));
    ASSERT_TRUE(stick.has_value());
    EXPECT_EQ(stick->name, QStringLiteral("KINGSTON USB"));
    EXPECT_EQ(volumes.uuid(QStringLiteral("/media/ana/KINGSTON USB")), QStringLiteral("7A1B-9C2D"));
    EXPECT_EQ(volumes.values(QStringLiteral("/home"))->name, QStringLiteral("home"));

    EXPECT_EQ(volumes.values(QStringLiteral("/mnt/nas"))->isLocal, false);
    EXPECT_FALSE(volumes.uuid(QStringLiteral("/mnt/nas")).has_value());
    // A path that cannot be measured has no values.
    EXPECT_FALSE(volumes.values(QStringLiteral("/mnt/backup")).has_value());
    // The backup disk mounted on top is the one that counts.
    EXPECT_EQ(volumes.uuid(QStringLiteral("/mnt/backup")), QStringLiteral("cc0e9a2b-aaaa-4bbb-8ccc-0123456789ab"));

    // A mapped encrypted device is followed to its dm node.
    const LinuxVolumes fedora(fixture("fedora-btrfs"));
    EXPECT_EQ(fedora.uuid(QStringLiteral("/")), QStringLiteral("91c3a5f2-7d4e-4b1a-a2c3-5e6f7a8b9c0d"));
    EXPECT_EQ(fedora.uuid(QStringLiteral("/data")), QStringLiteral("5555aaaa-0000-4000-8000-000000000000"));
}

TEST(LinuxVolumes, FiguresThatOverflowAreAbsent)
{
    const QString root = fixture("ubuntu-laptop");
    const LinuxVolumes volumes(root, sizes(root, {{"/", {~0ULL, 1, 4096}}}));
    const auto values = volumes.values(QStringLiteral("/"));
    ASSERT_TRUE(values.has_value());
    EXPECT_FALSE(values->total.has_value());
    EXPECT_EQ(values->available, 4096);
}

TEST(LinuxVolumes, MeasuresRealFolders)
{
    // The real statvfs on this test's own home.
    const QString home = vesk::test::TestEnvironment::current().home();
    const auto size = LinuxVolumes::statvfsOf(home);
    ASSERT_TRUE(size.has_value());
    EXPECT_GT(size->blocks, 0u);
    EXPECT_FALSE(LinuxVolumes::statvfsOf(home + QStringLiteral("/missing")).has_value());
}

// A machine without udev's by-uuid links (a container): the identifier is the one in the file
// system's superblock, read through libblkid; a device it cannot read gives none, as a mount of
// no device does.
TEST(LinuxVolumes, WithoutUuidLinksTheFileSystemTellsItsIdentifier)
{
    const QString root = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("container"));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("dev")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("run/blkid")));
    ASSERT_TRUE(vesk::test::writeFixture(root + QStringLiteral("/proc/self/mountinfo"),
        "21 1 253:1 / / rw,relatime - ext4 /dev/vda1 rw\n"
        "22 21 253:2 / /srv rw,relatime - ext4 /dev/vdb1 rw\n"
        "23 21 0:40 / /tmp rw - tmpfs tmpfs rw\n"));
    const QString image = root + QStringLiteral("/dev/vda1");
    QProcess make;
    make.start(QStringLiteral("mke2fs"),
        {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-t"), QStringLiteral("ext4"), QStringLiteral("-U"),
            QStringLiteral("3d0c5b52-1f1e-4c55-9a43-8b2f0e6d7a19"), image, QStringLiteral("1M")});
    ASSERT_TRUE(make.waitForFinished(30'000)) << "mke2fs is missing; scripts/bootstrap installs e2fsprogs";
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    const LinuxVolumes volumes(root);
    EXPECT_EQ(volumes.uuid(QStringLiteral("/")), QStringLiteral("3d0c5b52-1f1e-4c55-9a43-8b2f0e6d7a19"));
    EXPECT_EQ(volumes.uuid(QStringLiteral("/home/ana")), QStringLiteral("3d0c5b52-1f1e-4c55-9a43-8b2f0e6d7a19"));
    EXPECT_FALSE(volumes.uuid(QStringLiteral("/srv")).has_value()) << "no such device";
    EXPECT_FALSE(volumes.uuid(QStringLiteral("/tmp")).has_value()) << "no device at all";
}
