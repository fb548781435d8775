/*
 * Prepares the home Trash and empties it together with the user's Trash folders on mounted
 * volumes. Emptying opens each Trash, then its known subfolders, and deletes downwards relative to
 * open descriptors, so a path swapped meanwhile cannot lead the walk elsewhere. One error number
 * is passed by reference through all the helpers: it starts at 0, keeps the first failure and does
 * not stop the rest. Volumes come from the mount table, read afresh on each call.
 */
#include "platform/files/HomeTrash.h"

#include "platform/bundle/AppGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

// Zero means no error so far, so later failures never replace the first one.
void keepFirst(int& error, int value)
{
    if (error == 0)
        error = value;
}

// Deletes everything inside the open folder `folder`, depth first, without following a link.
void removeContents(int folder, int& error)
{
    // closedir closes the descriptor it was given, so the listing gets a duplicate and `folder`
    // stays open for the deletions below.
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        keepFirst(error, errno);
        if (listing >= 0)
            ::close(listing);
        return;
    }
    // The names are collected before anything is deleted, so the deletions cannot disturb the
    // directory stream, and the stream is closed before the recursion opens more.
    std::vector<std::pair<std::string, unsigned char>> entries;
    // readdir returns null both at the end and on failure; only errno tells them apart, so it must
    // be zero beforehand.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries.emplace_back(name, entry->d_type);
    }
    if (errno != 0)
        keepFirst(error, errno);
    ::closedir(dir);
    for (const auto& [name, type] : entries) {
        bool isFolder = type == DT_DIR;
        // Some file systems do not report an entry's type in the listing, so it is looked up,
        // without following a link.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                // An entry that has vanished meanwhile is already what was wanted, so it is no
                // error.
                if (errno != ENOENT)
                    keepFirst(error, errno);
                continue;
            }
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder) {
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) {
                // The inner folder must be emptied first, as AT_REMOVEDIR removes only an empty
                // one. Each level of depth holds a descriptor open until its contents are done.
                removeContents(inner, error);
                ::close(inner);
            } else if (errno == ELOOP || errno == ENOTDIR) {
                isFolder = false; // replaced by a link or a file since it was listed: that goes itself
            } else {
                keepFirst(error, errno);
                continue;
            }
        }
        if (::unlinkat(folder, name.c_str(), isFolder ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
            keepFirst(error, errno);
    }
}

// A real folder of ours at `name` below `base`, opened; -1 when absent, a link, or someone else's.
// With `report`, a folder that is there but cannot be opened is an error.
int openOwnFolder(int base, const char* name, int& error, bool report = true)
{
    // O_NOFOLLOW covers only the last component, which is enough here because `name` is a single
    // one below an open folder.
    const int fd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // ELOOP and ENOTDIR: a link or a file, not a Trash folder of ours.
        if (report && errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
            keepFirst(error, errno);
        return -1;
    }
    struct stat info {};
    // Ownership is read from the opened descriptor rather than the name, so the folder checked is
    // the very one that gets emptied.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Empties the subfolders but leaves them standing, along with the Trash folder itself. The caller
// keeps ownership of `trash`.
void emptyTrashFolder(int trash, int& error)
{
    for (const char* part : {"files", "info", "expunged"}) {
        const int folder = openOwnFolder(trash, part, error);
        if (folder < 0)
            continue;
        removeContents(folder, error);
        ::close(folder);
    }
    // The size cache describes items that are now gone. A missing one is fine, and a folder of
    // that name is left alone.
    if (::unlinkat(trash, "directorysizes", 0) != 0 && errno != ENOENT && errno != EISDIR)
        keepFirst(error, errno);
}

// The mount points of the table in /proc/<pid>/mountinfo's form, octal escapes undone; the kernel's
// own file systems have no Trash and are passed over.
std::vector<std::string> mountPoints(const QString& table)
{
    static const std::set<std::string> virtualSystems{"proc", "sysfs", "devpts", "devtmpfs", "cgroup", "cgroup2",
        "autofs", "debugfs", "tracefs", "securityfs", "pstore", "bpf", "mqueue", "hugetlbfs", "fusectl", "configfs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs"};
    std::vector<std::string> points;
    QFile file(table);
    // An unreadable table gives no volumes and no error, so empty() then covers the home Trash
    // alone.
    if (!file.open(QIODevice::ReadOnly))
        return points;
    const auto unescape = [](const QByteArray& field) {
        std::string out;
        for (qsizetype i = 0; i < field.size(); ++i) {
            // Three octal digits follow the backslash: "\040" gives 0, 4 and 0, so 4 << 3 = 32, a
            // space. The first digit stops at 3 because the value must fit in a byte.
            if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
                out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
                i += 3;
            } else {
                out += field[i];
            }
        }
        return out;
    };
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
        // The number of optional fields before the lone "-" varies, so the file system type is
        // found as the field after it, while the mount point stays at index 4.
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 0 || separator + 1 >= fields.size())
            continue;
        if (virtualSystems.count(fields[separator + 1].toStdString()))
            continue;
        points.push_back(unescape(fields[4]));
    }
    return points;
}

} // namespace

HomeTrash::HomeTrash()
    : m_folder(bundle::AppGroup::dataHome() + QStringLiteral("/Trash")),
      m_mountTable(QStringLiteral("/proc/self/mountinfo"))
{}

bool HomeTrash::isOurs() const
{
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(QFile::encodeName(m_folder).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

std::optional<QString> HomeTrash::prepare() const
{
    const QString parent = QFileInfo(m_folder).path();
    if (!QDir().mkpath(parent))
        return QStringLiteral("The folder ") + parent + QStringLiteral(" could not be made");
    // The order matters: the Trash folder is made and checked before the two folders inside it.
    for (const QString& path : {m_folder, m_folder + QStringLiteral("/files"), m_folder + QStringLiteral("/info")}) {
        const QByteArray native = QFile::encodeName(path);
        // EEXIST is accepted for whatever has the name; the lstat below then decides whether it
        // will do.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
        // A link or a stranger's folder in its place is left alone and reported.
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            return path + QStringLiteral(" is not a folder of yours");
    }
    return std::nullopt;
}

int HomeTrash::empty() const
{
    int error = 0;
    const QByteArray home = QFile::encodeName(m_folder);
    const int trash = ::open(home.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A Trash that is absent, a link or a plain file falls through without an error.
    if (trash >= 0) {
        emptyTrashFolder(trash, error);
        ::close(trash);
    } else if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) {
        keepFirst(error, errno);
    }

    const std::string uid = std::to_string(::getuid());
    // For user 1000 the two places on a volume are ".Trash/1000" and ".Trash-1000"; both are
    // tried, as either or both may exist.
    const std::string own = ".Trash-" + uid;
    for (const auto& point : mountPoints(m_mountTable)) {
        // O_PATH needs no read permission on the mount point, as it serves only as a base for
        // openat. A volume that cannot be opened is skipped silently.
        const int top = ::open(point.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (top < 0)
            continue;
        // The shared .Trash counts only when it is a real sticky folder; ours inside it must be ours.
        const int shared = ::openat(top, ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        if (shared >= 0 && ::fstat(shared, &info) == 0 && (info.st_mode & S_ISVTX)) {
            // Reporting is off for volumes: a Trash there that cannot be opened does not make the
            // whole call fail, though failures inside an opened one still count.
            const int mine = openOwnFolder(shared, uid.c_str(), error, false);
            if (mine >= 0) {
                emptyTrashFolder(mine, error);
                ::close(mine);
            }
        }
        if (shared >= 0)
            ::close(shared);
        const int mine = openOwnFolder(top, own.c_str(), error, false);
        if (mine >= 0) {
            emptyTrashFolder(mine, error);
            ::close(mine);
        }
        ::close(top);
    }
    return error;
}

} // namespace platform::files
