/*
 * Gathers the names below a home folder into one flat list and finds entries by part of their
 * name. gather() reads the visit times, then walks the folders with a stack of open descriptors;
 * each entry stores its folder's index instead of a path. find() compares folded names, has path()
 * rebuild the path of each match and sorts by last use. Both the list and the visits are left
 * unchanged once gather() has returned.
 */
#include "platform/search/HomeNames.h"

#include "shared/Text.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::search {

namespace {

// Most names are ASCII, whose fold is its lower case; the rest take the full fold.
QString foldName(const QString& name)
{
    // find() folds its text with the full fold, so this shortcut holds only while both give the
    // same result for ASCII.
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return vesk::Text::fold(name);
    }
    return name.toLower();
}

std::vector<std::pair<QString, QDateTime>> readVisits(const QString& dataHome)
{
    std::vector<std::pair<QString, QDateTime>> visits;
    QFile file(dataHome + QStringLiteral("/recently-used.xbel"));
    if (!file.open(QIODevice::ReadOnly))
        return visits;
    QXmlStreamReader xml(&file);
    // Malformed XML ends the loop as the end of the file does, and the visits read so far are
    // kept.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("bookmark"))
            continue;
        const auto attributes = xml.attributes();
        const QUrl url(attributes.value(QLatin1String("href")).toString());
        if (!url.isLocalFile())
            continue;
        QDateTime last;
        // The newest of the three times counts; a missing or unreadable one is skipped. Added on
        // the 1st, visited on the 3rd and modified on the 5th gives the 5th.
        for (const char* key : {"visited", "modified", "added"}) {
            const QDateTime at =
                QDateTime::fromString(attributes.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
            if (at.isValid() && (!last.isValid() || at > last))
                last = at;
        }
        if (last.isValid())
            visits.emplace_back(url.toLocalFile(), last);
    }
    // find() looks paths up by binary search and depends on this order.
    std::sort(visits.begin(), visits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return visits;
}

} // namespace

std::shared_ptr<const HomeNames> HomeNames::gather(
    const QString& home, const QString& dataHome, Limits limits, std::stop_token stop)
{
    auto names = std::make_shared<HomeNames>();
    names->m_home = home;
    names->m_visits = readVisits(dataHome);
    // The clock starts after the visits are read, so only the walk uses up the limit.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(limits.seconds));

    // Folders still to list: descriptor-relative, so a folder swapped for a link is never entered.
    struct Pending {
        // Owned by this list until fdopendir() takes it over or it is closed, so each one pushed
        // must also be popped.
        int fd;
        std::int32_t index;
    };
    std::vector<Pending> pending;
    const int root = ::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return names;
    pending.push_back({root, -1});
    auto& entries = names->m_entries;
    bool full = false;
    while (!pending.empty()) {
        const Pending folder = pending.back();
        pending.pop_back();
        // Once a limit is hit the loop goes on only to close the descriptors still waiting. When
        // fdopendir() fails, the descriptor remains ours to close.
        DIR* dir = full ? nullptr : ::fdopendir(folder.fd);
        if (!dir) {
            ::close(folder.fd);
            continue;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            // The clock is read only when the count is a multiple of 1024, such as 0, 1024 or
            // 2048; the stop request is checked for each entry.
            if (entries.size() >= limits.entries || stop.stop_requested()
                || ((entries.size() & 1023) == 0 && std::chrono::steady_clock::now() > deadline)) {
                full = true;
                break;
            }
            const QString text = QFile::decodeName(name);
            // Added before the checks below, so a hidden folder or "node_modules" can itself be
            // found, though nothing inside it.
            entries.push_back({folder.index, text, foldName(text)});
            bool isFolder = entry->d_type == DT_DIR;
            // Some file systems do not report a type. The link itself is examined, so a link to a
            // folder does not count as one.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info {};
                isFolder = ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
            }
            if (!isFolder || name[0] == '.' || std::strcmp(name, "node_modules") == 0)
                continue;
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                pending.push_back({child, static_cast<std::int32_t>(entries.size() - 1)});
        }
        ::closedir(dir);
    }
    return names;
}

// Climbs from the entry to the home: "a.txt" with parent 0, where entry 0 is "Documents" with
// parent -1, becomes "Documents/a.txt" below the home.
QString HomeNames::path(std::size_t index) const
{
    QStringList parts;
    for (std::int32_t at = static_cast<std::int32_t>(index); at >= 0; at = m_entries[std::size_t(at)].parent)
        parts.prepend(m_entries[std::size_t(at)].name);
    return m_home + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

std::vector<QString> HomeNames::find(const QString& text, std::size_t limit, std::stop_token stop) const
{
    const QString needle = vesk::Text::fold(text);
    // Every name contains the empty string, so an empty needle would match the whole list.
    if (needle.isEmpty())
        return {};
    struct Match {
        QString path;
        qint64 lastUse;
    };
    std::vector<Match> matches;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].folded.contains(needle))
            continue;
        // A stopped search returns nothing rather than a partial list.
        if (stop.stop_requested())
            return {};
        Match match{path(i), 0};
        struct stat info {};
        // In milliseconds, to compare with the visits: 5 s and 250000000 ns make 5250. A file
        // deleted since the walk keeps 0 unless a visit is known.
        if (::lstat(QFile::encodeName(match.path).constData(), &info) == 0)
            match.lastUse = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        const auto visit = std::lower_bound(m_visits.begin(), m_visits.end(), match.path,
            [](const auto& entry, const QString& key) { return entry.first < key; });
        if (visit != m_visits.end() && visit->first == match.path)
            match.lastUse = std::max(match.lastUse, visit->second.toMSecsSinceEpoch());
        matches.push_back(std::move(match));
    }
    // Equal times keep the walk's order.
    std::stable_sort(
        matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.lastUse > b.lastUse; });
    std::vector<QString> out;
    for (std::size_t i = 0; i < matches.size() && i < limit; ++i)
        out.push_back(std::move(matches[i].path));
    return out;
}

} // namespace platform::search
