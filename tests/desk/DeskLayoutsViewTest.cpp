/*
 * Drives the layouts view through its own widgets, found by object name or by text, and then
 * checks what each click left in the panel's presets, the scene library's memory, the undo history
 * and the message line. A test stores presets first if it needs them, then installs the desk, then
 * makes the view. That order matters because installing replaces the model and panel, and the view
 * is built on references to both. Import and export call the view's path methods directly with
 * temporary files, so no file dialog takes part.
 */
#include "app/desk/DeskLayoutDocument.h"
#include "app/desk/DeskLayoutsView.h"
#include "app/mydesk/DeskEditHistory.h"
#include "shared/design/ControlButton.h"
#include "shared/design/ViewEnvironment.h"

#include "tests/desk/DeskFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace vesk::test {
namespace {

class LayoutsSheet : public DeskFixture {
protected:
    // The view goes first, since the base destructor resets the panel and the model it was built
    // on.
    ~LayoutsSheet() override { view.reset(); }

    DeskLayoutsView& makeView(bool embedded, DeskEditHistory* withHistory)
    {
        // The old view is gone before the new one is built, so a reference returned by an earlier
        // call is dangling from here on.
        view.reset();
        view = std::make_unique<DeskLayoutsView>(*model, *panel, embedded, withHistory);
        ViewEnvironment::install(*view);
        // The size hint is asked after the environment is installed, and the height comes from the
        // content. The 760 points for the embedded form are the test's own choice, while the sheet
        // has a width of its own.
        view->resize(embedded ? 760 : DeskLayoutsView::sheetWidth, view->sizeHint().height());
        view->show();
        settle();
        return *view;
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        // Null when no child has both this name and this type. The helpers below pass that null
        // on, so a test that expects a missing card compares with nullptr and the others must know
        // the widget is there.
        return view->findChild<T*>(name);
    }
    QAbstractButton* button(const QString& name) const { return find<QAbstractButton>(name); }
    // A button by its text, among the view's and the save form's.
    QAbstractButton* buttonText(const QString& text) const
    {
        // Visibility is asked against the button's own window, not the view. A button in a form
        // that is a separate window therefore counts even while that window is closed, as long as
        // nothing inside it hides the button.
        for (auto* b : view->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisibleTo(b->window()))
                return b;
        return nullptr;
    }
    bool shows(const QString& text) const
    {
        for (auto* l : view->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(view.get()))
                return true;
        return false;
    }
    // No message and an empty one look the same here. A test that needs to tell them apart reads
    // the view's optional itself, as the deletion test does.
    QString message() const { return view->message().value_or(QString()); }

    // Opens the save form and fills in the name but does not save, so a test can look at the
    // confirm button first. Calling it again with another name replaces the text.
    void typeName(const QString& name)
    {
        button(QStringLiteral("desk-save-layout"))->click();
        settle();
        auto* field = find<QLineEdit>(QStringLiteral("desk-layout-name"));
        // A failed assertion leaves this helper and not the calling test, which goes on with the
        // failure recorded.
        ASSERT_NE(field, nullptr);
        field->setText(name);
        settle();
    }
    QAbstractButton* confirm() const { return button(QStringLiteral("desk-layout-confirm")); }

    // Opens a saved card's Options menu and chooses an item.
    void choose(const QString& id, const QString& item)
    {
        // Every card names its options button alike, so the card is found through its use button,
        // whose name carries the layout's id, and the search stays within that button's parent.
        QWidget* use = button(QStringLiteral("desk-use-") + id);
        ASSERT_NE(use, nullptr);
        auto* options = use->parentWidget()->findChild<QToolButton*>(QStringLiteral("desk-layout-options"));
        ASSERT_NE(options, nullptr);
        // The action is triggered without opening the menu, which would wait for input. A text
        // that matches no item does nothing here, and the test's next check has to notice.
        for (QAction* action : options->menu()->actions())
            if (action->text() == item)
                action->trigger();
        settle();
    }

    QImage render(const QString& name)
    {
        settle();
        QImage image = view->grab().toImage();
        image.save(renderPath(name));
        return image;
    }

    // Empty until makeView is called, and the find helpers dereference it without asking.
    std::unique_ptr<DeskLayoutsView> view;
};

TEST_F(LayoutsSheet, ANameIsAcceptedOnlyWhenNoLayoutHasItWhateverItsCaseAndSpaces)
{
    // Stored before the desk is installed, so that the new model and panel start out with the
    // saved Deep Work layout.
    storePresets(withDeepWork());
    installDesk();
    makeView(false, nullptr);
    struct Case {
        const char* name;
        bool accepted;
    };
    // Work and Manual Layout are taken without being saved layouts, Deep Work is one that is. The
    // umlaut spelled in UTF-8 bytes is refused too, so accents are ignored like case. Three spaces
    // leave an empty name. The spaced Focus Room stands last because its text must still be in the
    // field when the form is confirmed.
    const Case cases[] = {
        {"Work", false},
        {"WORK", false},
        {"W\xc3\xb6rk", false},
        {"manual layout", false},
        {"MANUAL LAYOUT", false},
        {"deep work", false},
        {"   ", false},
        {"Evening", true},
        {"  Focus    Room  ", true},
    };
    for (const Case& c : cases) {
        // Nothing is confirmed inside the loop, so the accepted Evening is not saved and cannot
        // affect the case after it.
        typeName(QString::fromUtf8(c.name));
        EXPECT_EQ(confirm()->isEnabled(), c.accepted) << c.name;
    }
    // The last one saves, with single spaces and none at its ends.
    confirm()->click();
    settle();
    EXPECT_EQ(panel->layouts().presets().custom.back().name, QStringLiteral("Focus Room"));

    // Renaming: its own name is fine, another layout's is not.
    const QString id = panel->layouts().presets().custom.back().id;
    // The rename field is part of the view itself, and it opens with the stored name, spaces
    // already collapsed.
    choose(id, QStringLiteral("Rename…"));
    auto* field = find<QLineEdit>(QStringLiteral("desk-rename-field"));
    ASSERT_TRUE(field && field->isVisibleTo(view.get()));
    EXPECT_EQ(field->text(), QStringLiteral("Focus Room"));
    EXPECT_TRUE(button(QStringLiteral("desk-rename-confirm"))->isEnabled());
    // One taken name is a saved layout's and the next a built-in one's. Both must block renaming,
    // although the layout's own name did not.
    field->setText(QStringLiteral("Deep Work"));
    EXPECT_FALSE(button(QStringLiteral("desk-rename-confirm"))->isEnabled());
    field->setText(QStringLiteral("Laptop"));
    EXPECT_FALSE(button(QStringLiteral("desk-rename-confirm"))->isEnabled());
    field->setText(QStringLiteral("Quiet Room"));
    button(QStringLiteral("desk-rename-confirm"))->click();
    settle();
    // Still the last entry, so renaming changes the layout in place. The field is hidden and not
    // destroyed, which is why the pointer taken before the rename can be used again below.
    EXPECT_EQ(panel->layouts().presets().custom.back().name, QStringLiteral("Quiet Room"));
    EXPECT_FALSE(field->isVisibleTo(view.get()));
}

TEST_F(LayoutsSheet, SavingWithRememberingOffKeepsTheDeskTheUserMade)
{
    installDesk();
    panel->layouts().selectPreset(QStringLiteral("work")); // a work lead, remembering still off
    DeskArrangement made = distinctDesk();
    // The distinct desk has the player and the bubbles off, just as a work layout would start.
    // Turning both on makes it visible if saving put the work start on screen in place of the
    // user's desk.
    made.playerEnabled = true;
    made.speech = true;
    library().apply(made);
    settle();
    // Read back from the library after applying, so the later comparisons are with the desk as it
    // really stands and not with the one asked for.
    const DeskArrangement onScreen = live();
    makeView(true, nullptr);
    ASSERT_TRUE(shows(QStringLiteral("Make yourself at home, then save your first layout here.")));
    ASSERT_FALSE(shows(QStringLiteral("Your layouts")));

    typeName(QStringLiteral("Studio"));
    confirm()->click();
    settle();

    EXPECT_EQ(live(), onScreen) << "the desk on screen is the one saved";
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(panel->pet().bubblesEnabled());
    const auto& presets = panel->layouts().presets();
    ASSERT_EQ(presets.custom.size(), 1u);
    EXPECT_EQ(presets.selectedID, presets.custom.front().id);
    // The memory is keyed by layout id. A missing entry throws here, which also fails the test.
    EXPECT_EQ(library().memory().arrangements.at(presets.custom.front().id), onScreen);
    EXPECT_TRUE(library().remembersDesktop());
    EXPECT_EQ(message(), QStringLiteral("Layout saved. Find it here or in the tray menu."));
    EXPECT_TRUE(shows(QStringLiteral("Your layouts")));
    EXPECT_FALSE(shows(QStringLiteral("Make yourself at home, then save your first layout here.")));
    auto* use = button(QStringLiteral("desk-use-") + presets.custom.front().id);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->text(), QStringLiteral("Apply again"));
    EXPECT_FALSE(view->saveForm().isVisible());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("desk-message"))->isVisible());
}

TEST_F(LayoutsSheet, ApplyingALayoutIsOneUndoStepAndSaysSo)
{
    installDesk();
    DeskEditHistory history;
    makeView(true, &history);
    EXPECT_EQ(button(QStringLiteral("desk-use-laptop"))->text(), QStringLiteral("Use layout"));
    // Taken before the first click, because undoing both steps has to lead back to exactly this
    // desk.
    const DeskArrangement before = live();

    button(QStringLiteral("desk-use-laptop"))->click();
    settle();
    EXPECT_EQ(panel->layouts().presets().selectedID, QStringLiteral("laptop"));
    EXPECT_TRUE(library().remembersDesktop()) << "applying turns remembering on";
    EXPECT_EQ(message(), QStringLiteral("Laptop layout applied."));
    EXPECT_TRUE(history.canUndo());
    EXPECT_EQ(button(QStringLiteral("desk-use-laptop"))->text(), QStringLiteral("Apply again"));
    EXPECT_EQ(button(QStringLiteral("desk-use-work"))->text(), QStringLiteral("Use layout"));

    // Again: nothing changes on the desk, the step and the message still come.
    const auto presets = panel->layouts().presets();
    button(QStringLiteral("desk-use-laptop"))->click();
    settle();
    EXPECT_EQ(panel->layouts().presets(), presets);

    // Two restores for two clicks: the second click changed no preset but still recorded a step.
    // The true asks for the way back.
    history.restore(*panel, true);
    history.restore(*panel, true);
    settle();
    // A step holds more than the arrangement. The selection returns to none and remembering is off
    // again, as before the first click.
    EXPECT_EQ(panel->layouts().presets().selectedID, std::nullopt);
    EXPECT_FALSE(library().remembersDesktop());
    EXPECT_EQ(live(), before);
    EXPECT_FALSE(history.canUndo());
}

TEST_F(LayoutsSheet, DeletingAsksFirstAndCancelKeepsTheCard)
{
    storePresets(withDeepWork());
    installDesk();
    makeView(false, nullptr);
    // The confirmation is looked up as a child of the view right after the menu item is triggered.
    // That works because the box opens without blocking; a box running its own event loop would
    // keep choose from returning.
    const auto answer = [this](const QString& which) {
        choose(QStringLiteral("C1"), QStringLiteral("Delete…"));
        auto* box = view->findChild<QMessageBox*>(QStringLiteral("desk-delete-confirmation"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Delete layout?"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("This removes the saved layout from this computer."));
        for (QAbstractButton* b : box->buttons())
            if (b->text() == which) {
                // The role is checked as well as the text, so the button is marked as destructive
                // to the style and to the user.
                if (which == QLatin1String("Delete")) {
                    EXPECT_EQ(box->buttonRole(b), QMessageBox::DestructiveRole);
                }
                b->click();
            }
        settle();
    };
    answer(QStringLiteral("Cancel"));
    EXPECT_EQ(panel->layouts().presets().custom.size(), 1u);
    EXPECT_NE(button(QStringLiteral("desk-use-C1")), nullptr);
    answer(QStringLiteral("Delete"));
    settle();
    EXPECT_TRUE(panel->layouts().presets().custom.empty());
    // The lookup finds hidden children too, so null means the card was really removed and not
    // merely hidden.
    EXPECT_EQ(button(QStringLiteral("desk-use-C1")), nullptr);
    EXPECT_EQ(view->message(), std::nullopt);
    EXPECT_TRUE(shows(QStringLiteral("Make yourself at home, then save your first layout here.")));
}

TEST_F(LayoutsSheet, AnExportedDeskIsSortedAndComesBackWhole)
{
    storePresets(withDeepWork());
    installDesk();
    library().apply(distinctDesk());
    settle();
    makeView(false, nullptr);
    const QString path = TestEnvironment::current().makeFolder(QStringLiteral("layouts")) + QStringLiteral("/")
        + DeskLayoutsView::proposedFileName;
    const auto file = library().exported();
    ASSERT_TRUE(file);
    // The bytes are made from the library's export and handed over with the path, so this call
    // covers just the writing and its message.
    view->exportTo(path, encodePretty(*file));
    EXPECT_EQ(message(), QStringLiteral("Layout exported."));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Sorting puts arrangement first in the file and artwork first inside it. A plain encoding
    // starts a desk with playerEnabled, so this prefix tells the two forms apart.
    EXPECT_TRUE(bytes.startsWith("{\n  \"arrangement\": {\n    \"artwork\""))
        << "pretty, keys sorted at every level: " << bytes.left(60).toStdString();
    // The desk on screen was given the position {200, 100}, but an exported layout leaves it out.
    EXPECT_FALSE(bytes.contains("playerPosition"));

    view->importFrom(path);
    EXPECT_EQ(message(), QStringLiteral("Layout imported and applied."));
    const auto& presets = panel->layouts().presets();
    ASSERT_EQ(presets.custom.size(), 2u);
    EXPECT_EQ(presets.custom.back().name, QStringLiteral("My Desk"));
    // Compared with the exported arrangement and not with the distinct desk, which still has the
    // position that the export dropped.
    EXPECT_EQ(library().memory().arrangements.at(presets.custom.back().id), file->arrangement);
    EXPECT_NE(button(QStringLiteral("desk-use-") + presets.custom.back().id), nullptr);

    view->exportTo(QStringLiteral("/nonexistent-folder/x.json"), bytes);
    EXPECT_TRUE(message().startsWith(QStringLiteral("The layout couldn’t be saved"))) << message().toStdString();
}

TEST_F(LayoutsSheet, AFileThatIsNoRegularFileOrTooLargeIsRefusedAtOnce)
{
    installDesk();
    makeView(true, nullptr);
    const QString folder = TestEnvironment::current().makeFolder(QStringLiteral("odd"));
    const QString fifo = folder + QStringLiteral("/pipe.json");
    // Opening a pipe for reading normally blocks until a writer appears. There is none here, so an
    // import that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer waited;
    waited.start();
    view->importFrom(fifo);
    EXPECT_EQ(message(), DeskSceneLibrary::notALayout) << "a pipe without a writer reads as no data";
    view->importFrom(folder);
    EXPECT_EQ(message(), DeskSceneLibrary::notALayout);

    const QString large = folder + QStringLiteral("/large.json");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit: 131,073 spaces. The size is refused with its own message before the
    // content is judged.
    file.write(QByteArray(PersonalDeskFile::maximumBytes + 1, ' '));
    file.close();
    view->importFrom(large);
    EXPECT_EQ(message(), DeskLayoutDocument::tooLarge);
    // Cut to exactly 131,072 bytes the file passes the size check, and the other message shows
    // that it was then refused for its content, since spaces alone are not JSON.
    ASSERT_TRUE(file.resize(PersonalDeskFile::maximumBytes));
    view->importFrom(large);
    EXPECT_EQ(message(), DeskSceneLibrary::notALayout) << "131,072 bytes reach the library";
    view->importFrom(folder + QStringLiteral("/missing.json"));
    EXPECT_TRUE(message().startsWith(QStringLiteral("The layout couldn’t be read"))) << message().toStdString();
    // None of the refused files left a layout behind.
    EXPECT_TRUE(panel->layouts().presets().custom.empty());
}

TEST_F(LayoutsSheet, TheSheetIsSixHundredFortyWideAndBothFormsRenderInEveryLook)
{
    installDesk();
    auto& sheet = makeView(false, nullptr);
    EXPECT_EQ(sheet.width(), DeskLayoutsView::sheetWidth);
    EXPECT_TRUE(buttonText(QStringLiteral("Done")));
    EXPECT_TRUE(shows(QStringLiteral("Layouts")));
    QSignalSpy dismissed(&sheet, &DeskLayoutsView::dismiss);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    ASSERT_NE(find<QScrollArea>(QStringLiteral("desk-layouts-scroll")), nullptr);
    EXPECT_LE(find<QScrollArea>(QStringLiteral("desk-layouts-scroll"))->height(), DeskLayoutsView::cardsHeight);
    render(QStringLiteral("desk-layouts-sheet-none"));

    for (const char* name : {"Studio", "Evening Calm", "Deep Focus"}) {
        typeName(QString::fromLatin1(name));
        confirm()->click();
        settle();
    }
    // A fourth name is typed but not confirmed, so the form can be drawn filled in while the sheet
    // keeps three cards.
    typeName(QStringLiteral("Late"));
    QImage form = view->saveForm().grab().toImage();
    form.save(renderPath(QStringLiteral("desk-layouts-save-form")));
    EXPECT_EQ(form.width(), 320);
    view->saveForm().hide();

    for (const bool dark : {false, true}) {
        for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
            model->setFinish(finish);
            // The scheme is set on the environment that makeView installed on this view, so the
            // pictures do not depend on the desktop's own light or dark setting.
            ViewEnvironment::find(view.get())->setExplicitScheme(dark ? ColorScheme::dark : ColorScheme::light);
            const QImage image =
                render(QStringLiteral("desk-layouts-sheet-three-%1-%2").arg(rawText(finish), dark ? "dark" : "light"));
            // The page ground at a corner is the scheme's base.
            EXPECT_EQ(image.pixelColor(2, 2).rgb(), Finish::base(dark ? ColorScheme::dark : ColorScheme::light).rgb());
        }
    }
    // The last layout saved is still the selected one. Neither the unconfirmed name nor the
    // changes of look moved the selection.
    EXPECT_EQ(button(QStringLiteral("desk-use-") + panel->layouts().presets().custom.back().id)->text(),
        QStringLiteral("Apply again"));

    // This destroys the sheet, so the reference to it must not be used below. The embedded form
    // has no scroll area and no Done button of its own.
    auto& embedded = makeView(true, nullptr);
    EXPECT_EQ(find<QScrollArea>(QStringLiteral("desk-layouts-scroll")), nullptr);
    EXPECT_FALSE(buttonText(QStringLiteral("Done")));
    EXPECT_TRUE(shows(QStringLiteral("Save the desk you’ve made, or try a ready-made setup.")));
    embedded.resize(900, embedded.sizeHint().height());
    render(QStringLiteral("desk-layouts-embedded"));
}

} // namespace
} // namespace vesk::test
