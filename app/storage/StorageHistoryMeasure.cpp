/*
 * Decides whether two folders overlap and adds up the disk space a folder's regular files occupy.
 * The overlap test turns both paths into resolved component lists and checks whether the shorter
 * list begins the longer. The sum hands FolderWalker one Sum per worker and totals them after the
 * walk, giving a number only when each part is complete, so a partial size is never returned as a
 * real one.
 */
#include "app/storage/StorageHistoryMeasure.h"

#include "app/storage/FolderWalker.h"
#include "shared/CancellationError.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace vesk::WatchedFolderMeasure {

namespace {

// When realpath fails, as for a path that no longer exists, the given path is cleaned and used
// with its links unresolved. The leading "/" entry makes the root folder overlap every other path.
QStringList components(const QString& path)
{
    QString resolved = path;
    const QByteArray encoded = QFile::encodeName(path);
    if (!encoded.contains('\0')) {
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(encoded.constData(), nullptr), &std::free);
        if (real)
            resolved = QFile::decodeName(real.get());
    }
    resolved = QDir::cleanPath(QDir::isAbsolutePath(resolved) ? resolved : QDir::current().absoluteFilePath(resolved));
    QStringList parts{QStringLiteral("/")};
    for (const QString& part : resolved.split(u'/', Qt::SkipEmptyParts))
        parts.push_back(part);
    return parts;
}

class Sum final : public FolderWalker::Visitor {
public:
    void examine(const FolderWalker::Entry& entry) override
    {
        if (!entry.status) {
            complete = false;
            return;
        }
        const struct stat& status = *entry.status;
        if (!S_ISREG(status.st_mode))
            return; // links, folders, mounted file systems and the rest add nothing
        std::int64_t size = 0;
        // st_blocks counts 512-byte units, so 8 blocks add 4096 bytes. After an overflow bytes is
        // meaningless, and clearing complete makes allocatedBytes discard it.
        if (status.st_blocks < 0 || __builtin_mul_overflow(std::int64_t(status.st_blocks), std::int64_t(512), &size)
            || __builtin_add_overflow(bytes, size, &bytes))
            complete = false;
    }

    std::int64_t bytes = 0;
    bool complete = true;
};

} // namespace

bool overlaps(const QString& first, const QString& second)
{
    const QStringList a = components(first);
    const QStringList b = components(second);
    // Comparing whole components keeps /a/b apart from /a/bc, which a plain text prefix test would
    // match.
    const QStringList& shorter = a.size() <= b.size() ? a : b;
    const QStringList& longer = a.size() <= b.size() ? b : a;
    for (qsizetype i = 0; i < shorter.size(); ++i)
        if (shorter[i] != longer[i])
            return false;
    return true;
}

std::optional<std::int64_t> allocatedBytes(const QString& folder, std::stop_token stop, std::int64_t limit, int workers)
{
    try {
        const QByteArray path = QFile::encodeName(folder);
        if (path.isEmpty() || path.contains('\0'))
            return std::nullopt;
        const int root = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return std::nullopt;
        // The vector must keep its size from here on, because visitors holds pointers to its
        // elements.
        std::vector<Sum> sums(std::size_t(workers > 0 ? workers : FolderWalker::defaultWorkers()));
        std::vector<FolderWalker::Visitor*> visitors;
        for (Sum& sum : sums)
            visitors.push_back(&sum);
        const auto outcome = FolderWalker::walk(root, visitors, {limit, false, std::move(stop)});
        if (outcome.reachedLimit || outcome.unreadableFolders > 0)
            return std::nullopt;
        std::int64_t total = 0;
        for (const Sum& sum : sums)
            if (!sum.complete || __builtin_add_overflow(total, sum.bytes, &total))
                return std::nullopt;
        return total;
    } catch (const CancellationError&) {
        // Passed on so that a stopped walk is not mistaken for a folder that could not be
        // measured.
        throw;
    } catch (const std::exception&) {
        return std::nullopt; // no thread or memory to be had: no sum
    }
}

} // namespace vesk::WatchedFolderMeasure
