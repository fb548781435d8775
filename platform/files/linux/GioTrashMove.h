#pragma once

#include "platform/files/TrashMove.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace platform::files {

// The entry `relative` ("a/b/c") below the folder open as `root`, reached without following any link
// on the way; a link at the end is described itself. Absent when it cannot be reached so. Safe on
// any thread.
std::optional<EntryStamp> stampBelow(int root, const QByteArray& relative);

// Moves the entry `relative` below the folder open as `root` (whose path is `rootPath`) to the
// Trash of its own file system, as the freedesktop Trash standard lays it out, when the entry found
// there right before the move still satisfies `unchanged`. The entry itself is moved, a link as a
// link. Nothing is copied: a file system without a Trash of ours leaves the entry. Safe on any
// thread.
//
// The check reaches the parent by descriptor, but the move names the path: a parent that another
// program of the same user swaps for a link between the two is beyond what this can prevent.
TrashMove moveToTrash(const QByteArray& rootPath, int root, const QByteArray& relative,
    const std::function<bool(const EntryStamp&)>& unchanged);

} // namespace platform::files
