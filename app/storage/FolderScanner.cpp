/*
 * Sums a folder's files into categories chosen by extension. `scan` opens the folder and hands the
 * walker one Tally per worker; each adds file sizes to its own rows, so the workers share only the
 * running total. The walk joins its workers before it returns, so the tallies are then merged into
 * one summary without locks. A cancelled walk throws out of `scan`, and no partial summary is
 * returned.
 */
#include "app/storage/FolderScanner.h"

#include "app/storage/FolderWalker.h"

#include "shared/VeskError.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <limits>
#include <string_view>
#include <vector>

namespace vesk::FolderScanner {

namespace {

struct Row {
    const char* title;
    // Rows with fewer than eleven extensions are padded with empty views, which the lookup skips.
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
    // Built once, on first use; the extra last slot, at index `rows.size()`, is the one
    // `rowOfName` gives when nothing matches.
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
    // Bounds the copy into `lower`; a longer extension could match nothing anyway, as the longest
    // in the table has seven letters.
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

// One worker's share of the sums; the total is shared, so no file takes it past the largest value.
class Tally final : public FolderWalker::Visitor {
public:
    explicit Tally(std::atomic<std::int64_t>& total) : m_total(total) {}

    void examine(const FolderWalker::Entry& entry) override
    {
        if (!entry.status) {
            ++skipped;
            return;
        }
        const struct stat& status = *entry.status;
        // Folders and links are passed over here without counting as skipped.
        if (!S_ISREG(status.st_mode) || status.st_size < 0)
            return;
        ++files;
        const std::int64_t size = status.st_size;
        std::int64_t total = m_total.load(std::memory_order_relaxed);
        do {
            // Subtracting keeps the test itself from overflowing. A failed exchange reloads
            // `total`, so the test is repeated against what other workers have added meanwhile.
            if (size > std::numeric_limits<std::int64_t>::max() - total) {
                ++skipped;
                return;
            }
        } while (!m_total.compare_exchange_weak(total, total + size, std::memory_order_relaxed));
        const std::size_t row = rowOfName(entry.name);
        bytes[row] += size;
        // Kept apart from the bytes, so a category holding only empty files still appears, with 0.
        present[row] = true;
    }

    std::array<std::int64_t, rows.size() + 1> bytes{};
    std::array<bool, rows.size() + 1> present{};
    std::int64_t files = 0;
    std::int64_t skipped = 0;

private:
    std::atomic<std::int64_t>& m_total;
};

} // namespace

QString category(const QString& path)
{
    const QByteArray encoded = path.toUtf8();
    std::string_view name(encoded.constData(), std::size_t(encoded.size()));
    // Cuts the folders off first, so `/a.zip/readme` is Other rather than an archive.
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name = name.substr(slash + 1);
    return titleOf(rowOfName(name));
}

QString category(const QUrl& file)
{
    return category(file.isLocalFile() ? file.toLocalFile() : file.path());
}

FolderSummary scan(const QUrl& folder, std::stop_token stop, std::int64_t limit, int workers)
{
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    FolderSummary summary;
    {
        QString trimmed = path;
        // `/data/music/` gives `music`; for `/` the last part is empty and the path itself becomes
        // the name.
        while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
            trimmed.chop(1);
        const QString last = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
        summary.name = last.isEmpty() ? path : last;
    }

    const int root = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        throw VeskError(QStringLiteral("The selected folder could not be opened."));

    std::atomic<std::int64_t> total{0};
    // Sized once, so the pointers taken below stay valid through the walk.
    std::vector<Tally> tallies(std::size_t(workers > 0 ? workers : FolderWalker::defaultWorkers()), Tally(total));
    std::vector<FolderWalker::Visitor*> visitors;
    for (Tally& tally : tallies)
        visitors.push_back(&tally);
    // The walk takes over `root` and closes it even when it cannot start, so it must not be closed
    // here.
    const FolderWalker::Outcome outcome = FolderWalker::walk(root, visitors, {limit, true, std::move(stop)});

    std::array<std::int64_t, rows.size() + 1> bytes{};
    std::array<bool, rows.size() + 1> present{};
    std::int64_t skipped = outcome.unreadableFolders;
    for (const Tally& tally : tallies) {
        for (std::size_t row = 0; row < bytes.size(); ++row) {
            // Cannot overflow: every size in these rows was first admitted to the shared total.
            bytes[row] += tally.bytes[row];
            present[row] = present[row] || tally.present[row];
        }
        summary.files += tally.files;
        skipped += tally.skipped;
    }
    for (std::size_t row = 0; row < bytes.size(); ++row)
        if (present[row])
            summary.counts[titleOf(row)] = bytes[row];
    summary.skipped = skipped;
    summary.reachedLimit = outcome.reachedLimit;
    return summary;
}

} // namespace vesk::FolderScanner
