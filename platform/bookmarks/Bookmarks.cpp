#include "platform/bookmarks/Bookmarks.h"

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
namespace json = vesk::json;

struct Record {
    QString path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    QString name;
    // When the file system tells it: the creation time, so a new file that was given a deleted
    // one's inode number is not taken for it.
    std::optional<std::int64_t> birth;

    void toJson(json::Object& obj) const
    {
        json::put(obj, "path", path);
        json::put(obj, "device", device);
        json::put(obj, "inode", inode);
        json::put(obj, "name", name);
        json::put(obj, "birth", birth);
    }
    static Record fromJson(const json::Object& obj)
    {
        return {json::req<QString>(obj, "path"), json::req<std::uint64_t>(obj, "device"),
            json::req<std::uint64_t>(obj, "inode"), json::req<QString>(obj, "name"),
            json::opt<std::int64_t>(obj, "birth")};
    }

    bool names(const struct stat& status, std::optional<std::int64_t> born) const
    {
        return std::uint64_t(status.st_dev) == device && std::uint64_t(status.st_ino) == inode
            && (!birth || !born || *birth == *born);
    }
};

// Nanoseconds since 1970 of an entry's creation, when its file system records it.
std::optional<std::int64_t> birthOf(int folder, const char* name)
{
    struct statx status;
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
    return path == u"/" ? path : path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QByteArray Bookmarks::create(const QString& path) const
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || encoded.contains('\0'))
        throw fromErrno(ENOENT);
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(encoded.constData(), nullptr), &std::free);
    if (!real)
        throw fromErrno(errno);
    struct stat status;
    if (::lstat(real.get(), &status) != 0)
        throw fromErrno(errno);
    const QString realPath = QFile::decodeName(real.get());
    const Record record{realPath, std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), lastComponent(realPath),
        birthOf(AT_FDCWD, real.get())};
    return vesk::encode(record);
}

Bookmarks::Resolved Bookmarks::resolve(const QByteArray& reference) const
{
    if (reference.size() > maxSize)
        throw gone();
    const auto record = vesk::decode<Record>(reference);
    if (!record || !record->path.startsWith(u'/') || record->path.contains(QChar(0)))
        throw gone();
    const QByteArray path = QFile::encodeName(record->path);
    struct stat status;
    if (::lstat(path.constData(), &status) == 0) {
        const bool same =
            std::uint64_t(status.st_dev) == record->device && std::uint64_t(status.st_ino) == record->inode;
        return {record->path, !same};
    }
    // Renamed inside its folder: the old folder holds an entry with that device and inode.
    const qsizetype slash = record->path.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : record->path.left(slash);
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        throw gone();
    std::optional<QString> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::uint64_t(entry->d_ino) != record->inode || !std::strcmp(entry->d_name, ".")
            || !std::strcmp(entry->d_name, ".."))
            continue;
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && record->names(status, birthOf(::dirfd(dir), entry->d_name))) {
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
