/*
 * Checks that a folder walk gives the same exact result with one worker or several, and what comes
 * out when folders change under it. Counting visitors drive the walk directly, while the folder
 * scan and the allocated-space sum cover it from above. Where the scan returns a summary with
 * skipped folders, the sum gives no value at all. Two tests install a hook that runs before a
 * folder is opened, and HookReset removes it when they end.
 */
#include "app/storage/FolderScanner.h"
#include "app/storage/FolderWalker.h"
#include "app/storage/StorageHistoryMeasure.h"
#include "shared/CancellationError.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

QString folder(const QString& name)
{
    return test::TestEnvironment::current().makeFolder(name);
}

void write(const QString& path, qint64 size, bool sparse = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The sum is about allocated space, so ordinary files get real bytes. Resizing alone makes a
    // hole that has a length but takes up no blocks.
    if (sparse) {
        ASSERT_TRUE(file.resize(size));
    } else if (size > 0) {
        ASSERT_EQ(file.write(QByteArray(int(size), 'x')), size);
    }
}

// The space st_blocks gives the files directly below `path`.
std::int64_t allocatedOf(const std::vector<QString>& files)
{
    // st_blocks counts units of 512 bytes whatever the block size of the file system. A file that
    // lstat cannot reach adds nothing.
    std::int64_t total = 0;
    for (const QString& f : files) {
        struct stat status;
        if (::lstat(QFile::encodeName(f).constData(), &status) == 0)
            total += std::int64_t(status.st_blocks) * 512;
    }
    return total;
}

// A tree of nested folders with files of a few kinds, the same every time.
QString mixedTree(const QString& name)
{
    // Makes 6 × 5 × 7 = 210 visible files in 36 folders. Kind and size follow from the indexes
    // alone: a = 1, b = 2, c = 3 gives d1/e2/f3.zip with 131 + 34 + 9 = 174 bytes, and all zeros
    // give an empty f0.jpg.
    const QString root = folder(name);
    const char* kinds[] = {"jpg", "mp4", "flac", "md", "zip", "bin"};
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 5; ++b)
            for (int c = 0; c < 7; ++c)
                write(QStringLiteral("%1/d%2/e%3/f%4.%5").arg(root).arg(a).arg(b).arg(c).arg(kinds[(a + c) % 6]),
                    (a * 131 + b * 17 + c * 3) % 900);
    write(root + "/.hidden/big.mov", 5000);
    return root;
}

// Copies refer to the same counter, so visitors used by several workers add to one total, which is
// atomic for that reason. The counter has to outlive them.
class Counting final : public FolderWalker::Visitor {
public:
    explicit Counting(std::atomic<int>& count) : m_count(count) {}
    void examine(const FolderWalker::Entry&) override { ++m_count; }

private:
    std::atomic<int>& m_count;
};

// Walks with `workers` counting visitors; gives the entries examined and the outcome.
std::pair<int, FolderWalker::Outcome> count(const QString& root, int workers, std::int64_t limit)
{
    std::atomic<int> examined{0};
    std::vector<Counting> visitors(std::size_t(workers), Counting{examined});
    // The addresses are taken once `visitors` has its final size, since growing the vector would
    // move its elements and leave the pointers dangling.
    std::vector<FolderWalker::Visitor*> pointers;
    for (auto& v : visitors)
        pointers.push_back(&v);
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto outcome = FolderWalker::walk(fd, pointers, {limit, true, {}});
    return {examined.load(), outcome};
}

// Clears the hook on leaving the scope, also when a failed ASSERT returns early. Otherwise a later
// walk would call a lambda whose captured locals are gone.
struct HookReset {
    ~HookReset() { FolderWalker::setBeforeOpening({}); }
};

} // namespace

TEST(FolderWalker, TheLimitIsExactForAnyNumberOfWorkers)
{
    const QString root = mixedTree(QStringLiteral("Limit"));
    // This is 6 + 30 + 210 = 246.
    const int entries = 6 + 6 * 5 + 6 * 5 * 7; // d*, e* and the files; the hidden folder is never met
    for (const int workers : {1, 2, 8}) {
        for (const std::int64_t limit :
            {std::int64_t(0), std::int64_t(1), std::int64_t(37), std::int64_t(entries - 1)}) {
            const auto [examined, outcome] = count(root, workers, limit);
            // Equality matters here: workers that checked the limit separately from counting could
            // together examine an entry too many.
            EXPECT_EQ(examined, limit) << workers << " workers, limit " << limit;
            EXPECT_TRUE(outcome.reachedLimit) << workers << " workers, limit " << limit;
        }
        // A limit equal to the number of entries lets the walk finish and is not reported as
        // reached.
        const auto [all, outcome] = count(root, workers, entries);
        EXPECT_EQ(all, entries) << workers;
        EXPECT_FALSE(outcome.reachedLimit) << workers;
        EXPECT_EQ(outcome.unreadableFolders, 0) << workers;
    }
}

TEST(FolderWalker, OneAndEightWorkersAgree)
{
    const QString root = mixedTree(QStringLiteral("Agree"));
    // The result of a single worker serves as the reference for the parallel runs.
    const FolderSummary one = FolderScanner::scan(QUrl::fromLocalFile(root), {}, FolderScanner::defaultLimit, 1);
    EXPECT_EQ(one.files, 210);
    // Threads interleave differently from run to run, so a race might show in only some of the
    // rounds.
    for (int round = 0; round < 5; ++round)
        EXPECT_EQ(FolderScanner::scan(QUrl::fromLocalFile(root), {}, FolderScanner::defaultLimit, 8), one);
    const auto bytes = WatchedFolderMeasure::allocatedBytes(root, {}, WatchedFolderMeasure::defaultLimit, 1);
    // Without this, two missing sums would compare as equal and the rounds below would pass.
    ASSERT_TRUE(bytes);
    for (int round = 0; round < 5; ++round)
        EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root, {}, WatchedFolderMeasure::defaultLimit, 8), bytes);
}

TEST(FolderWalker, AFolderSwappedForALinkIsNeverEntered)
{
    const QString outside = folder(QStringLiteral("Outside"));
    write(outside + "/secret.zip", 4096);
    const QString root = folder(QStringLiteral("Swapped"));
    write(root + "/kept.txt", 10);
    write(root + "/victim/inner.txt", 20);
    HookReset reset;
    // Atomic because the hook may run on any of the four workers.
    std::atomic<int> swaps{0};
    // After the walk examined "victim" as a folder, it becomes a link to the outside folder.
    FolderWalker::setBeforeOpening([&](int parent, const char* name) {
        if (std::strcmp(name, "victim") != 0)
            return;
        ::renameat(parent, "victim", parent, "moved");
        if (::symlinkat(QFile::encodeName(outside).constData(), parent, "victim") == 0)
            ++swaps;
    });
    const FolderSummary summary = FolderScanner::scan(QUrl::fromLocalFile(root), {}, FolderScanner::defaultLimit, 4);
    // Proves that the link really was in place, so the skipped folder below is due to the swap.
    ASSERT_EQ(swaps.load(), 1);
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(summary.total(), 10);
    EXPECT_EQ(summary.skipped, 1); // the folder that could not be opened as it was examined
    EXPECT_EQ(summary.counts.count(QStringLiteral("Archives & installers")), 0u);

    // The sum has a doubt, so there is none.
    ASSERT_TRUE(QFile::remove(root + "/victim"));
    ASSERT_TRUE(QFile::rename(root + "/moved", root + "/victim"));
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root), std::nullopt);
}

TEST(WatchedFolderMeasure, SumsAllocatedSpaceOfVisibleFiles)
{
    // A sum of 0 is a valid answer and differs from no sum.
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(folder(QStringLiteral("Empty"))), 0);
    const QString hidden = folder(QStringLiteral("Hidden"));
    write(hidden + "/.cache/a.bin", 8192);
    write(hidden + "/.b", 100);
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(hidden), 0);

    const QString root = folder(QStringLiteral("Sized"));
    write(root + "/a.bin", 10000);
    write(root + "/sub/b.bin", 3000);
    write(root + "/sparse.img", qint64(1) << 30, true); // a gigabyte long, nothing allocated
    // Counting the link as a file of its own, or following it, would spoil the expected sum.
    ASSERT_TRUE(QFile::link(root + "/a.bin", root + "/link.bin"));
    const std::int64_t expected = allocatedOf({root + "/a.bin", root + "/sub/b.bin", root + "/sparse.img"});
    // Checks the reference value itself: at least the 10000 + 3000 bytes written, yet far below
    // the gigabyte that the sparse file claims as its length.
    EXPECT_GE(expected, 13000);
    EXPECT_LT(expected, qint64(1) << 20);
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root), expected);

    // A missing folder and a plain file give no value, whereas a requested stop throws.
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root + "/missing"), std::nullopt);
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root + "/a.bin"), std::nullopt);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(WatchedFolderMeasure::allocatedBytes(root, stop.get_token()), CancellationError);
}

TEST(WatchedFolderMeasure, AFolderThatVanishesGivesNoSum)
{
    const QString root = folder(QStringLiteral("Vanishing"));
    write(root + "/a.bin", 100);
    write(root + "/gone/b.bin", 100);
    HookReset reset;
    FolderWalker::setBeforeOpening([&](int parent, const char* name) {
        // The folder is listed by the walk but gone when it is to be opened. b.bin goes first, as
        // AT_REMOVEDIR takes only an empty folder.
        if (std::strcmp(name, "gone") == 0) {
            ::unlinkat(::openat(parent, "gone", O_RDONLY | O_DIRECTORY), "b.bin", 0);
            ::unlinkat(parent, "gone", AT_REMOVEDIR);
        }
    });
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root), std::nullopt);
}

TEST(WatchedFolderMeasure, FiftyThousandEntriesAreSummedAndOneMoreIsNot)
{
    const QString root = folder(QStringLiteral("Many"));
    // 49,999 files and one folder: exactly the limit.
    QDir().mkpath(root + "/sub");
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 49999; ++i) {
        // Creating the files relative to the open folder saves resolving the full path 49,999
        // times.
        const int file = ::openat(fd, std::to_string(i).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    // The files are empty, so 0 means that every entry fitted and the sum was made.
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root), 0);
    // The extra file goes into sub, which shows that the limit spans the whole tree and not each
    // folder.
    const int extra = ::openat(fd, "sub/one-more", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(extra, 0);
    ::close(extra);
    ::close(fd);
    EXPECT_EQ(WatchedFolderMeasure::allocatedBytes(root), std::nullopt);
}
