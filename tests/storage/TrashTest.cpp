// Moving to and emptying the real Trash of a fresh home, beside trash-cli and gio.
#include "app/storage/CacheFiles.h"
#include "platform/files/HomeTrash.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

// Creates the missing parent folders first, then sets the file's length with resize. ASSERT macros
// need a function that returns void, and a failure here ends this helper only, not the test that
// called it.
void make(const QString& path, qint64 size = 10)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

QStringList entries(const QString& folder)
{
    // System also lists links whose target is gone, and Hidden lists dot files, so leftovers of
    // either kind show up. A folder that does not exist gives an empty list too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
}

QString run(const QString& program, const QStringList& arguments)
{
    // A missing program gives a marker text instead of output, so the tests look for their tool
    // first. Otherwise only standard output comes back, after a wait of at most 60 seconds; the
    // exit code is not passed on.
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return QStringLiteral("<no %1>").arg(program);
    QProcess process;
    process.start(found, arguments);
    process.waitForFinished(60'000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// GLib reads HOME and XDG_DATA_HOME once per process; each test runs in a process of its own.
class RealTrash : public ::testing::Test {
protected:
    RealTrash()
    {
        const auto& environment = test::TestEnvironment::current();
        home = environment.home();
        trash = environment.dataHome() + QStringLiteral("/Trash");
        // No test here creates this path; it is passed where another test passes a mount table.
        noMounts = home + QStringLiteral("/no-mounts");
    }

    QString home;
    QString trash;
    QString noMounts;
};

TEST_F(RealTrash, OurMovesAreListedByTrashCliWithTheirOriginalPaths)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
        GTEST_SKIP() << "trash-cli is not installed";
    const QString root = home + QStringLiteral("/.cache/app");
    make(root + QStringLiteral("/plain"), 30);
    // A trashinfo file stores the path percent-encoded, here as 100%25%20full, so the name comes
    // back intact only if it is encoded once and decoded once.
    make(root + QStringLiteral("/100% full"), 20);
    make(root + QStringLiteral("/deep/inner"), 10);
    const QByteArray real = CacheFiles::validate(QFile::encodeName(root), QFile::encodeName(home));
    const auto files = CacheFiles::scan(real, QFile::encodeName(home));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(CacheFiles::moveToTrash(files, real).count, 3);

    const QString listed = run(QStringLiteral("trash-list"), {});
    // Each expected path ends with a newline, so it must close its line in the listing: a longer
    // name that merely starts with "plain" would not match.
    for (const char* name : {"plain", "100% full", "deep/inner"})
        EXPECT_TRUE(listed.contains(QFile::decodeName(real) + u'/' + QLatin1String(name) + u'\n'))
            << name << "\n"
            << qPrintable(listed);
    EXPECT_EQ(entries(root), QStringList{QStringLiteral("deep")});
}

TEST_F(RealTrash, EmptyingRemovesWhatGioTrashedAndKeepsWhatLinksPointAt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    make(home + QStringLiteral("/doc.txt"));
    make(home + QStringLiteral("/folder/inner.txt"));
    run(QStringLiteral("gio"),
        {QStringLiteral("trash"), home + QStringLiteral("/doc.txt"), home + QStringLiteral("/folder")});
    // The output of gio is dropped above, so this count is what shows that both went in: doc.txt
    // is one entry, and folder with inner.txt inside it is the other.
    ASSERT_EQ(entries(trash + QStringLiteral("/files")).size(), 2);

    const QString outside = home + QStringLiteral("/kept");
    make(outside + QStringLiteral("/target.txt"));
    // Both links go straight into files with no record in info, so emptying has to clear entries
    // that lack one. It must remove the link itself: following to-folder would delete target.txt.
    ASSERT_TRUE(QFile::link(outside, trash + QStringLiteral("/files/to-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.txt"), trash + QStringLiteral("/files/to-file")));

    EXPECT_EQ(platform::files::HomeTrash(trash, noMounts).empty(), 0);
    EXPECT_TRUE(entries(trash + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(entries(trash + QStringLiteral("/info")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/target.txt")));
    // Without the tool, run would return its marker, which does not contain home, and the check
    // would pass with nothing tested.
    if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty()) {
        EXPECT_FALSE(run(QStringLiteral("trash-list"), {}).contains(home)) << "the machine's volumes may list others";
    }
}

TEST_F(RealTrash, EmptyingReachesTheVolumesOfTheMountTableOnlyWhereTheTrashIsOurs)
{
    const QString uid = QString::number(::getuid());
    const QString volume = home + QStringLiteral("/vol ume");
    const QString loose = home + QStringLiteral("/loose");
    // Ours at the top, ours inside a sticky shared .Trash; a shared .Trash that is not sticky is not
    // trusted, and a .Trash-$uid that is a link is not followed.
    make(volume + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/a"));
    make(volume + QStringLiteral("/.Trash-") + uid + QStringLiteral("/info/a.trashinfo"));
    make(volume + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/b"));
    ::chmod(QFile::encodeName(volume + QStringLiteral("/.Trash")).constData(), 01777);
    make(loose + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/c"));
    ::chmod(QFile::encodeName(loose + QStringLiteral("/.Trash")).constData(), 0777);
    const QString elsewhere = home + QStringLiteral("/elsewhere");
    make(elsewhere + QStringLiteral("/files/d"));
    const QString linked = home + QStringLiteral("/linked");
    QDir().mkpath(linked);
    ASSERT_TRUE(QFile::link(elsewhere, linked + QStringLiteral("/.Trash-") + uid));

    const QString table = home + QStringLiteral("/mountinfo");
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString escaped = volume;
    // Spaces part the fields of mountinfo, so one inside a path is written as \040: "vol ume"
    // becomes "vol\040ume", and it must be turned back to find the folder.
    escaped.replace(u' ', QStringLiteral("\\040"));
    // The optional field shared:1 stands on one disk line only, so the dash before the file system
    // type is the eighth field there and the seventh on the others.
    file.write(QStringLiteral("22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
                              "36 25 8:1 / %1 rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                              "37 25 8:2 / %2 rw - ext4 /dev/sda2 rw\n"
                              "38 25 8:3 / %3 rw - ext4 /dev/sda3 rw\n")
                   .arg(escaped, loose, linked)
                   .toUtf8());
    // Written text may still sit in QFile's buffer; closing puts it into the table before emptying
    // reads it.
    file.close();

    EXPECT_EQ(platform::files::HomeTrash(trash, table).empty(), 0);
    EXPECT_TRUE(entries(volume + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(entries(volume + QStringLiteral("/.Trash-") + uid + QStringLiteral("/info")).isEmpty());
    EXPECT_TRUE(entries(volume + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(loose + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/c")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/files/d")));
}

TEST_F(RealTrash, AParentAlreadySwappedForALinkMovesNothing)
{
    const QString root = home + QStringLiteral("/.cache/app");
    make(root + QStringLiteral("/sub/file"), 40);
    const QByteArray real = CacheFiles::validate(QFile::encodeName(root), QFile::encodeName(home));
    const auto files = CacheFiles::scan(real, QFile::encodeName(home));
    ASSERT_EQ(files.size(), 1u);

    // The same file, reached through a link where its folder was.
    QDir().mkpath(home + QStringLiteral("/moved"));
    // The scan has already recorded its paths. After the swap the recorded path still leads to the
    // very same file, so a look at the file alone shows no difference; only the link in its
    // parent's place does.
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/sub"), home + QStringLiteral("/moved/sub")));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/moved/sub"), root + QStringLiteral("/sub")));
    EXPECT_EQ(CacheFiles::moveToTrash(files, real).count, 0);
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/moved/sub/file")));
    EXPECT_TRUE(entries(trash + QStringLiteral("/files")).isEmpty());
}

} // namespace
} // namespace vesk
