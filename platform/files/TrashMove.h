#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform::files {

// One version of one entry: where it lives, which file it is, its size and its last change.
struct EntryStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool regular = false;

    bool operator==(const EntryStamp&) const = default;
};

// The entry `relative` ("a/b/c") below the folder open as `root`, reached without following any link
// on the way; a link at the end is described itself. Absent when it cannot be reached so. Safe on
// any thread.
std::optional<EntryStamp> stampBelow(int root, const QByteArray& relative);

struct TrashMove {
    enum class Result { moved, changed, failed };
    Result result = Result::failed;
    QString error; // the platform's text when the move failed
};

// Moves the entry `relative` below the folder open as `root` (whose path is `rootPath`) to the
// Trash of its own file system, as the freedesktop Trash standard lays it out, when the entry found
// there right before the move still satisfies `unchanged`. The entry itself is moved, a link as a link. Nothing is copied: a file system
// without a Trash of ours leaves the entry. Safe on any thread.
//
// The check reaches the parent by descriptor, but the move names the path: a parent that another
// program of the same user swaps for a link between the two is beyond what this can prevent.
TrashMove moveToTrash(const QByteArray& rootPath, int root, const QByteArray& relative,
    const std::function<bool(const EntryStamp&)>& unchanged);

} // namespace platform::files
