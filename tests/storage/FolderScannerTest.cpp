/*
 * Runs the folder scan over small trees built below the test's home and compares the summary it
 * returns: category sums, file and skip counts, and whether the entry limit was hit. A folder that
 * cannot be opened at the top throws, while one met further down only adds to the skipped count.
 * The last two tests alter permissions, the descriptor limit and the mounts, so they put the state
 * back or work in a forked child.
 */
#include "app/storage/FolderScanner.h"
#include "shared/CancellationError.h"
#include "shared/VeskError.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

QString folder(const QString& name)
{
    return test::TestEnvironment::current().makeFolder(name);
}

void write(const QString& path, qint64 size)
{
    // Makes missing parent folders, so a test can name a deep file at once. A failed ASSERT
    // returns from this helper only: the test is marked as failed, but its body goes on.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (size > 0) {
        ASSERT_TRUE(file.resize(size));
    }
}

FolderSummary scan(const QString& path, std::int64_t limit = FolderScanner::defaultLimit)
{
    return FolderScanner::scan(QUrl::fromLocalFile(path), {}, limit);
}

// The descriptor limit that lets exactly `more` further descriptors be opened.
rlim_t limitAllowing(int more)
{
    // A new descriptor takes the lowest unused number, so the unused numbers are counted from 0
    // up. With 0 to 4 and 7 open, `more` = 3 meets the free numbers 5, 6 and 8 and gives 9, as the
    // limit is one above the highest number allowed. `more` must be at least 1.
    int fd = 0;
    for (int free = 0;; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && ++free == more)
            return rlim_t(fd + 1);
    }
}

} // namespace

TEST(FolderScanner, CategoriesByExtension)
{
    // The case of an extension does not matter. Names with no extension, with only a trailing dot
    // or with an unlisted one such as markdown fall to "Other".
    const std::pair<const char*, const char*> cases[] = {
        {"/a/photo.JPG", "Images & design"},
        {"/a/track.FLAC", "Audio"},
        {"/a/Makefile", "Other"},
        {"/a/backup.tar.gz", "Archives & installers"},
        {"/a/notes.markdown", "Other"},
        {"/a/clip.MOV", "Video"},
        {"/a/report.pdf", "Documents"},
        {"/a/design.ai", "Images & design"},
        {"/a/trailing.", "Other"},
        {"/a.d/noext", "Other"},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(FolderScanner::category(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
        // The overload that takes a URL has to agree with the one that takes a path.
        EXPECT_EQ(FolderScanner::category(QUrl::fromLocalFile(QString::fromUtf8(path))), QString::fromUtf8(title))
            << path;
    }
}

TEST(FolderScanner, SumsRegularFilesByCategory)
{
    const QString root = folder(QStringLiteral("Projects"));
    write(root + "/a.png", 1000);
    write(root + "/sub/b.PNG", 500);
    write(root + "/sub/deeper/song.mp3", 4000);
    // An empty file still counts as a file and gives its category an entry of 0.
    write(root + "/sub/empty.txt", 0);
    write(root + "/README", 7);
    write(root + "/.hidden/huge.mov", 100000); // hidden: neither counted nor toward the limit
    write(root + "/.DS_Store", 10);
    const FolderSummary summary = scan(root);
    EXPECT_EQ(summary.name, QStringLiteral("Projects"));
    // The two PNG files differ in case and folder but share one sum, 1000 + 500 = 1500. With 4000,
    // 0 and 7 that makes the total of 5507.
    EXPECT_EQ(summary.counts,
        (std::map<QString, std::int64_t>{{"Images & design", 1500}, {"Audio", 4000}, {"Documents", 0}, {"Other", 7}}));
    EXPECT_EQ(summary.files, 5);
    EXPECT_EQ(summary.skipped, 0);
    EXPECT_FALSE(summary.reachedLimit);
    EXPECT_EQ(summary.total(), 5507);
}

TEST(FolderScanner, EmptyFolder)
{
    // An empty folder is no error: the summary carries its name and no category entries.
    EXPECT_EQ(scan(folder(QStringLiteral("Empty"))), (FolderSummary{"Empty", {}, 0, 0, false}));
}

TEST(FolderScanner, SymbolicLinksAreNeitherFollowedNorCounted)
{
    const QString outside = folder(QStringLiteral("Outside"));
    write(outside + "/big.zip", 50000);
    const QString root = folder(QStringLiteral("Linked"));
    write(root + "/small.txt", 10);
    // One link leads to a file and one to a folder. Following either would add the 50000 bytes of
    // big.zip.
    ASSERT_TRUE(QFile::link(outside + "/big.zip", root + "/big-link.zip"));
    ASSERT_TRUE(QFile::link(outside, root + "/outside-link"));
    const FolderSummary summary = scan(root);
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(summary.total(), 10);
    // Links are entries, so they count toward the limit.
    EXPECT_TRUE(scan(root, 2).reachedLimit);
    // small.txt and the two links are three entries, so a limit of 3 is used up but not passed.
    EXPECT_FALSE(scan(root, 3).reachedLimit);
}

TEST(FolderScanner, TheLimitCountsEveryEntryDelivered)
{
    const QString root = folder(QStringLiteral("Limited"));
    write(root + "/sub/one.txt", 1); // entries: sub, one.txt, two.txt
    write(root + "/two.txt", 2);
    write(root + "/.skip", 3);
    // The limit counts as reached only when an entry beyond it turns up. The hidden .skip is not
    // such an entry, so three entries fit a limit of 3.
    const FolderSummary exact = scan(root, 3);
    EXPECT_FALSE(exact.reachedLimit);
    EXPECT_EQ(exact.files, 2);
    const FolderSummary over = scan(root, 2);
    EXPECT_TRUE(over.reachedLimit);
    // sub must be met before one.txt, so two examined entries hold at most one file in whatever
    // order the folder is read.
    EXPECT_LE(over.files, 1); // the third entry is not examined
    const FolderSummary none = scan(root, 0);
    EXPECT_TRUE(none.reachedLimit);
    EXPECT_EQ(none.files, 0);
    EXPECT_TRUE(none.counts.empty());
    // With nothing to deliver, even a limit of 0 is not passed.
    EXPECT_FALSE(scan(folder(QStringLiteral("Nothing")), 0).reachedLimit);
}

TEST(FolderScanner, FailuresHaveThePartsTexts)
{
    try {
        scan(test::TestEnvironment::current().home() + QStringLiteral("/missing"));
        FAIL() << "no error";
    } catch (const VeskError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("The selected folder could not be opened."));
    }
    const QString file = test::TestEnvironment::current().home() + QStringLiteral("/plain.txt");
    write(file, 3);
    EXPECT_THROW(scan(file), VeskError);

    const QString root = folder(QStringLiteral("Cancelled"));
    write(root + "/a.txt", 1);
    std::stop_source stop;
    // The stop is requested before the scan begins, so even a tree of one file has to notice it.
    stop.request_stop();
    EXPECT_THROW(FolderScanner::scan(QUrl::fromLocalFile(root), stop.get_token()), CancellationError);
}

TEST(FolderScanner, FoldersThatCannotBeOpenedAreSkipped)
{
    const QString root = folder(QStringLiteral("Deep"));
    write(root + "/a.txt", 1);
    write(root + "/l1/l2/l3/l4/l5/deep.txt", 5);
    // Root reads folders whatever their permission bits say, so this half would prove nothing
    // there.
    if (::geteuid() != 0) {
        // Without permission to read l3 its contents are skipped.
        ASSERT_TRUE(QFile::setPermissions(root + "/l1/l2/l3", QFileDevice::Permissions()));
        const FolderSummary summary = scan(root);
        // Restored before the checks, so that l3 is readable again below and only the lack of
        // descriptors can stop the scan.
        QFile::setPermissions(
            root + "/l1/l2/l3", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(summary.files, 1);
        // l3 counts once; the folders beneath it are never seen and add nothing.
        EXPECT_EQ(summary.skipped, 1);
    }
    // Running out of descriptors deep in the tree (permissions do not stop root) fails the same way.
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Only the soft limit is lowered, which lets an unprivileged process raise it again
    // afterwards.
    tight.rlim_cur = limitAllowing(3); // the folder, l1 and l2; l3 cannot be opened
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // No ASSERT may stand between lowering and restoring the limit, as its early return would
    // leave the whole process short of descriptors. An exception is therefore kept as text and
    // judged later.
    FolderSummary summary;
    std::string error;
    try {
        summary = FolderScanner::scan(QUrl::fromLocalFile(root));
    } catch (const std::exception& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_FALSE(summary.reachedLimit);
}

TEST(FolderScanner, KernelFileSystemsMountedInsideAreNotEntered)
{
    const QString root = folder(QStringLiteral("Mounts"));
    write(root + "/a.txt", 10);
    QDir().mkpath(root + "/sys");
    QDir().mkpath(root + "/disk");
    // The mounts live in a private mount namespace of a child, which reports the summary back.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const QByteArray rootPath = QFile::encodeName(root);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path, so it never runs the remaining tests or the
    // exit handlers copied from the parent.
    if (child == 0) {
        ::close(pipeFds[0]);
        // Marking the whole tree private keeps the two mounts from spreading to the parent's
        // namespace. A refusal at any of these steps ends with 77, which the parent turns into a
        // skip.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("sysfs", (rootPath + "/sys").constData(), "sysfs", MS_RDONLY, nullptr) != 0
            || ::mount("tmpfs", (rootPath + "/disk").constData(), "tmpfs", 0, nullptr) != 0)
            ::_exit(77);
        const QByteArray stored = rootPath + "/disk/b.md";
        const int file = ::open(stored.constData(), O_WRONLY | O_CREAT, 0600);
        if (file < 0 || ::ftruncate(file, 200) != 0)
            ::_exit(78);
        ::close(file);
        const FolderSummary summary = scan(root);
        char line[96];
        const int length = std::snprintf(line, sizeof line, "%lld %lld %lld", (long long)summary.files,
            (long long)summary.skipped, (long long)summary.total());
        // The line holds files, skipped and total. The 10 bytes of a.txt and the 200 of b.md give
        // "2 0 210".
        const bool sent = ::write(pipeFds[1], line, std::size_t(length)) == length;
        ::_exit(sent ? 0 : 79);
    }
    ::close(pipeFds[1]);
    // Zeroed and read one byte short of its size, so the text is always terminated.
    char buffer[96] = {};
    // The parent has closed its own writing end, so this returns 0 instead of blocking when the
    // child quits without a line.
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The exit code is judged before the text, because a child that gave up has sent nothing.
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_GT(got, 0);
    // a.txt and the file on the mounted disk; nothing from the kernel's attribute tree.
    EXPECT_STREQ(buffer, "2 0 210");
}
