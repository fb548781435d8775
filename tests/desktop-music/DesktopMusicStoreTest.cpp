/*
 * Checks the store that two programs use to share settings as files in a folder beside the
 * snapshot. Most tests write a value through a store, then compare the raw bytes on disk and read
 * the value back through the store, often a second one on the same folder. Others put damaged or
 * foreign bytes in a key's file and expect an absent value rather than an error. The folder on
 * disk is the state the stores share, so a test needs a container that holds nothing from an
 * earlier one.
 */
#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/desktop-music/PlayerFootprint.h"
#include "app/desktop-music/PlayerPlacement.h"

#include "shared/AtomicFile.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"
#include "shared/VeskSnapshot.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;
using Key = DesktopMusicStore::Key;

namespace {

// What the other program sees: the bytes of the key's file in the container.
QByteArray fileAsTheOtherProgramReadsIt(const QString& name)
{
    // The path is worked out from the snapshot and not from the store's folder(), so a store that
    // put its files elsewhere would be noticed. The snapshot path is dereferenced unchecked: the
    // test environment has to supply a container.
    const auto snapshot = VeskSnapshot::file();
    const QString path = QFileInfo(*snapshot).dir().filePath(QStringLiteral("LiveMusic/") + name);
    return AtomicFile::read(path).value_or(QByteArray("<missing>"));
}

} // namespace

// A key's file name is part of what the programs agree on, so the names are spelled out as text
// instead of being derived from the keys. Each key is given its own name as value, which must come
// back as a quoted JSON string.
TEST(DesktopMusicStore, EveryKeyIsOneFileNamedByTheKeyBesideTheSnapshot)
{
    const DesktopMusicStore store(VeskSnapshot::file());
    ASSERT_TRUE(store.folder());
    // Putting the snapshot's name beside the folder must give the snapshot's own path, which shows
    // that the two share a parent.
    EXPECT_EQ(QFileInfo(*store.folder()).dir().filePath(QStringLiteral("snapshot-v1.json")), *VeskSnapshot::file());

    const std::vector<std::pair<Key, const char*>> names{{Key::enabled, "enabled"}, {Key::layout, "layout"},
        {Key::position, "position"}, {Key::artwork, "artwork"}, {Key::appearance, "appearance"},
        {Key::finish, "finish"}, {Key::footprint, "footprint"}, {Key::scale, "scale"}, {Key::placement, "placement"},
        {Key::musicSourceSelection, "musicSourceSelection"}};
    for (const auto& [key, name] : names) {
        ASSERT_TRUE(store.write(QString::fromLatin1(name), key));
        EXPECT_EQ(fileAsTheOtherProgramReadsIt(QString::fromLatin1(name)), QByteArray("\"") + name + "\"") << name;
    }
}

TEST(DesktopMusicStore, TheFolderIsTheUsersAloneWhateverTheUmaskOrAnEarlierMode)
{
    // With this mask a plain mkdir gives 0777 & ~0022 = 0755, so a result of 0700 has to come from
    // the store. The mask belongs to the whole process, so the old one is kept and put back after
    // the loop.
    const mode_t umask = ::umask(0022);
    const QString snapshot =
        test::TestEnvironment::current().makeFolder(QStringLiteral("container")) + QStringLiteral("/snapshot-v1.json");
    // The order matters: the first pass lets the store create the folder, and the second loosens
    // that same folder to 0755 before a new store opens it.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "made 0755 by an earlier build" : "new");
        const QString folder = QFileInfo(snapshot).dir().filePath(QStringLiteral("LiveMusic"));
        if (earlier)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        const DesktopMusicStore store(snapshot);
        ASSERT_EQ(store.folder(), folder);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // st_mode also carries the file type, so the permission bits are masked out before the
        // comparison.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    ::umask(umask);
}

// Values are stored bare, with no object around them: a Boolean as true, an enumeration as its
// quoted name, a number as plain digits.
TEST(DesktopMusicStore, ValuesAreTopLevelJsonScalarsReadBackByType)
{
    const DesktopMusicStore store(VeskSnapshot::file());
    ASSERT_TRUE(store.write(true, Key::enabled));
    ASSERT_TRUE(store.write(VeskFinish::monochrome, Key::finish));
    ASSERT_TRUE(store.write(VeskAppearance::dark, Key::appearance));
    ASSERT_TRUE(store.write(1.2, Key::scale));

    EXPECT_EQ(fileAsTheOtherProgramReadsIt(QStringLiteral("enabled")), "true");
    EXPECT_EQ(fileAsTheOtherProgramReadsIt(QStringLiteral("finish")), "\"monochrome\"");
    EXPECT_EQ(fileAsTheOtherProgramReadsIt(QStringLiteral("appearance")), "\"dark\"");
    EXPECT_EQ(fileAsTheOtherProgramReadsIt(QStringLiteral("scale")), "1.2");

    // A second store stands for the helper, reading the same folder.
    const DesktopMusicStore helper(VeskSnapshot::file());
    EXPECT_EQ(helper.read<bool>(Key::enabled), true);
    EXPECT_EQ(helper.read<VeskFinish>(Key::finish), VeskFinish::monochrome);
    EXPECT_EQ(helper.read<VeskAppearance>(Key::appearance), VeskAppearance::dark);
    // Exact equality is meant: the digits 1.2 on disk parse to the same double that was written.
    EXPECT_EQ(helper.read<double>(Key::scale), 1.2);
}

TEST(DesktopMusicStore, MissingCorruptAndForeignFilesReadAsAbsent)
{
    const DesktopMusicStore store(VeskSnapshot::file());
    // Nothing has been written yet. An absent value is distinct from false, so a caller can apply
    // its own default.
    EXPECT_EQ(store.read<bool>(Key::enabled), std::nullopt);

    ASSERT_TRUE(store.write(QStringLiteral("yes"), Key::enabled)); // a text where a Boolean belongs
    EXPECT_EQ(store.read<bool>(Key::enabled), std::nullopt);
    ASSERT_TRUE(store.write(QStringLiteral("chrome"), Key::finish)); // no case of the enumeration
    EXPECT_EQ(store.read<VeskFinish>(Key::finish), std::nullopt);
    // Written past the store, as a string cut off before its closing quote, so the file is not
    // valid JSON.
    AtomicFile::write(*store.file(Key::appearance), "\"da");
    EXPECT_EQ(store.read<VeskAppearance>(Key::appearance), std::nullopt);
    // A sparse file past the cap is refused before anything is allocated for it.
    ASSERT_TRUE(store.write(1.0, Key::scale));
    // truncate lengthens the file to 2^40 bytes with a hole that takes up no disk space. The cast
    // is needed because shifting a 32-bit int by 40 is undefined. The start of the file still
    // holds the number written above, so the size alone is the reason to refuse it.
    ASSERT_EQ(::truncate(QFile::encodeName(*store.file(Key::scale)).constData(), qint64(1) << 40), 0);
    EXPECT_EQ(store.read<double>(Key::scale), std::nullopt);
}

TEST(DesktopMusicStore, ClearRemovesTheFileAndIgnoresAMissingOne)
{
    const DesktopMusicStore store(VeskSnapshot::file());
    ASSERT_TRUE(store.write(QStringLiteral("{0, 15}"), Key::position));
    store.clear(Key::position);
    EXPECT_FALSE(QFile::exists(*store.file(Key::position)));
    // Clearing twice must do no harm, as either program may have removed the file already.
    store.clear(Key::position);
    EXPECT_EQ(store.read<QString>(Key::position), std::nullopt);
}

TEST(DesktopMusicStore, WithoutAContainerNothingIsWrittenOrWatched)
{
    const DesktopMusicStore store(std::nullopt);
    EXPECT_FALSE(store.folder());
    EXPECT_FALSE(store.write(true, Key::enabled));
    EXPECT_EQ(store.read<bool>(Key::enabled), std::nullopt);
    store.clear(Key::enabled);
    // The watch is null when there is no folder, so a caller has to allow for that.
    EXPECT_EQ(store.watch([] {}), nullptr);

    // A folder that cannot be made counts as no container.
    const QString blocked = test::TestEnvironment::current().home() + QStringLiteral("/blocked");
    // An ordinary file in the parent's place makes creating the folder fail whatever the user's
    // rights, which a permission change would not do for root.
    AtomicFile::write(blocked, "a file where the container's folder would be");
    const DesktopMusicStore underFile(blocked + QStringLiteral("/snapshot-v1.json"));
    EXPECT_FALSE(underFile.folder());
    EXPECT_FALSE(underFile.write(true, Key::enabled));
}

TEST(DesktopMusicStore, EveryWriteAndClearRaisesTheWatchInBothPrograms)
{
    const DesktopMusicStore main(VeskSnapshot::file());
    const DesktopMusicStore helper(VeskSnapshot::file());
    // The handlers hold these counters by reference, so they are declared before the watches and
    // outlive them.
    int mainEvents = 0;
    int helperEvents = 0;
    const auto mainWatch = main.watch([&] { ++mainEvents; });
    const auto helperWatch = helper.watch([&] { ++helperEvents; });
    ASSERT_NE(mainWatch, nullptr);
    ASSERT_NE(helperWatch, nullptr);

    // The kernel reports the change asynchronously; process events until both handlers ran.
    auto waitForBoth = [&](int count) {
        // qWaitFor runs the event loop until both counters arrive or five seconds pass. The counts
        // are lower bounds, since one change may raise more than one event.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mainEvents >= count && helperEvents >= count; }, 5000));
    };
    // One store writes and the other clears, so news travels in both directions, and the program
    // that made the change hears of it too.
    ASSERT_TRUE(main.write(false, Key::enabled));
    waitForBoth(1);
    EXPECT_GE(mainEvents, 1);
    EXPECT_GE(helperEvents, 1);

    helper.clear(Key::enabled);
    waitForBoth(2);
    EXPECT_GE(mainEvents, 2);
    EXPECT_GE(helperEvents, 2);
}

TEST(DesktopMusicStore, OnlyTheHelpersExactIdentifierIsThePlayer)
{
    EXPECT_TRUE(DesktopMusicStore::isPlayer(QStringLiteral("gr.marovin.vesk.live-music")));
    // A shorter prefix, a longer name, another letter case and empty text are all refused, so the
    // match is exact.
    for (const char* other : {"gr.marovin.vesk", "gr.marovin.vesk.live-music.x", "GR.MAROVIN.VESK.LIVE-MUSIC", ""})
        EXPECT_FALSE(DesktopMusicStore::isPlayer(QString::fromLatin1(other))) << other;
    EXPECT_FALSE(DesktopMusicStore::isPlayer()); // the test binary is not the helper
}

TEST(DesktopMusicStore, RecordsAreStoredInTheFormsBothProgramsShare)
{
    const DesktopMusicStore store(VeskSnapshot::file());
    ASSERT_TRUE(store.write(DesktopMusicLayout::sleeve, Key::layout));
    EXPECT_EQ(fileAsTheOtherProgramReadsIt(QStringLiteral("layout")), "\"sleeve\"");
    // Well-formed JSON text that names no layout reads as absent, just like a damaged file.
    AtomicFile::write(*store.file(Key::layout), "\"wide\"");
    EXPECT_EQ(store.read<DesktopMusicLayout>(Key::layout), std::nullopt);

    ASSERT_TRUE(store.write(PlayerFootprint{Rect::make(0, 15, 344, 170), 4242}, Key::footprint));
    // Compared as parsed JSON, so spacing and member order do not matter. The frame is origin,
    // then size: x 0, y 15, width 344, height 170 become [[0,15],[344,170]].
    EXPECT_EQ(json::parse(fileAsTheOtherProgramReadsIt(QStringLiteral("footprint"))),
        json::parse(R"({"frame":[[0,15],[344,170]],"pid":4242})"));
    AtomicFile::write(*store.file(Key::footprint), R"({"frame":[[0,15],[344,170]]})");
    EXPECT_EQ(store.read<PlayerFootprint>(Key::footprint), std::nullopt) << "a footprint without pid";

    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(store.write(PlayerPlacement{id, std::nullopt}, Key::placement));
    const QByteArray placement = fileAsTheOtherProgramReadsIt(QStringLiteral("placement"));
    // Compared byte for byte: the id is in upper case without braces, and the absent second member
    // leaves no key behind, not even a null.
    EXPECT_EQ(placement, "{\"id\":\"" + id.toString(QUuid::WithoutBraces).toUpper().toLatin1() + "\"}");
    EXPECT_EQ(store.read<PlayerPlacement>(Key::placement), (PlayerPlacement{id, std::nullopt}));
}

TEST(DesktopMusicStore, LayoutsAreOfferedStudioSleeveMini)
{
    std::vector<QString> titles;
    for (DesktopMusicLayout layout : desktopMusicLayouts::presentations)
        titles.push_back(title(layout));
    EXPECT_EQ(
        titles, std::vector<QString>({QStringLiteral("Studio"), QStringLiteral("Sleeve"), QStringLiteral("Mini")}));
    EXPECT_EQ(size(DesktopMusicLayout::horizontal), (Size{648, 184}));
    EXPECT_EQ(rawValue(DesktopMusicCorner::bottomRight), "Bottom Right");
}
