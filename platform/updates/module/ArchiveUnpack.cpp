/*
 * Unpacks a tar archive into a folder with libarchive while refusing entries that could write or
 * point outside it. `unpack` takes the entries in archive order, reduces each name to plain
 * components, and compares it with the paths and links made before. Only then does it create a
 * folder, file or link. Any refusal or error throws a `VeskError` and leaves what was already
 * written, so the caller must remove the destination folder.
 */
#include "platform/updates/module/ArchiveUnpack.h"

#include "shared/VeskError.h"

#include <QFile>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <set>

namespace platform::updates::module::ArchiveUnpack {

namespace {

[[noreturn]] void unsafe(const QString& entry)
{
    throw vesk::VeskError(
        QStringLiteral("The update archive holds an unsafe entry (%1). Nothing was changed.").arg(entry));
}

[[noreturn]] void unreadable(archive* a)
{
    throw vesk::VeskError(
        QStringLiteral("The update archive could not be read: %1")
            .arg(QString::fromUtf8(archive_error_string(a) ? archive_error_string(a) : "unknown error")));
}

[[noreturn]] void unwritable(const QString& path)
{
    throw vesk::VeskError(
        QStringLiteral("The update could not be unpacked: %1 (%2)").arg(path, QString::fromLocal8Bit(strerror(errno))));
}

// The path's components with "." and empty ones dropped; absent for an absolute path or "..".
std::optional<QStringList> components(const QString& path)
{
    // Turns "./bin//tool" into "bin" and "tool". "a/../b" is refused outright, not shortened to
    // "b", and "./" gives an empty list, which `unpack` takes as the root.
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return std::nullopt;
        out << part;
    }
    return out;
}

// A link target read from the link's own folder must stay inside the tree. Its ".." come first:
// the link's folders are real folders (no entry lies under a link), so counting them is exact, while
// a ".." after a name could climb out of whatever that name links to.
bool staysInside(const QStringList& linkParts, const QString& target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // The depth is the number of folders above the link. For "lib/a/x" it is 2, so "../../bin"
    // ends at 0 and passes, while "../../../etc" would reach -1 and fails. "b/../c" fails because
    // its ".." follows a name.
    qsizetype depth = linkParts.size() - 1;
    bool descending = false;
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (descending || --depth < 0)
                return false;
        } else {
            descending = true;
        }
    }
    return true;
}

void writeFile(archive* a, const QByteArray& path, mode_t mode)
{
    // `O_EXCL` makes an existing file or link at this path an error, so nothing is overwritten or
    // written through.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        unwritable(QString::fromLocal8Bit(path));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    int status = ARCHIVE_OK;
    while ((status = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
        // Sparse files come in blocks with gaps; seek over them.
        if (offset != written && ::lseek(fd, offset, SEEK_SET) < 0) {
            ::close(fd);
            unwritable(QString::fromLocal8Bit(path));
        }
        const char* bytes = static_cast<const char*>(block);
        size_t left = size;
        // `write` may take fewer bytes than asked, so the rest is offered again until the block is
        // done.
        while (left > 0) {
            const ssize_t n = ::write(fd, bytes, left);
            if (n < 0) {
                // Interrupted by a signal before anything was written; the same bytes are tried
                // again.
                if (errno == EINTR)
                    continue;
                ::close(fd);
                unwritable(QString::fromLocal8Bit(path));
            }
            bytes += n;
            left -= static_cast<size_t>(n);
        }
        // The position after this block, against which the next offset is compared. With 4096
        // bytes written and the next block at 8192, the seek leaves a gap that reads as zeros.
        written = offset + static_cast<la_int64_t>(size);
    }
    // The loop also stops on a warning or an error; only a clean end of the entry's data is
    // accepted.
    if (status != ARCHIVE_EOF) {
        ::close(fd);
        unreadable(a);
    }
    // Seeking alone does not lengthen a file, so `ftruncate` sets the length. `fchmod` sets the
    // exact mode, because the umask may have removed bits at `open`. The result of `close` counts
    // too, since a write error can first appear there.
    if (::ftruncate(fd, written) != 0 || ::fchmod(fd, mode) != 0 || ::close(fd) != 0)
        unwritable(QString::fromLocal8Bit(path));
}

} // namespace

void unpack(const QString& archivePath, const QString& destination)
{
    // Frees the reader on every way out, including the throws below.
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), &archive_read_free);
    archive* a = reader.get();
    archive_read_support_filter_all(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    if (archive_read_open_filename(a, QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK)
        unreadable(a);

    // The trailing slash lets relative paths be appended directly.
    const QString root = destination.endsWith(QLatin1Char('/')) ? destination : destination + QLatin1Char('/');
    std::set<QString> made;  // every path unpacked so far
    std::set<QString> links; // the links among them, which no later entry may pass through
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(
            archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry) : archive_entry_pathname(entry));
        const auto parts = components(name);
        if (!parts)
            unsafe(name);
        if (parts->isEmpty())
            continue; // the tree's own folder
        // Checks each proper prefix of the path. After a link "lib", the entry "lib/a/x" is
        // refused at "lib", because writing it would follow the link.
        for (qsizetype i = 1; i < parts->size(); ++i)
            if (links.contains(parts->mid(0, i).join(QLatin1Char('/'))))
                unsafe(name);
        // Tested before the file type, since a hard link names another path and may otherwise look
        // like a regular file.
        if (archive_entry_hardlink(entry))
            unsafe(name);
        const QString relative = parts->join(QLatin1Char('/'));
        const QByteArray path = QFile::encodeName(root + relative);
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        if (made.contains(relative)) {
            // tar writes a folder again when it is listed twice; anything else would overwrite.
            if (isFolder && !links.contains(relative))
                continue;
            unsafe(name);
        }

        // Parent folders are made as needed: archives need not list them.
        QString parent = root;
        for (qsizetype i = 0; i + 1 < parts->size(); ++i) {
            parent += parts->at(i);
            // For "a/b/c" this makes "a" and then "a/b"; the last part is left to the switch
            // below. Recording them in `made` lets a later listing of the same folder pass, and
            // stops a file or link from taking its name.
            const QString sub = parts->mid(0, i + 1).join(QLatin1Char('/'));
            if (!made.contains(sub)) {
                if (::mkdir(QFile::encodeName(parent).constData(), 0755) != 0 && errno != EEXIST)
                    unwritable(parent);
                made.insert(sub);
            }
            parent += QLatin1Char('/');
        }

        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
                unwritable(QString::fromLocal8Bit(path));
            break;
        case AE_IFREG: {
            // Only the execute bits are taken from the archive: 0755 stays 0755, 0600 becomes
            // 0644, and 04755 loses its set-user-ID bit and becomes 0755.
            const mode_t exec = archive_entry_perm(entry) & 0111;
            writeFile(a, path, static_cast<mode_t>(0644 | exec));
            break;
        }
        case AE_IFLNK: {
            const char* raw =
                archive_entry_symlink_utf8(entry) ? archive_entry_symlink_utf8(entry) : archive_entry_symlink(entry);
            // A missing target becomes empty text, which `staysInside` refuses.
            const QString target = QString::fromUtf8(raw ? raw : "");
            if (!staysInside(*parts, target))
                unsafe(name);
            if (::symlink(QFile::encodeName(target).constData(), path.constData()) != 0)
                unwritable(QString::fromLocal8Bit(path));
            // Recorded so that later entries beneath this link are refused. Without it the folder
            // count in `staysInside` would no longer hold.
            links.insert(relative);
            break;
        }
        default:
            // Devices, pipes, sockets and other types have no place in an install tree.
            unsafe(name);
        }
        made.insert(relative);
    }
    // Anything but a regular end of the archive, a libarchive warning included, fails the whole
    // unpack, so a damaged or cut-off archive is not taken as complete.
    if (status != ARCHIVE_EOF)
        unreadable(a);
}

} // namespace platform::updates::module::ArchiveUnpack
