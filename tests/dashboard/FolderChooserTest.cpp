// The storage section's folder chooser: one non-modal panel, raised on a second call, whose
// confirmed folder the model scans.
#include "tests/shell/model/ModelFixture.h"

#include "app/dashboard/FolderChooser.h"

#include <QDir>
#include <QFileDialog>

using namespace vesk;
using vesk::test::ModelFixture;

using FolderChooserTest = ModelFixture;

TEST_F(FolderChooserTest, TheChooserIsOneNonModalPanelAndDismissingItChangesNothing)
{
    VeskModel& model = make();
    FolderChooser chooser(model, *defaults);
    model.chooseFolder();
    QFileDialog* panel = chooser.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose a folder to analyze"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Analyze"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::NonModal);
    // Above the notch panel it may be opened from, in the home folder, not the working one.
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->directory().absolutePath(), QDir::homePath());
    model.chooseFolder();
    EXPECT_EQ(chooser.panel(), panel);

    panel->reject();
    EXPECT_EQ(chooser.panel(), nullptr);
    EXPECT_FALSE(model.scanning());
}

TEST_F(FolderChooserTest, ConfirmingTheChooserScansTheChosenFolder)
{
    VeskModel& model = make();
    FolderChooser chooser(model, *defaults);
    const QUrl folder = folderWith(QStringLiteral("picked"), 2);
    model.chooseFolder();
    QFileDialog* panel = chooser.panel();
    ASSERT_NE(panel, nullptr);
    panel->setDirectoryUrl(folder);
    static_cast<QDialog*>(panel)->accept(); // what the Analyze button does
    EXPECT_EQ(chooser.panel(), nullptr);
    EXPECT_TRUE(model.scanning());
    settle();
    ASSERT_TRUE(model.folder());
    EXPECT_EQ(model.folder()->name, QStringLiteral("picked"));
    EXPECT_EQ(model.folder()->files, 2);

    // The next one starts where this one was accepted.
    model.chooseFolder();
    ASSERT_NE(chooser.panel(), nullptr);
    EXPECT_EQ(chooser.panel()->directory().absolutePath(), QDir(folder.toLocalFile()).absolutePath());
    chooser.panel()->reject();
}
