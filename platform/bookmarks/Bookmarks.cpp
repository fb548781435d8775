/*
 * Makes a compact record of a file system entry and later finds the entry again from it. `create`
 * resolves links and stores the real path with the entry's device, inode and, where known,
 * creation time. `resolve` tries the stored path first and searches its folder only when nothing
 * is there; an entry moved to another folder is not found. Failures leave as `FileError`, and no
 * state is kept between calls.
 */
#include "platform/bookmarks/Bookmarks.h"

#include "platform/bookmarks/FileReference.h"
#include "shared/FileError.h"
#include "shared/Json.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace platform::bookmarks {

namespace {

using vesk::FileError;

// Whether the entry `status` describes is the one the reference was made from.
bool names(const FileReference& reference, const struct stat& status, std::optional<std::int64_t> born)
{
    // Creation times count only when both are known. With equal device and inode, births 100 and
    // 200 mean two different entries, while 100 and an absent one still match.
    return std::uint64_t(status.st_dev) == reference.device && std::uint64_t(status.st_ino) == reference.inode
        && (!reference.birth || !born || *reference.birth == *born);
}

// Nanoseconds since 1970 of an entry's creation, when its file system records it.
std::optional<std::int64_t> birthOf(int folder, const char* name)
{
    struct statx status;
    // statx can succeed without filling in the creation time, so the mask is checked too. Links
    // are not followed, to match the lstat and fstatat calls.
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) != 0 || !(status.stx_mask & STATX_BTIME))
        return std::nullopt;
    return std::int64_t(status.stx_btime.tv_sec) * 1'000'000'000 + status.stx_btime.tv_nsec;
}

FileError gone()
{
    return FileError(FileError::Code::noSuchFile, Bookmarks::movedOrDeleted);
}

FileError fromErrno(int error)
{
    const auto code = error == ENOENT       ? FileError::Code::noSuchFile
        : error == EACCES || error == EPERM ? FileError::Code::noPermission
                                            : FileError::Code::readFailed;
    return FileError(code, QString::fromLocal8Bit(std::strerror(error)));
}

QString lastComponent(const QString& path)
{
    // "/a/b" gives "b"; the root is handled apart because the cut would leave it empty.
    return path == u"/" ? path : path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QByteArray Bookmarks::create(const QString& path) const
{
    const QByteArray encoded = QFile::encodeName(path);
    // A NUL would end the C string early and make realpath look at a different, shorter path.
    if (encoded.isEmpty() || encoded.contains('\0'))
        throw fromErrno(ENOENT);
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(encoded.constData(), nullptr), &std::free);
    if (!real)
        throw fromErrno(errno);
    struct stat status;
    if (::lstat(real.get(), &status) != 0)
        throw fromErrno(errno);
    const QString realPath = QFile::decodeName(real.get());
    const FileReference record{realPath, std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
        lastComponent(realPath), birthOf(AT_FDCWD, real.get())};
    return vesk::encode(record);
}

Bookmarks::Resolved Bookmarks::resolve(const QByteArray& reference) const
{
    // Checked before decoding, so oversized input is never parsed.
    if (reference.size() > maxSize)
        throw gone();
    const auto record = vesk::decode<FileReference>(reference);
    if (!record || !record->wellFormed())
        throw gone();
    const QByteArray path = QFile::encodeName(record->path);
    struct stat status;
    // Whatever holds the path now wins, even another inode: a file saved by replacing it gets the
    // same path back, marked stale.
    if (::lstat(path.constData(), &status) == 0)
        return {record->path, !names(*record, status, birthOf(AT_FDCWD, path.constData()))};
    // Renamed inside its folder: the old folder holds an entry with that device and inode.
    const qsizetype slash = record->path.lastIndexOf(u'/');
    // "/home/a.txt" gives "/home"; "/a.txt" has its slash at 0 and gives "/".
    const QString folder = slash <= 0 ? QStringLiteral("/") : record->path.left(slash);
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        throw gone();
    std::optional<QString> found;
    while (const dirent* entry = ::readdir(dir)) {
        // The inode in the listing sorts out most entries without a stat call each. The dot
        // entries stand for the folder and its parent, not for something in it.
        if (std::uint64_t(entry->d_ino) != record->inode || !std::strcmp(entry->d_name, ".")
            || !std::strcmp(entry->d_name, ".."))
            continue;
        // Inode numbers repeat across devices, so a match is confirmed by device and creation
        // time.
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && names(*record, status, birthOf(::dirfd(dir), entry->d_name))) {
            // For the root the prefix is dropped, giving "/b.txt" and not "//b.txt".
            found = (folder == u"/" ? QString() : folder) + u'/' + QFile::decodeName(entry->d_name);
            break;
        }
    }
    ::closedir(dir);
    if (!found)
        throw gone();
    return {*found, true};
}

} // namespace platform::bookmarks
