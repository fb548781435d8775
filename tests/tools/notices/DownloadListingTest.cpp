/*
 * Checks how a folder's contents become a map of names to sizes, and how the names of finished
 * downloads are picked from such a map. The picking runs on maps written by hand, while the
 * listing runs on a real folder with a file, a subfolder and links.
 */
#include "app/tools/notices/DownloadListing.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vesk;

TEST(DownloadListing, FinishedNamesLeaveOutPartialHiddenAndEmptyEntries)
{
    using Set = std::set<QString>;
    // A partial hides a finished name when its own name continues that one after a dot:
    // "report.zip.part" hides "report", but "report.zip2.part" does not hide "report.zip". Size 0
    // means not finished, which is why a folder is listed as 1.
    const struct {
        const char* name;
        DownloadListing::Listing listing;
        Set expected;
    } cases[] = {
        {"a finished file", {{"photo.jpg", 120}}, {"photo.jpg"}},
        {"still downloading", {{"photo.jpg.crdownload", 120}}, {}},
        {"an empty file beside its partial", {{"photo.jpg", 0}, {"photo.jpg.crdownload", 50}}, {}},
        {"a sized file beside its partial", {{"report.zip", 10}, {"report.zip.crdownload", 50}}, {}},
        {"a partial of a longer name", {{"report", 10}, {"report.zip.part", 50}}, {}},
        {"a sibling whose name only starts alike", {{"report.zip", 10}, {"report.zip2.part", 5}}, {"report.zip"}},
        {"every partial extension in any case",
            {{"a.download", 1}, {"b.CRDOWNLOAD", 1}, {"c.part", 1}, {"d.PART", 1}, {"e.Partial", 1},
                {"f.opdownload", 1}, {"g.aria2", 1}, {"h.tmp", 1}},
            {}},
        {"hidden", {{".photo.jpg", 100}, {".DS_Store", 10}}, {}},
        {"empty", {{"zero.bin", 0}}, {}},
        {"a folder", {{"Unpacked", 1}}, {"Unpacked"}},
        {"two", {{"a.pdf", 3}, {"b.pdf", 4}}, {"a.pdf", "b.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadListing::finished(c.listing), c.expected);
    }
}

TEST(DownloadListing, ListsSizesFoldersAndLinksWithoutFollowing)
{
    const QString folder = test::TestEnvironment::current().makeFolder(QStringLiteral("list"));
    QFile file(folder + QStringLiteral("/a.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    // Closing writes out the buffered bytes; before that the listing could see a size of 0.
    file.close();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent"), folder + QStringLiteral("/.dangling")));
    // The link's text is exactly "sub", so its own size is 3. Following it would give the folder's
    // 1 instead.
    ASSERT_EQ(::symlink("sub", (folder + QStringLiteral("/toSub")).toLocal8Bit().constData()), 0);

    const auto listing = DownloadListing::list(folder);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->at(QStringLiteral("a.bin")), 5);
    EXPECT_EQ(listing->at(QStringLiteral("sub")), 1);
    EXPECT_EQ(listing->at(QStringLiteral("toSub")), 3) << "a link counts by its own size";
    EXPECT_TRUE(listing->contains(QStringLiteral(".dangling")));
    EXPECT_EQ(listing->size(), 4u);

    EXPECT_FALSE(DownloadListing::list(folder + QStringLiteral("/a.bin"))) << "a file is no folder";
    EXPECT_FALSE(DownloadListing::list(folder + QStringLiteral("/gone")));
    // An empty folder gives an empty listing, not the missing value that stands for a failure.
    EXPECT_EQ(DownloadListing::list(folder + QStringLiteral("/sub")), DownloadListing::Listing{});
}
