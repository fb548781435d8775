/*
 * Checks how Volume turns the raw values of a volume source into listed entries. Simulated volumes
 * cover the choice of entries, their order, titles and identifiers, and a fixture folder with
 * made-up sizes runs the same listing through the Linux source. Volume::list takes the whole
 * source, while Volume::read takes one URL and a flag that says whether the volume must be local.
 */
#include "app/storage/Volume.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/volumes/linux/LinuxVolumes.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::volumes::SimulatedVolumes;
using platform::volumes::VolumeValues;

namespace {
QUrl dir(const char* path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}
} // namespace

TEST(Volume, ListsLocalVolumesStartupFirst)
{
    SimulatedVolumes volumes;
    volumes.setStartupDataVolume(QStringLiteral("/data-of-startup"));
    volumes.addVolume(
        QStringLiteral("/media/usb"), VolumeValues{std::nullopt, 1000, 1000, true}, QStringLiteral("U-1"));
    volumes.addVolume(
        QStringLiteral("/"), VolumeValues{QStringLiteral("System"), 5000, 100, true}, QStringLiteral("ROOT"));
    // This volume has no values and gets no entry of its own, but its identifier is used: the
    // entry for "/" must carry DATA as its history ID, not ROOT.
    volumes.addVolume(QStringLiteral("/data-of-startup"), std::nullopt, QStringLiteral("DATA"), true);
    volumes.addVolume(
        QStringLiteral("/mnt/nas"), VolumeValues{QStringLiteral("NAS"), 9000, 10, false}, QStringLiteral("N"));
    // From here four volumes must drop out: a total of 0, an available size of -1, 11 available of
    // 10, and a locality that is not known. The last one, without an identifier, still gets
    // listed.
    volumes.addVolume(QStringLiteral("/mnt/empty"), VolumeValues{QStringLiteral("E"), 0, 0, true});
    volumes.addVolume(QStringLiteral("/mnt/negative"), VolumeValues{QStringLiteral("E"), 10, -1, true});
    volumes.addVolume(QStringLiteral("/mnt/over"), VolumeValues{QStringLiteral("E"), 10, 11, true});
    volumes.addVolume(QStringLiteral("/mnt/unknown-local"), VolumeValues{QStringLiteral("E"), 10, 5, std::nullopt});
    volumes.addVolume(QStringLiteral("/mnt/no-uuid"), VolumeValues{QStringLiteral("Spare"), 10, 5, true});

    const auto list = Volume::list(volumes);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (Volume{dir("/"), "System", Capacity{5000, 100}, QStringLiteral("DATA")}));
    // No name: the mount point's last component; available equal to total is fine.
    EXPECT_EQ(list[1], (Volume{dir("/media/usb/"), "usb", Capacity{1000, 1000}, QStringLiteral("U-1")}));
    EXPECT_EQ(list[2], (Volume{dir("/mnt/no-uuid/"), "Spare", Capacity{10, 5}, std::nullopt}));

    // A network volume reads when locality is not asked for.
    const auto nas = Volume::read(volumes, dir("/mnt/nas"), false);
    ASSERT_TRUE(nas.has_value());
    EXPECT_EQ(nas->title, QStringLiteral("NAS"));
    EXPECT_FALSE(Volume::read(volumes, dir("/mnt/nas"), true).has_value());
    EXPECT_FALSE(Volume::read(volumes, dir("/not/mounted"), false).has_value());
}

TEST(Volume, ReadsCompareByValue)
{
    SimulatedVolumes volumes;
    volumes.addVolume(QStringLiteral("/"), VolumeValues{QStringLiteral("System"), 5000, 100, true});
    const auto first = Volume::read(volumes, dir("/"), true);
    EXPECT_EQ(first, Volume::read(volumes, dir("/"), true));
    // The same mount point again with 99 available instead of 100: one differing value has to make
    // the two readings unequal.
    volumes.addVolume(QStringLiteral("/"), VolumeValues{QStringLiteral("System"), 5000, 99, true});
    EXPECT_NE(first, Volume::read(volumes, dir("/"), true));
}

TEST(Volume, ListsAnUbuntuLaptopsVolumes)
{
    const QString root = QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/volumes/fixtures/ubuntu-laptop");
    using Size = platform::volumes::LinuxVolumes::FileSystemSize;
    const std::map<QString, Size> sizes = {{"/", {120'000'000, 30'000'000, 4096}},
        {"/home", {200'000'000, 150'000'000, 4096}}, {"/media/ana/KINGSTON USB", {7'800'000, 7'000'000, 4096}},
        {"/mnt/nas", {1'000'000'000, 1, 4096}}, {"/mnt/backup", {0, 0, 4096}}};
    // The lambda holds root and sizes by reference, so both must outlive volumes.
    const platform::volumes::LinuxVolumes volumes(root, [&](const QString& path) -> std::optional<Size> {
        // Paths arrive with the fixture folder in front, which is cut off before the lookup: root
        // + "/home" becomes "/home", and root alone leaves an empty text that stands for "/".
        const auto it = sizes.find(path.mid(root.size()).isEmpty() ? QStringLiteral("/") : path.mid(root.size()));
        return it == sizes.end() ? std::nullopt : std::optional(it->second);
    });
    const auto list = Volume::list(volumes);
    std::vector<QString> titles;
    for (const auto& volume : list)
        titles.push_back(volume.title);
    // The NAS is not local and the backup disk reports no size.
    EXPECT_EQ(titles, (std::vector<QString>{"/", "home", "KINGSTON USB"}));
    EXPECT_EQ(list[0].historyID, QStringLiteral("6f1c2e44-93a1-4c8a-9f2e-0d1b7a5e3c21"));
    EXPECT_EQ(list[2].url, dir("/media/ana/KINGSTON USB/"));
    // Sizes are block counts times the block size: 7'800'000 * 4096 = 31'948'800'000 bytes. LL
    // keeps the product out of 32-bit int, which it would overflow.
    EXPECT_EQ(list[2].capacity, (Capacity{7'800'000LL * 4096, 7'000'000LL * 4096}));
}
