// The dashboard's folder scan: one scan at a time off the main thread, cancellable, applied only
// while it is still the current one.
#include "tests/shell/model/ModelFixture.h"

#include "shared/AtomicFile.h"

#include <QDir>
#include <QFileDialog>

using namespace vesk;
using vesk::test::ModelFixture;

namespace {

QUrl folderWith(const QString& name, int files)
{
    const QString folder = test::TestEnvironment::current().makeFolder(name);
    for (int i = 0; i < files; ++i)
        AtomicFile::write(folder + QStringLiteral("/f%1.txt").arg(i), "12345");
    return QUrl::fromLocalFile(folder);
}

} // namespace

using FolderScan = ModelFixture;

TEST_F(FolderScan, ANewScanReplacesTheRunningOneAndOnlyItsResultArrives)
{
    VeskModel& model = make();
    model.scan(folderWith(QStringLiteral("first"), 1));
    EXPECT_TRUE(model.scanning());
    model.scan(folderWith(QStringLiteral("second"), 3));
    EXPECT_EQ(executor.pending(), 2u) << "both walks are queued off the main thread";
    settle();
    EXPECT_FALSE(model.scanning());
    ASSERT_TRUE(model.folder());
    EXPECT_EQ(model.folder()->name, QStringLiteral("second"));
    EXPECT_EQ(model.folder()->files, 3);
}

TEST_F(FolderScan, ACancelledScanStopsAtOnceAndShowsNothing)
{
    VeskModel& model = make();
    model.scan(folderWith(QStringLiteral("a"), 2));
    model.cancelScan();
    EXPECT_FALSE(model.scanning());
    settle();
    EXPECT_EQ(model.folder(), std::nullopt);
    EXPECT_EQ(model.storageNotice(), std::nullopt);
}

TEST_F(FolderScan, AFolderThatCannotBeOpenedGivesTheNotice)
{
    VeskModel& model = make();
    model.scan(QUrl::fromLocalFile(test::TestEnvironment::current().home() + QStringLiteral("/missing")));
    settle();
    EXPECT_FALSE(model.scanning());
    EXPECT_EQ(model.folder(), std::nullopt);
    EXPECT_EQ(model.storageNotice(), QStringLiteral("The selected folder could not be opened."));

    model.scan(folderWith(QStringLiteral("b"), 1));
    EXPECT_EQ(model.storageNotice(), std::nullopt) << "a new scan clears it";
}

TEST_F(FolderScan, TheChooserIsOneNonModalPanelAndDismissingItChangesNothing)
{
    VeskModel& model = make();
    model.chooseFolder();
    QFileDialog* panel = model.folderPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose a folder to analyze"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Analyze"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::NonModal);
    model.chooseFolder();
    EXPECT_EQ(model.folderPanel(), panel);

    panel->reject();
    EXPECT_EQ(model.folderPanel(), nullptr);
    EXPECT_FALSE(model.scanning());
}

TEST_F(FolderScan, ConfirmingTheChooserScansTheChosenFolder)
{
    VeskModel& model = make();
    const QUrl folder = folderWith(QStringLiteral("picked"), 2);
    model.chooseFolder();
    QFileDialog* panel = model.folderPanel();
    ASSERT_NE(panel, nullptr);
    panel->setDirectoryUrl(folder);
    static_cast<QDialog*>(panel)->accept(); // what the Analyze button does
    EXPECT_EQ(model.folderPanel(), nullptr);
    EXPECT_TRUE(model.scanning());
    settle();
    ASSERT_TRUE(model.folder());
    EXPECT_EQ(model.folder()->name, QStringLiteral("picked"));
    EXPECT_EQ(model.folder()->files, 2);
}
