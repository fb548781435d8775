#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/music/MusicAppearance.h"

#include "platform/defaults/Defaults.h"
#include "shared/AtomicFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace vesk;

namespace {

// Key files by name; absent from the map means no file.
using Files = std::map<QString, QByteArray>;

struct MigrationCase {
    const char* name;
    Files before;
    std::map<QString, QString> oldSettings;
    Files after; // the files migrate must leave, except artwork which each case checks apart
};

Files keyFiles(const QString& folder)
{
    Files files;
    for (const auto& name : QDir(folder).entryList(QDir::Files))
        if (name != QLatin1String("artwork"))
            files[name] = *AtomicFile::read(QDir(folder).filePath(name));
    return files;
}

} // namespace

TEST(DesktopMusicMigration, SeedsOnlyMissingOrUndecodableKeysFromTheOldSettings)
{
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
        {"undecodable files are replaced",
            {{"enabled", "\"yes\""}, {"layout", "\"round\""}, {"position", "7"}, {"appearance", "\"blue\""}},
            {{"vesk-desktop-music-layout", "vertical"}, {"vesk-desktop-music-position", "{5, 6}"},
                {"vesk-appearance", "system"}},
            {{"enabled", "false"}, {"layout", "\"vertical\""}, {"position", "\"{5, 6}\""},
                {"appearance", "\"system\""}}},
        {"old values that are no case are not written", {{"layout", "\"round\""}},
            {{"vesk-desktop-music-layout", "wide"}, {"vesk-appearance", "sepia"}},
            {{"enabled", "false"}, {"layout", "\"round\""}}},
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

        store.migrate(defaults);

        EXPECT_EQ(keyFiles(*store.folder()), c.after);
        EXPECT_EQ(store.read<MusicAppearance>(DesktopMusicStore::Key::artwork), MusicAppearance{});
        EXPECT_EQ(defaults.text(QStringLiteral("vesk-appearance")),
            c.oldSettings.contains("vesk-appearance") ? std::optional(c.oldSettings.at("vesk-appearance"))
                                                      : std::nullopt);
    }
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

    MusicAppearance later;
    later.save(defaults, MusicSurface::desktop);
    store.migrate(defaults);
    EXPECT_EQ(store.read<MusicAppearance>(DesktopMusicStore::Key::artwork), desktop);
}
