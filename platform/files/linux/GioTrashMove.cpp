/*
 * Identifies an entry by its stat data and trashes it through GIO only while the caller still
 * accepts that identity. The lookup starts from an open folder descriptor, the stamp then goes to
 * the caller's predicate, and a yes leads on to the move by path. Outcomes come back as a
 * TrashMove, with GIO's text only for a failed move.
 */
#include "platform/files/linux/GioTrashMove.h"

#include "platform/files/linux/BelowFolder.h"

// GLib's headers name struct members `signals`, which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

EntryStamp stampOf(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
        static_cast<std::int64_t>(info.st_mtim.tv_nsec), S_ISREG(info.st_mode)};
}

} // namespace

std::optional<EntryStamp> stampBelow(int root, const QByteArray& relative)
{
    const qsizetype slash = relative.lastIndexOf('/');
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole name; "a/b/c" gives slash 3
    // and the leaf "c".
    const QByteArray leaf = relative.mid(slash + 1);
    // The leaf does not pass through openBelow, so the dot names and a trailing slash (empty leaf)
    // are refused here.
    if (leaf.isEmpty() || leaf == "." || leaf == "..")
        return std::nullopt;
    int parent = root;
    if (slash >= 0) {
        parent = openBelow(root, relative.left(slash).constData(), O_PATH | O_DIRECTORY);
        if (parent < 0)
            return std::nullopt;
    }
    struct stat info {};
    const bool found = ::fstatat(parent, leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    // Only a parent opened here is closed; `root` stays the caller's.
    if (parent != root)
        ::close(parent);
    if (!found)
        return std::nullopt;
    return stampOf(info);
}

TrashMove moveToTrash(const QByteArray& rootPath, int root, const QByteArray& relative,
    const std::function<bool(const EntryStamp&)>& unchanged)
{
    const auto found = stampBelow(root, relative);
    // An entry that cannot be reached counts as changed, too.
    if (!found || !unchanged(*found))
        return {TrashMove::Result::changed, {}};
    const QByteArray path = rootPath + '/' + relative;
    GFile* file = g_file_new_for_path(path.constData());
    GError* error = nullptr;
    // GIO writes the info file first and renames the entry only when that worked; it never copies.
    const bool moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved)
        return {TrashMove::Result::moved, {}};
    // The text is copied into the QString before the error that owns it is freed.
    TrashMove failure{TrashMove::Result::failed, error ? QString::fromUtf8(error->message) : QString()};
    if (error)
        g_error_free(error);
    return failure;
}

} // namespace platform::files
