// The dashboard's folder scan: one scan at a time off the main thread, cancellable, applied only
// while it is still the current one.
#include "tests/shell/model/ModelFixture.h"

#include <QDir>

using namespace vesk;
using vesk::test::ModelFixture;

using FolderScan = ModelFixture;

TEST_F(FolderScan, ANewScanReplacesTheRunningOneAndOnlyItsResultArrives)
{
    VeskModel& model = make();
    model.scan(folderWith(QStringLiteral("first"), 1));
    EXPECT_TRUE(model.scanning());
    model.scan(folderWith(QStringLiteral("second"), 3));
    // Starting the second scan does not take the first walk off the queue. Both run in settle, so
    // the first result has to be discarded when it arrives.
    EXPECT_EQ(executor.pending(), 2u) << "both walks are queued off the main thread";
    settle();
    EXPECT_FALSE(model.scanning());
    ASSERT_TRUE(model.folder());
    EXPECT_EQ(model.folder()->name, QStringLiteral("second"));
    // Three files, not one or four: the first folder's count neither wins nor adds up.
    EXPECT_EQ(model.folder()->files, 3);
}

TEST_F(FolderScan, ACancelledScanStopsAtOnceAndShowsNothing)
{
    VeskModel& model = make();
    model.scan(folderWith(QStringLiteral("a"), 2));
    model.cancelScan();
    EXPECT_FALSE(model.scanning());
    // Runs whatever the cancelled scan left queued; a late result must bring neither a folder nor
    // a notice.
    settle();
    EXPECT_EQ(model.folder(), std::nullopt);
    EXPECT_EQ(model.storageNotice(), std::nullopt);
}

TEST_F(FolderScan, AFolderThatCannotBeOpenedGivesTheNotice)
{
    VeskModel& model = make();
    // Nothing creates this path, so opening it fails.
    model.scan(QUrl::fromLocalFile(test::TestEnvironment::current().home() + QStringLiteral("/missing")));
    settle();
    EXPECT_FALSE(model.scanning());
    EXPECT_EQ(model.folder(), std::nullopt);
    EXPECT_EQ(model.storageNotice(), QStringLiteral("The selected folder could not be opened."));

    // Checked without settling: the notice goes when the scan starts, not when it ends.
    model.scan(folderWith(QStringLiteral("b"), 1));
    EXPECT_EQ(model.storageNotice(), std::nullopt) << "a new scan clears it";
}
