#pragma once

#include "app/storage/CacheHome.h"
#include "shared/Date.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

namespace vesk {

// One eligible file of a scanned cache folder.
struct CacheFile {
    QByteArray url;             // its absolute path, links resolved, in the file system's own bytes
    QString name;               // its path below the scanned folder, as read (bytes that are no UTF-8 replaced)
    std::int64_t bytes = 0;     // at least 1
    std::uint64_t identity = 0; // its inode
    Date modified;
    std::uint64_t device = 0; // the file system it lives on

    bool operator==(const CacheFile&) const = default;
};

// The rules of the cache cleanup: which folders it may work in, which files it offers, and whether
// a file offered earlier may still be moved. Stateless; safe on any thread.
class CacheFiles final {
public:
    CacheFiles() = delete;

    static constexpr int entryLimit = 25'000;
    static constexpr int kept = 200;
    static inline const QString refusal =
        QStringLiteral("Choose a specific app folder inside ~/.cache or a Flatpak app’s cache.");
    static inline const QString unreadable = QStringLiteral("The selected cache folder could not be read.");

    // The folder resolved, when it is an app's folder inside the cache folder or a Flatpak app's
    // <home>/.var/app/<id>/cache, reached without a link below that folder or the home (each may
    // itself lie behind one). Throws VeskError `refusal`, or FileError when the folder cannot be
    // looked at.
    static QByteArray validate(const QByteArray& folder, const CacheHome& caches);
    // Up to `kept` of the largest regular non-empty files, ties by name in byte order, among the first
    // `entryLimit` entries (visited depth first, each folder in name order); hidden entries and links
    // are neither listed nor followed. Throws as `validate`, VeskError `unreadable`, or
    // CancellationError once `stop` is requested.
    static std::vector<CacheFile> scan(
        const QByteArray& folder, const CacheHome& caches = CacheHome::current(), std::stop_token stop = {});
    // Whether the file may still be touched: it is reached below `root` without a link and reads as
    // it did in the scan (same file system, inode, size and modification).
    static bool matches(const CacheFile& file, const QByteArray& root);
    // Moves the files that still match to the Trash, each checked below `root` right before its move;
    // gives how many moved, and the platform's reason for the first that failed.
    struct Moved {
        int count = 0;
        std::optional<QString> failure;
    };
    static Moved moveToTrash(const std::vector<CacheFile>& files, const QByteArray& root);

private:
    static std::optional<CacheFile> metadata(const QByteArray& url, const QByteArray& root);
};

} // namespace vesk
