#pragma once

#include "app/desktop-music/DesktopMusicLog.h"
#include "shared/AtomicFile.h"
#include "shared/ExchangeFile.h"
#include "shared/Json.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The desktop player's settings, shared by the main program and the Live Music helper: the folder
// "LiveMusic" beside the widget snapshot, one JSON file per key, each replaced whole by its writer.
// Both programs watch the folder and re-read what they use; the last writer of a key wins.
// Main thread only.
class DesktopMusicStore final {
public:
    enum class Key {
        enabled,
        layout,
        position,
        artwork,
        appearance,
        finish,
        footprint,
        scale,
        placement,
        musicSourceSelection
    };

    static inline const QString folderName = QStringLiteral("LiveMusic");
    static inline const QString playerIdentifier = QStringLiteral("gr.marovin.vesk.live-music");

    // Whether the running program is the helper, worked out once per process.
    static bool isPlayer();
    static bool isPlayer(const QString& bundleIdentifier);

    // Keeps the folder watch alive; dropping it ends the watch.
    class Watch final : public QObject {
    public:
        Watch(const QString& folder, std::function<void()> handler);
        bool watching() const { return !m_watcher.directories().isEmpty(); }

    private:
        QFileSystemWatcher m_watcher;
        std::function<void()> m_handler;
        bool m_pending = false;
    };

    // The store beside `snapshotFile`; the folder is made there once. Without a snapshot location or
    // when the folder cannot be made, the store has no folder.
    explicit DesktopMusicStore(const std::optional<QString>& snapshotFile);

    const std::optional<QString>& folder() const { return m_folder; }
    std::optional<QString> file(Key key) const;

    // A missing file, a read error and a value that does not decode all read as absent.
    template <typename T>
    std::optional<T> read(Key key) const
    {
        return ExchangeFile::read<T>(file(key));
    }

    // False without a folder, or when encoding or writing fails; throws nothing.
    template <typename T>
    bool write(const T& value, Key key) const
    {
        const auto path = file(key);
        if (!path)
            return false;
        try {
            AtomicFile::write(*path, encode(value));
        } catch (const std::exception& error) {
            qCWarning(lcDesktopMusic) << "The player's exchange file" << *path << "was not written:" << error.what();
            return false;
        }
        return true;
    }

    // Removes the key's file; any error is ignored.
    void clear(Key key) const;

    // Seeds the keys that have no file from the main program's older settings in `defaults`
    // (DesktopMusicMigration). Main program only.
    void migrate(const platform::defaults::Defaults& defaults) const;

    // Calls `handler` on the main thread after any change in the folder; events that arrive while a
    // call is pending are merged into it. Null without a folder or when it cannot be watched.
    std::unique_ptr<Watch> watch(std::function<void()> handler) const;

private:
    std::optional<QString> m_folder;
};

constexpr auto vesk_raw_names(DesktopMusicStore::Key)
{
    using Key = DesktopMusicStore::Key;
    return std::array{
        std::pair{Key::enabled, "enabled"},
        std::pair{Key::layout, "layout"},
        std::pair{Key::position, "position"},
        std::pair{Key::artwork, "artwork"},
        std::pair{Key::appearance, "appearance"},
        std::pair{Key::finish, "finish"},
        std::pair{Key::footprint, "footprint"},
        std::pair{Key::scale, "scale"},
        std::pair{Key::placement, "placement"},
        std::pair{Key::musicSourceSelection, "musicSourceSelection"},
    };
}

} // namespace vesk
