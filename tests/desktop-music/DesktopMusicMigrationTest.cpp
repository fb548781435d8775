/*
 * Checks how the store's migration fills its key files: a missing key takes its value from the old
 * settings, a file that decodes stays, and one that does not is renamed and leaves its key absent.
 * The tests lay out files and old settings, run the migration on them, and compare what is left on
 * disk. Where files are to be moved aside, the warnings are counted while it runs, one for each
 * such file.
 */
#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/music/MusicAppearance.h"

#include "platform/defaults/Defaults.h"
#include "shared/AtomicFile.h"
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <sys/stat.h>

using namespace vesk;

namespace {

// Key files by name; absent from the map means no file.
using Files = std::map<QString, QByteArray>;

// One row: the files and old settings found, and the exact set of files expected afterwards, so an
// extra file fails as surely as a lacking one.
struct MigrationCase {
    const char* name;
    Files before;
    std::map<QString, QString> oldSettings;
    Files after; // the files migrate must leave, except artwork which each case checks apart
};

// A copy moved aside is listed as "<key>.corrupt", without its time.
Files keyFiles(const QString& folder)
{
    Files files;
    for (const auto& name : QDir(folder).entryList(QDir::Files)) {
        if (name == QLatin1String("artwork"))
            continue;
        // Cuts off what follows .corrupt, which differs from run to run: for layout.corrupt-5,
        // aside is 6 and the first 14 characters remain. Two copies of one key would fold into a
        // single entry.
        const qsizetype aside = name.indexOf(QLatin1String(".corrupt-"));
        files[aside < 0 ? name : name.left(aside + 8)] = *AtomicFile::read(QDir(folder).filePath(name));
    }
    return files;
}

} // namespace

TEST(DesktopMusicMigration, SeedsOnlyMissingKeysFromTheOldSettings)
{
    // With no old value, enabled is written as false while layout, position and appearance stay
    // absent. A file that does not decode still blocks the seeding, so neither an old setting nor
    // a default fills its place.
    const std::vector<MigrationCase> cases{
        {"empty store, no old settings", {}, {}, {{"enabled", "false"}}},
        {"old settings fill the gaps", {},
            {{"vesk-desktop-music-layout", "sleeve"}, {"vesk-desktop-music-position", "{12, 34}"},
                {"vesk-appearance", "dark"}},
            {{"enabled", "false"}, {"layout", "\"sleeve\""}, {"position", "\"{12, 34}\""}, {"appearance", "\"dark\""}}},
        {"stored keys win over old settings",
            {{"enabled", "true"}, {"layout", "\"horizontal\""}, {"position", "\"{1, 2}\""},
                {"appearance", "\"light\""}},
            {{"vesk-desktop-music-layout", "sleeve"}, {"vesk-desktop-music-position", "{12, 34}"},
                {"vesk-appearance", "dark"}},
            {{"enabled", "true"}, {"layout", "\"horizontal\""}, {"position", "\"{1, 2}\""},
                {"appearance", "\"light\""}}},
        {"undecodable files are moved aside and nothing takes their place",
            {{"enabled", "\"yes\""}, {"layout", "\"round\""}, {"position", "7"}, {"appearance", "\"blue\""}},
            {{"vesk-desktop-music-layout", "vertical"}, {"vesk-desktop-music-position", "{5, 6}"},
                {"vesk-appearance", "system"}},
            {{"enabled.corrupt", "\"yes\""}, {"layout.corrupt", "\"round\""}, {"position.corrupt", "7"},
                {"appearance.corrupt", "\"blue\""}}},
        {"old values that are no case are not written", {},
            {{"vesk-desktop-music-layout", "wide"}, {"vesk-appearance", "sepia"}}, {{"enabled", "false"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const DesktopMusicStore store(dir.filePath(QStringLiteral("snapshot-v1.json")));
        ASSERT_TRUE(store.folder());
        for (const auto& [name, bytes] : c.before)
            AtomicFile::write(QDir(*store.folder()).filePath(name), bytes);
        platform::defaults::Defaults defaults(dir.filePath(QStringLiteral("old-settings.json")));
        for (const auto& [key, value] : c.oldSettings)
            defaults.setText(key, value);

        const test::ExpectedWarnings movedAside("vesk.desktop-music");
        store.migrate(defaults);
        EXPECT_EQ(movedAside.count(), std::count_if(c.after.begin(), c.after.end(), [](const auto& file) {
            return file.first.endsWith(".corrupt");
        }));

        EXPECT_EQ(keyFiles(*store.folder()), c.after);
        // No row gives an old desktop look, so artwork comes out as the default one.
        EXPECT_EQ(store.read<MusicAppearance>(DesktopMusicStore::Key::artwork), MusicAppearance{});
        // Migration reads the old settings and leaves them in place.
        EXPECT_EQ(defaults.text(QStringLiteral("vesk-appearance")),
            c.oldSettings.contains("vesk-appearance") ? std::optional(c.oldSettings.at("vesk-appearance"))
                                                      : std::nullopt);
    }
}

TEST(DesktopMusicMigration, APipeAnUnreadableFileOrBrokenArtworkIsMovedAsideNotOverwritten)
{
    QTemporaryDir dir;
    const DesktopMusicStore store(dir.filePath(QStringLiteral("snapshot-v1.json")));
    ASSERT_TRUE(store.folder());
    const auto path = [&](DesktopMusicStore::Key key) { return *store.file(key); };
    // Opening a pipe to read it waits until a writer comes, so a migration that simply opened the
    // file would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(DesktopMusicStore::Key::enabled)).constData(), 0600), 0);
    AtomicFile::write(path(DesktopMusicStore::Key::artwork), "{\"movesArtwork\": tr");
    AtomicFile::write(path(DesktopMusicStore::Key::position), "\"{1, 2}\"");
    ::chmod(QFile::encodeName(path(DesktopMusicStore::Key::position)).constData(), 0200);
    platform::defaults::Defaults defaults(dir.filePath(QStringLiteral("old-settings.json")));
    // An old position is at hand, so the check that no position file exists afterwards shows that
    // an unreadable file is not replaced from it.
    defaults.setText(QStringLiteral("vesk-desktop-music-position"), QStringLiteral("{12, 34}"));

    {
        // Root can read a file of mode 0200, so the position counts as unreadable only where file
        // modes apply.
        const test::FileModesEnforced modes;
        const test::ExpectedWarnings movedAside("vesk.desktop-music");
        store.migrate(defaults);
        EXPECT_EQ(movedAside.count(), 3);
    }

    const QDir folder(*store.folder());
    const auto aside = [&](const char* key) {
        // QDir::System is needed for the pipe, which QDir::Files alone does not list.
        const QStringList found =
            folder.entryList({QString::fromLatin1(key) + QStringLiteral(".corrupt-*")}, QDir::Files | QDir::System);
        return found.size() == 1 ? folder.filePath(found.front()) : QString();
    };
    struct stat info {};
    // lstat describes the pipe without opening it, and so does not wait for a writer.
    ASSERT_EQ(::lstat(QFile::encodeName(aside("enabled")).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(AtomicFile::read(aside("artwork")), QByteArray("{\"movesArtwork\": tr"));
    EXPECT_EQ(AtomicFile::read(aside("position")), QByteArray("\"{1, 2}\""));
    for (const auto key :
        {DesktopMusicStore::Key::enabled, DesktopMusicStore::Key::artwork, DesktopMusicStore::Key::position})
        EXPECT_FALSE(QFileInfo::exists(path(key))) << rawText(key).toStdString();
}

TEST(DesktopMusicMigration, ArtworkComesFromTheDesktopLookAndIsNeverOverwritten)
{
    QTemporaryDir dir;
    const DesktopMusicStore store(dir.filePath(QStringLiteral("snapshot-v1.json")));
    platform::defaults::Defaults defaults(dir.filePath(QStringLiteral("old-settings.json")));
    MusicAppearance desktop;
    desktop.movesArtwork = true;
    desktop.showsWaveform = false;
    desktop.save(defaults, MusicSurface::desktop);

    store.migrate(defaults);
    EXPECT_EQ(store.read<MusicAppearance>(DesktopMusicStore::Key::artwork), desktop);

    // The desktop look changes after the first migration. By then the artwork key has a value of
    // its own, so a second run must keep it instead of copying the look again.
    MusicAppearance later;
    later.save(defaults, MusicSurface::desktop);
    store.migrate(defaults);
    EXPECT_EQ(store.read<MusicAppearance>(DesktopMusicStore::Key::artwork), desktop);
}
