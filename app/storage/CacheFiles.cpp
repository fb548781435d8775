/*
 * Decides whether a folder counts as one app's cache, lists its largest files and moves chosen
 * ones to the Trash. A scan first validates the folder and then works on the resolved path, which
 * becomes the start of each file's url; later checks and moves need that same root to find the
 * part below it. Scan and checks build their records through one function, so a file can be
 * compared with what the scan saw. Nothing is kept between calls.
 */
#include "app/storage/CacheFiles.h"

#include "platform/files/linux/BelowFolder.h"
#include "platform/files/linux/GioTrashMove.h"
#include "shared/CancellationError.h"
#include "shared/FileError.h"
#include "shared/VeskError.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

// "." and ".." and doubled separators taken out without looking at the file system; an empty
// result for a relative path.
QByteArray standardized(const QByteArray& path)
{
    if (!path.startsWith('/'))
        return {};
    // For "/var//tmp/../x/." the list grows to var, tmp, loses tmp again at "..", and ends as var,
    // x, giving "/var/x". A ".." at the root has nothing to remove and is dropped.
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return '/' + parts.join('/');
}

// With a null buffer realpath allocates the result, which must be released with free. On failure
// errno is left for the caller, and validate() reads it straight afterwards.
std::optional<QByteArray> resolved(const QByteArray& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return QByteArray(real.get());
}

// Takes the error number as an argument because errno may change before the throw. A path that
// runs through something other than a folder is reported like one that does not exist.
[[noreturn]] void throwFileError(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        throw FileError::noSuchFile();
    throw FileError(error == EACCES ? FileError::Code::noPermission : FileError::Code::readFailed,
        QString::fromLocal8Bit(std::strerror(error)));
}

// The part of `path` below `base`, or absent when it does not lie below it.
std::optional<QByteArray> below(const QByteArray& path, const QByteArray& base)
{
    // The closing separator keeps "/a/bc" from counting as below "/a/b". The base itself does not
    // lie below itself and gives nothing.
    const QByteArray prefix = base.endsWith('/') ? base : base + '/';
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return std::nullopt;
    return path.mid(prefix.size());
}

// Where a folder lies below a top folder (the cache folder or the home) that it reaches without a
// link below that top; the top itself may lie behind links (/home → /var/home).
struct Reached {
    QByteArray root;     // the top, resolved
    QByteArray relative; // the folder below it
};

std::optional<Reached> reachedBelow(const QByteArray& candidate, const QByteArray& real, const QByteArray& top)
{
    const QByteArray topLexical = standardized(top);
    if (topLexical.isEmpty())
        return std::nullopt;
    // A top folder that cannot be resolved is compared as written, so its absence is no error
    // here.
    const QByteArray topReal = resolved(topLexical).value_or(topLexical);
    const auto relative = below(real, topReal);
    if (!relative)
        return std::nullopt;
    // The candidate as named must reach the same place: the part after the first of its prefixes
    // that resolves to the top is what resolving found.
    const QList<QByteArray> parts = candidate.mid(1).split('/');
    // Say /home links to /var/home and the candidate is "/home/u/.cache/app". The prefix
    // "/home/u/.cache" is the first to resolve to the top, and the rest, "app", equals what
    // resolving found. Were app a link to "other" in the same cache, the rest would differ from
    // "other" and the folder would be turned down.
    for (qsizetype k = 1; k <= parts.size(); ++k) {
        if (resolved('/' + parts.mid(0, k).join('/')) == topReal) {
            if (parts.mid(k).join('/') != *relative)
                return std::nullopt;
            return Reached{topReal, *relative};
        }
    }
    return std::nullopt;
}

// A double holds present-day Unix times only to a fraction of a microsecond. Scan and later checks
// both round here, so an unchanged file gives the same date each time.
Date dateOf(const platform::files::EntryStamp& stamp)
{
    return Date::fromUnix(double(stamp.modifiedSeconds) + double(stamp.modifiedNanoseconds) / 1e9);
}

// Empty files and anything but regular files give no record, and so are neither offered nor
// matched later.
std::optional<CacheFile> record(
    const QByteArray& root, const QByteArray& relative, const platform::files::EntryStamp& stamp)
{
    if (!stamp.regular || stamp.size < 1)
        return std::nullopt;
    // The url keeps the raw bytes of the name; only the text for display is decoded as UTF-8, so a
    // name in another encoding can still be found.
    return CacheFile{
        root + '/' + relative, QString::fromUtf8(relative), stamp.size, stamp.inode, dateOf(stamp), stamp.device};
}

// Holds references, so the root and the stop token must outlive the walk. The count runs through
// all levels, which makes the limit one for the whole tree.
struct Walk {
    const QByteArray& root;
    const std::stop_token& stop;
    int count = 0;
    std::vector<std::pair<QByteArray, CacheFile>> found; // relative bytes and record

    bool full() const { return count >= CacheFiles::entryLimit; }

    // Depth first, each folder in name order, so which entries fall under the limit is the same on
    // every file system.
    void folder(int fd, const QByteArray& prefix)
    {
        // On success the stream owns the descriptor and closedir closes it; on failure it is still
        // ours to close. A folder that cannot be read is passed over without an error.
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            // Leaves out hidden entries and with them "." and "..", which would send the walk
            // round in circles.
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        }
        std::sort(names.begin(), names.end());
        const int base = ::dirfd(dir);
        for (const auto& name : names) {
            if (stop.stop_requested()) {
                ::closedir(dir);
                throw CancellationError();
            }
            if (full())
                break;
            // Counted before the entry is examined, so links, folders and unreadable entries use
            // up the limit as well as files.
            ++count;
            struct stat info {};
            if (::fstatat(base, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            const QByteArray relative = prefix + QByteArray::fromStdString(name);
            if (S_ISREG(info.st_mode)) {
                const platform::files::EntryStamp stamp{static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
                    static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                    true};
                if (auto file = record(root, relative, stamp))
                    found.emplace_back(relative, std::move(*file));
            } else if (S_ISDIR(info.st_mode)) {
                // The entry may have become a link since it was examined; the open then fails and
                // the folder is skipped.
                const int inner = ::openat(base, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner >= 0) {
                    try {
                        // The inner call takes over the descriptor. This folder stays open
                        // meanwhile, so the walk holds one descriptor for each level of depth.
                        folder(inner, relative + '/');
                    } catch (...) {
                        ::closedir(dir);
                        throw;
                    }
                }
            }
            // Links are neither listed nor followed; devices, sockets and pipes are passed over.
        }
        ::closedir(dir);
    }
};

// Closes its descriptor at the end of the scope, also when an exception leaves it. Copying is
// barred because two owners would close the same number twice; a failed open is held as a negative
// number and not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// Gives the resolved path of an acceptable folder. A folder in the wrong place throws the refusal,
// one that cannot be reached a file error.
QByteArray CacheFiles::validate(const QByteArray& folder, const CacheHome& caches)
{
    const QByteArray candidate = standardized(folder);
    if (candidate.isEmpty())
        throw VeskError(refusal);
    const auto real = resolved(candidate);
    if (!real)
        throwFileError(errno);
    // An app's folder in the cache folder, or in a Flatpak app's cache under the home.
    std::optional<Reached> reached = reachedBelow(candidate, *real, caches.cache);
    if (!reached) {
        reached = reachedBelow(candidate, *real, caches.home);
        const QList<QByteArray> parts = reached ? reached->relative.split('/') : QList<QByteArray>();
        // ".var/app/x/cache/y" has the five parts needed, with any name as the third;
        // ".var/app/x/cache" has four and is refused. The size is tested first, so the indexes are
        // valid.
        if (parts.size() < 5 || parts[0] != ".var" || parts[1] != "app" || parts[3] != "cache")
            throw VeskError(refusal);
    }

    const Descriptor base(::open(reached->root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (base.get() < 0)
        throwFileError(errno);
    // Opened only to see that it can be reached from the top; the descriptor is closed again and
    // the path returned.
    const int fd = platform::files::openBelow(base.get(), reached->relative.constData(), O_PATH | O_DIRECTORY);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR || error == EXDEV)
            throw VeskError(refusal);
        throwFileError(error);
    }
    ::close(fd);
    return *real;
}

std::vector<CacheFile> CacheFiles::scan(const QByteArray& folder, const CacheHome& caches, std::stop_token stop)
{
    const QByteArray root = validate(folder, caches);
    // The root was resolved just now, so a link in its last place means it has changed since, and
    // the open fails.
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw VeskError(unreadable);
    Walk walk{root, stop, 0, {}};
    walk.folder(fd, {});
    // Files of equal size are ordered by the bytes of their relative path, so the same files come
    // out in the same order.
    std::stable_sort(walk.found.begin(), walk.found.end(), [](const auto& a, const auto& b) {
        if (a.second.bytes != b.second.bytes)
            return a.second.bytes > b.second.bytes;
        return a.first < b.first;
    });
    std::vector<CacheFile> files;
    // Cut only after sorting, so the files dropped are the smallest of those found.
    const std::size_t count = std::min<std::size_t>(walk.found.size(), kept);
    files.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        files.push_back(std::move(walk.found[i].second));
    return files;
}

// Absent when the url is not below the root, or the file has gone, is empty or is no longer a
// regular file.
std::optional<CacheFile> CacheFiles::metadata(const QByteArray& url, const QByteArray& root)
{
    const auto relative = below(url, root);
    if (!relative)
        return std::nullopt;
    const Descriptor base(::open(root.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (base.get() < 0)
        return std::nullopt;
    const auto stamp = platform::files::stampBelow(base.get(), *relative);
    if (!stamp)
        return std::nullopt;
    return record(root, *relative, *stamp);
}

bool CacheFiles::matches(const CacheFile& file, const QByteArray& root)
{
    const auto now = metadata(file.url, root);
    return now && *now == file;
}

CacheFiles::Moved CacheFiles::moveToTrash(const std::vector<CacheFile>& files, const QByteArray& root)
{
    Moved moved;
    const Descriptor base(::open(root.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A root that cannot be opened gives a count of 0 and no failure.
    if (base.get() < 0)
        return moved;
    for (const CacheFile& file : files) {
        const auto relative = below(file.url, root);
        if (!relative)
            continue;
        // The callback compares the file's current stamp with the scanned record; a stamp that
        // yields no record equals no file and so never matches.
        const auto outcome = platform::files::moveToTrash(root, base.get(), *relative,
            [&](const platform::files::EntryStamp& stamp) { return record(root, *relative, stamp) == file; });
        // One failure does not end the loop: if two of five files fail and three move, the count
        // is 3 and the error is that of the earlier failure.
        if (outcome.result == platform::files::TrashMove::Result::moved)
            ++moved.count;
        else if (outcome.result == platform::files::TrashMove::Result::failed && !moved.failure)
            moved.failure = outcome.error;
    }
    return moved;
}

} // namespace vesk
