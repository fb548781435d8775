/*
 * Runs AtomicFile on a real file system and makes its writes fail through a file size limit, a
 * full tmpfs, a read-only folder and a directory in the target's place. After such a failure the
 * old content must read back whole and no temporary file may be left. For reads, a missing file
 * gives no value while the other failures throw a FileError with a code. The last test ages files
 * by hand to show which leftovers a sweep removes.
 */
#include "shared/AtomicFile.h"
#include "shared/FileError.h"

#include "tests/support/FileModes.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;

namespace {

QString folder(const char* name)
{
    return test::TestEnvironment::current().makeFolder(QString::fromLatin1(name));
}

// Hidden and System make dot files and pipes count too, so a leftover can't escape by its name or
// kind. Folders are not listed.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Turns the expected exception into its code. A read that succeeds is reported as a failure here,
// and the value returned after that just satisfies the compiler.
FileError::Code readError(const QString& path, qint64 maxSize = AtomicFile::maxReadSize)
{
    try {
        AtomicFile::read(path, maxSize);
    } catch (const FileError& error) {
        return error.code();
    }
    ADD_FAILURE() << "reading " << path.toStdString() << " did not fail";
    return FileError::Code::noSuchFile;
}

// While alive, no file of this process may grow past `bytes`: writes beyond fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Growing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Lowers the soft limit and keeps the hard one, because an unprivileged process can't
        // raise a hard limit again and the destructor has to restore the old value.
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // The handler comes back after the limit, so the signal stays ignored for as long as the
        // low limit holds.
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

} // namespace

TEST(AtomicFile, WritesAndReadsBack)
{
    const QString path = folder("a") + QStringLiteral("/f.json");
    AtomicFile::write(path, "first");
    AtomicFile::write(path, "second, longer");
    EXPECT_EQ(AtomicFile::read(path), QByteArray("second, longer"));
    EXPECT_EQ(AtomicFile::read(path + QStringLiteral(".missing")), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file is the user's alone";
}

TEST(AtomicFile, MissingFolderIsFileNotFound)
{
    const QString path = test::TestEnvironment::current().home() + QStringLiteral("/no/such/folder/f.json");
    try {
        // Writing doesn't create missing folders.
        AtomicFile::write(path, "x");
        FAIL() << "write into a missing folder succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::Code::noSuchFile);
    }
}

TEST(AtomicFile, AFailedWriteThrowsAndLeavesTheOldFileWhole)
{
    // Under the limit of 16 bytes both sizes are too large. 100 bytes may fit in a buffer and fail
    // only when it is flushed, while 64 KiB is meant to fail during the writing. The 12 bytes of
    // "old contents" are written before the limit applies.
    const struct {
        const char* what;
        const char* old; // null: no file before
        qsizetype size;
    } cases[] = {
        {"small write over a file", "old contents", 100},
        {"write past any buffer over a file", "old contents", 64 * 1024},
        {"small write where no file was", nullptr, 100},
    };
    for (const auto& c : cases) {
        const QString dir = folder(c.what);
        const QString path = dir + QStringLiteral("/f.json");
        if (c.old)
            AtomicFile::write(path, c.old);
        {
            // The inner block ends the limit before the checks below read and report.
            const FileSizeLimit limit(16);
            EXPECT_THROW(AtomicFile::write(path, QByteArray(c.size, 'n')), FileError) << c.what;
        }
        EXPECT_EQ(AtomicFile::read(path), c.old ? std::optional<QByteArray>(c.old) : std::nullopt) << c.what;
        EXPECT_EQ(entries(dir).size(), c.old ? 1 : 0) << c.what << ": a temporary file was left behind";
    }
}

TEST(AtomicFile, AFullDiskThrowsAndLeavesTheOldFileWhole)
{
    const QString dir = folder("small");
    const QByteArray mountPoint = QFile::encodeName(dir);
    // A mount of our own, unseen outside this thread's namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs may be mounted here: " << std::strerror(errno);
    // Unmounts on every way out, a failed ASSERT included. MNT_DETACH works even if a file on the
    // mount is still open.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};

    const QString path = dir + QStringLiteral("/defaults.json");
    AtomicFile::write(path, "old contents");
    QFile filler(dir + QStringLiteral("/filler"));
    // Unbuffered, so a full disk shows in the result of write() itself and ends the loop below. At
    // most sixteen blocks of 4096 bytes fit into 64k.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'f')) > 0) {}
    filler.close();

    try {
        AtomicFile::write(path, "new contents, small enough for any buffer");
        FAIL() << "a write to a full disk succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::Code::writeFailed);
    }
    EXPECT_EQ(AtomicFile::read(path), QByteArray("old contents"));
    // The filler still takes up the space, so the old file outlived a disk that stayed full.
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("defaults.json"), QStringLiteral("filler")}));
}

TEST(AtomicFile, AFailedRenameLeavesTheOldFileWhole)
{
    // Root ignores mode bits, so this test means something only where they are enforced.
    const test::FileModesEnforced modes;
    const QString dir = folder("ro");
    const QString path = dir + QStringLiteral("/f.json");
    AtomicFile::write(path, "old contents");
    ::chmod(QFile::encodeName(dir).constData(), 0500);
    // Mode 0500 lets the folder be entered and listed, but no entry in it can be created or
    // replaced. The old file itself stays writable, so writing into it in place would wrongly
    // succeed.
    EXPECT_THROW(AtomicFile::write(path, "new"), FileError);
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    EXPECT_EQ(AtomicFile::read(path), QByteArray("old contents"));
    EXPECT_EQ(entries(dir).size(), 1) << "a temporary file was left behind";
}

TEST(AtomicFile, WriteOverADirectoryFailsAndKeepsIt)
{
    const QString dir = folder("b");
    const QString target = dir + QStringLiteral("/taken");
    // A folder with content can't be replaced by renaming a file over it.
    QDir().mkpath(target + QStringLiteral("/inner"));
    EXPECT_THROW(AtomicFile::write(target, "x"), FileError);
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inner")).isDir());
    EXPECT_EQ(entries(dir).size(), 0) << "a temporary file was left behind";
}

TEST(AtomicFile, OnlyAMissingFileReadsAsAbsent)
{
    const test::FileModesEnforced modes;
    const QString dir = folder("reads");
    const QString locked = dir + QStringLiteral("/locked");
    AtomicFile::write(locked, "secret");
    ::chmod(QFile::encodeName(locked).constData(), 0200);
    QDir().mkpath(dir + QStringLiteral("/folder"));
    const QString sparse = dir + QStringLiteral("/sparse");
    AtomicFile::write(sparse, "");
    // Extends the file without writing data, so one byte over the limit takes hardly any disk
    // space.
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), AtomicFile::maxReadSize + 1), 0);
    AtomicFile::write(dir + QStringLiteral("/sixteen"), QByteArray(16, 's'));
    AtomicFile::write(dir + QStringLiteral("/seventeen"), QByteArray(17, 's'));
    // Nobody writes into it: a read that waited for a writer would never end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe")).constData(), 0600), 0);

    EXPECT_EQ(AtomicFile::read(dir + QStringLiteral("/missing")), std::nullopt);
    // The limit is inclusive: 16 bytes pass with a maximum of 16, and 17 bytes are too large.
    EXPECT_EQ(AtomicFile::read(dir + QStringLiteral("/sixteen"), 16), QByteArray(16, 's'));
    // "sixteen/below" treats a regular file as a folder. Nothing exists at that path, yet it must
    // count as a failed read and not as a missing file.
    const struct {
        const char* name;
        qint64 maxSize;
        FileError::Code code;
    } failures[] = {
        {"locked", AtomicFile::maxReadSize, FileError::Code::noPermission},
        {"folder", AtomicFile::maxReadSize, FileError::Code::readFailed},
        {"pipe", AtomicFile::maxReadSize, FileError::Code::readFailed},
        {"sixteen/below", AtomicFile::maxReadSize, FileError::Code::readFailed},
        {"sparse", AtomicFile::maxReadSize, FileError::Code::tooLarge},
        {"seventeen", 16, FileError::Code::tooLarge},
    };
    for (const auto& f : failures)
        EXPECT_EQ(readError(dir + u'/' + QString::fromLatin1(f.name), f.maxSize), f.code) << f.name;
}

TEST(AtomicFile, SweepingRemovesOnlyTheFilesOwnTemporariesLeftByAKilledWrite)
{
    const QString dir = folder("sweep");
    const QString path = dir + QStringLiteral("/defaults.json");
    // Another process's write in progress: its temporary is fresh, and its rename needs it.
    const QStringList kept = {QStringLiteral("defaults.json"),
        QStringLiteral("defaults.json.corrupt-20261226-140000-000"), QStringLiteral("defaults.json.abcdefg"),
        QStringLiteral("defaults.json.ab-def"), QStringLiteral("other.json.Ab3dE9"),
        QStringLiteral("defaults.json.Wr1t3s")};
    // A temporary is the file's name, a dot and six letters or digits. Among the kept names
    // "abcdefg" has seven, "ab-def" has a dash and "other.json" is another file; "Wr1t3s" fits the
    // pattern and is spared by its age alone.
    const QStringList abandoned = {QStringLiteral("defaults.json.Ab3dE9"), QStringLiteral("defaults.json.000000")};
    for (const QString& name : kept + abandoned)
        AtomicFile::write(dir + u'/' + name, "x");
    // Killed writes: untouched for an hour, as everything but the fresh temporary.
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The other kept files are aged as well, so it must be their names that save them and not a
    // recent change.
    for (const QString& name : kept + abandoned) {
        if (name == QStringLiteral("defaults.json.Wr1t3s"))
            continue;
        QFile file(dir + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    AtomicFile::sweepTemporaries(path);
    QStringList expected = kept;
    // Both lists are sorted, so the comparison doesn't depend on the order of the folder listing.
    expected.sort();
    QStringList left = entries(dir);
    left.sort();
    EXPECT_EQ(left, expected);
}
