#include "app/tools/notices/DownloadListing.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vesk::DownloadListing {

namespace {

// The part after the last dot, lower-cased; none for a name whose only dot leads it.
QString extension(const QString& name)
{
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

bool isPartial(const QString& name)
{
    return partial.contains(extension(name));
}

} // namespace

std::set<QString> finished(const Listing& listing)
{
    // Every name a partial file extends ("report.zip" of "report.zip.crdownload") waits for it.
    std::set<QString> waiting;
    for (const auto& [name, value] : listing) {
        if (!isPartial(name))
            continue;
        for (auto dot = name.indexOf(QLatin1Char('.'), 1); dot > 0; dot = name.indexOf(QLatin1Char('.'), dot + 1))
            waiting.insert(name.left(dot));
    }
    std::set<QString> out;
    for (const auto& [name, value] : listing) {
        if (value > 0 && !name.startsWith(QLatin1Char('.')) && !isPartial(name) && !waiting.contains(name))
            out.insert(name);
    }
    return out;
}

std::optional<Listing> list(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    Listing out;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        qint64 value = 0;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            value = S_ISDIR(st.st_mode) ? 1 : qint64(st.st_size);
        out.emplace(QFile::decodeName(name), value);
        errno = 0;
    }
    // A folder that failed part-way through (gone, or its device) was not read.
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return out;
}

} // namespace vesk::DownloadListing
