#include "app/storage/FolderScanner.h"

#include "shared/CancellationError.h"
#include "shared/VeskError.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace vesk::FolderScanner {

namespace {

struct Row {
    const char* title;
    std::array<std::string_view, 11> extensions;
};

// In the order the rows are tested; the first match wins.
constexpr std::array rows = {
    Row{"Images & design", {"jpg", "jpeg", "png", "gif", "webp", "heic", "tiff", "svg", "dng", "psd", "ai"}},
    Row{"Video", {"mov", "mp4", "m4v", "mkv", "webm", "avi"}},
    Row{"Audio", {"mp3", "m4a", "wav", "aiff", "flac", "aac"}},
    Row{"Documents", {"pdf", "doc", "docx", "txt", "pages", "md", "xlsx", "numbers", "pptx", "key"}},
    Row{"Archives & installers", {"zip", "rar", "gz", "tar", "7z", "dmg", "pkg"}},
};

const QString& titleOf(std::size_t row)
{
    static const std::array<QString, rows.size() + 1> titles = [] {
        std::array<QString, rows.size() + 1> result;
        for (std::size_t i = 0; i < rows.size(); ++i)
            result[i] = QString::fromUtf8(rows[i].title);
        result[rows.size()] = QStringLiteral("Other");
        return result;
    }();
    return titles[row];
}

// The row of a file name: the text after the last dot, lower-cased, looked up in the table.
std::size_t rowOfName(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return rows.size();
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty() || extension.size() > 8)
        return rows.size();
    char lower[8];
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = extension[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower, extension.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (const std::string_view candidate : rows[row].extensions)
            if (!candidate.empty() && candidate == key)
                return row;
    return rows.size();
}

// Closes every folder still open, however the walk ends; each folder keeps its file system's device.
struct OpenFolders {
    std::vector<DIR*> stack;
    std::vector<dev_t> devices;
    void push(DIR* dir, dev_t device)
    {
        stack.push_back(dir);
        devices.push_back(device);
    }
    void pop()
    {
        ::closedir(stack.back());
        stack.pop_back();
        devices.pop_back();
    }
    ~OpenFolders()
    {
        for (DIR* dir : stack)
            ::closedir(dir);
    }
};

// Kernel file systems whose entries are not stored data (/proc/kcore alone claims 128 TiB); a walk
// that reaches one mounted inside the folder does not enter it.
bool holdsNoStoredData(int folder)
{
    struct statfs system;
    if (::fstatfs(folder, &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case BINFMTFS_MAGIC:
    case 0x65735543: // fusectl
    case 0x62656570: // configfs
        return true;
    default:
        return false;
    }
}

DIR* openChild(int parent, const char* name)
{
    // O_NOFOLLOW: a folder replaced by a link since it was examined is not entered.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return dir;
}

} // namespace

QString category(const QString& path)
{
    const QByteArray encoded = path.toUtf8();
    std::string_view name(encoded.constData(), std::size_t(encoded.size()));
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name = name.substr(slash + 1);
    return titleOf(rowOfName(name));
}

QString category(const QUrl& file)
{
    return category(file.isLocalFile() ? file.toLocalFile() : file.path());
}

FolderSummary scan(const QUrl& folder, std::stop_token stop, std::int64_t limit)
{
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    FolderSummary summary;
    {
        QString trimmed = path;
        while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
            trimmed.chop(1);
        const QString last = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
        summary.name = last.isEmpty() ? path : last;
    }

    OpenFolders open;
    const int rootFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* root = rootFd < 0 ? nullptr : ::fdopendir(rootFd);
    if (!root) {
        if (rootFd >= 0)
            ::close(rootFd);
        throw VeskError(QStringLiteral("The selected folder could not be opened."));
    }
    struct stat rootStatus;
    open.push(root, ::fstat(rootFd, &rootStatus) == 0 ? rootStatus.st_dev : dev_t(0));

    std::int64_t delivered = 0;
    std::int64_t skipped = 0;
    std::int64_t errors = 0;
    std::int64_t total = 0;
    std::array<std::int64_t, rows.size() + 1> bytes{};
    std::array<bool, rows.size() + 1> present{};

    while (!open.stack.empty()) {
        DIR* dir = open.stack.back();
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // A folder that vanished or failed while being listed; what it still held is skipped.
            if (errno != 0)
                ++errors;
            open.pop();
            continue;
        }
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue; // ".", ".." and hidden entries are never delivered
        if (stop.stop_requested())
            throw CancellationError();
        if (delivered >= limit) {
            summary.reachedLimit = true;
            break;
        }
        ++delivered;

        struct stat status;
        if (::fstatat(::dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            ++skipped;
            continue;
        }
        if (S_ISLNK(status.st_mode))
            continue;
        if (S_ISREG(status.st_mode)) {
            if (status.st_size < 0)
                continue;
            ++summary.files;
            const std::size_t row = rowOfName(name);
            const std::int64_t size = status.st_size;
            if (size > std::numeric_limits<std::int64_t>::max() - total) {
                ++skipped;
                continue;
            }
            total += size;
            bytes[row] += size;
            present[row] = true;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            DIR* child = openChild(::dirfd(dir), name);
            if (!child)
                ++errors;
            else if (status.st_dev != open.devices.back() && holdsNoStoredData(::dirfd(child)))
                ::closedir(child);
            else
                open.push(child, status.st_dev);
        }
    }

    for (std::size_t row = 0; row < bytes.size(); ++row)
        if (present[row])
            summary.counts[titleOf(row)] = bytes[row];
    summary.skipped = skipped + errors;
    return summary;
}

} // namespace vesk::FolderScanner
