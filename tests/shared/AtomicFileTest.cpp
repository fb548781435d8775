#include "shared/AtomicFile.h"
#include "shared/FileError.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;

TEST(AtomicFile, WritesAndReadsBack)
{
    const QString path = test::TestEnvironment::current().makeFolder(QStringLiteral("a")) + QStringLiteral("/f.json");
    AtomicFile::write(path, "first");
    AtomicFile::write(path, "second, longer");
    EXPECT_EQ(AtomicFile::read(path), QByteArray("second, longer"));
    EXPECT_EQ(AtomicFile::read(path + QStringLiteral(".missing")), std::nullopt);
}

TEST(AtomicFile, MissingFolderIsFileNotFound)
{
    const QString path = test::TestEnvironment::current().home() + QStringLiteral("/no/such/folder/f.json");
    try {
        AtomicFile::write(path, "x");
        FAIL() << "write into a missing folder succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::Code::noSuchFile);
    }
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = test::TestEnvironment::current().makeFolder(QStringLiteral("ro"));
    const QString path = folder + QStringLiteral("/f.json");
    AtomicFile::write(path, "old contents");
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    EXPECT_THROW(AtomicFile::write(path, "new"), FileError);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(AtomicFile::read(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left behind";
}

TEST(AtomicFile, WriteOverADirectoryFailsAndKeepsIt)
{
    // Works as root too: a folder cannot be replaced by a file.
    const QString folder = test::TestEnvironment::current().makeFolder(QStringLiteral("b"));
    const QString target = folder + QStringLiteral("/taken");
    QDir().mkpath(target + QStringLiteral("/inner"));
    EXPECT_THROW(AtomicFile::write(target, "x"), FileError);
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inner")).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0) << "a temporary file was left behind";
}
