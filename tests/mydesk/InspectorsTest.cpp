/*
 * Drives the player, bar, notch and pet inspectors inside a whole dashboard and checks what
 * reaches the desk's owners, the store, the undo history and the preview. The tests share one
 * fixture that builds the dashboard on first use; they act through a widget or an owner, let the
 * desk settle, then read the owner back, so a widget that merely looks right does not pass.
 * Inspector references live inside the window, so a test that drops the window must fetch them
 * again. Two tests at the side check static functions and need no dashboard.
 */
#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarScaleControl.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/music/MusicAppearance.h"
#include "app/mydesk/BarInspector.h"
#include "app/mydesk/DeskInspectorFrame.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/DeskPreviewBlock.h"
#include "app/mydesk/MusicInspector.h"
#include "app/mydesk/NotchInspector.h"
#include "app/mydesk/PetInspector.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/DeskCompanion.h"
#include "app/settings/PetNameEditor.h"
#include "shared/design/ControlButton.h"
#include "shared/design/SegmentedControl.h"

#include "tests/mydesk/MyDeskFixture.h"
#include "tests/support/ExpectedWarnings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

namespace vesk::test {
namespace {

using Key = DesktopMusicStore::Key;

// The window starts out null, so the first inspect() of a test installs the desk. Later calls
// reuse that desk, its history and its settings, and just change the chosen surface.
class Inspectors : public MyDeskFixture {
protected:
    // The inspector of `surface`, editing, on a desk with the player, the bar and the pet on.
    template <typename T>
    T& inspect(DeskSurface surface)
    {
        // A missing window means a fresh desk. The three owners are switched on before open(), so
        // their inspectors appear in the switched-on state and the switching lies before anything
        // the tests do to the history.
        if (!window) {
            install();
            player->setEnabled(true);
            panel->desktopBar().setEnabled(true);
            panel->pet().setEnabled(true);
            open(true, surface);
        }
        // Needed even straight after open(), because on a reused desk another surface may be
        // chosen and its inspector would be the one showing.
        board->setSelectedSurface(surface);
        settle();
        // The cast checks that the surface really has an inspector of type T; rows that merely
        // want the surface open pass QWidget. EXPECT is used because ASSERT cannot return from a
        // function that yields a value.
        auto* view = qobject_cast<T*>(desk().inspector().inspector(surface));
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisibleTo(window.get()));
        return *view;
    }

    // Chooses an entry as a user would: QComboBox emits activated only for a user's choice, not
    // for setCurrentIndex(), so the signal is emitted by hand. An unknown text fails the test, but
    // ASSERT leaves just this helper and the caller runs on.
    static void pick(QComboBox& box, const QString& text)
    {
        const int index = box.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        emit box.activated(index);
    }
    // Finds the segment by its exact text and chooses it, so the tests don't depend on the order
    // of the segments. A text that no segment carries falls through to the failure below.
    static void segment(SegmentedControl& control, const QString& text)
    {
        for (int i = 0; i < control.count(); ++i)
            if (control.text(i) == text)
                return control.choose(i);
        ADD_FAILURE() << text.toStdString();
    }
    static QStringList items(const QComboBox& box)
    {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.itemText(i);
        return texts;
    }
    // Reads the position from the store rather than from the player, so a move that was shown but
    // never saved is caught. A missing entry fails the test, and an empty text is parsed in its
    // place.
    Point storedPosition() const
    {
        const auto text = store.read<QString>(Key::position);
        EXPECT_TRUE(text);
        return DesktopMusicController::parsePoint(text.value_or(QString()));
    }
    // Player and notch keep separate looks in the same service, told apart by the surface passed
    // in. Checking the wrong one would miss an edit.
    MusicAppearance desktopLook() const { return model->services().musicAppearance(MusicSurface::desktop); }
    MusicAppearance notchLook() const { return model->services().musicAppearance(MusicSurface::notch); }
};

// Every edit of every inspector is one step of the whole desk, and undoing it restores what was.
TEST_F(Inspectors, EachEditIsOneStepThatUndoes)
{
    // The value is read as text so that enums, numbers, switches and lists all go through the same
    // comparison. Both functions look up their owner or inspector when called, because each row
    // runs on a newly installed desk.
    struct Row {
        const char* name;
        DeskSurface surface;
        std::function<QString()> read;
        std::function<void()> edit;
    };
    // Joins the modules in bar order, so a row that merely moves one changes the text just as
    // adding or removing does.
    const auto barModules = [this] {
        QStringList raw;
        for (const auto m : panel->desktopBar().modules())
            raw << rawText(m);
        return raw.join(',');
    };
    // The layout is held in a local first, so the modules walked in the loop belong to an object
    // that outlives it.
    const auto notchModules = [this] {
        QStringList raw;
        const PanelLayout layout = panel->layouts().layout();
        for (const auto m : layout.modules())
            raw << rawText(m);
        return raw.join(',');
    };
    const Row rows[] = {
        {"player layout", DeskSurface::music, [this] { return rawText(player->layout()); },
            [this] { pick(inspect<MusicInspector>(DeskSurface::music).layoutPicker(), QStringLiteral("Studio")); }},
        {"player size", DeskSurface::music, [this] { return QString::number(player->scale()); },
            [this] { segment(inspect<MusicInspector>(DeskSurface::music).sizePicker(), QStringLiteral("Large")); }},
        {"player artwork", DeskSurface::music, [this] { return rawText(desktopLook().style); },
            [this] { pick(inspect<MusicInspector>(DeskSurface::music).artwork(), QStringLiteral("Vinyl")); }},
        {"moving artwork", DeskSurface::music, [this] { return QString::number(desktopLook().movesArtwork); },
            [this] { inspect<MusicInspector>(DeskSurface::music).moving().click(); }},
        {"shuffle and repeat", DeskSurface::music, [this] { return QString::number(desktopLook().showsExtraControls); },
            [this] { inspect<MusicInspector>(DeskSurface::music).extras().click(); }},
        {"visualizer", DeskSurface::music, [this] { return rawText(desktopLook().visualization()); },
            [this] { pick(inspect<MusicInspector>(DeskSurface::music).visualizer(), QStringLiteral("Off")); }},
        {"bar orientation", DeskSurface::bar, [this] { return rawText(panel->desktopBar().orientation()); },
            [this] { segment(inspect<BarInspector>(DeskSurface::bar).orientation(), QStringLiteral("Vertical")); }},
        {"bar remove", DeskSurface::bar, barModules,
            [this] { inspect<BarInspector>(DeskSurface::bar).row(DesktopBarModule::clock).remove->click(); }},
        {"bar later", DeskSurface::bar, barModules,
            [this] { inspect<BarInspector>(DeskSurface::bar).row(DesktopBarModule::apps).later->click(); }},
        {"bar earlier", DeskSurface::bar, barModules,
            [this] { inspect<BarInspector>(DeskSurface::bar).row(DesktopBarModule::sound).earlier->click(); }},
        {"bar add", DeskSurface::bar, barModules,
            [this] {
                // The menu has no lookup by name, so its actions are searched by text. If Power
                // were absent nothing would be triggered, and the row would fail later because the
                // value did not change.
                for (QAction* action : inspect<BarInspector>(DeskSurface::bar).addMenu().actions())
                    if (action->text() == QStringLiteral("Power"))
                        action->trigger();
            }},
        {"bar mode", DeskSurface::bar, [this] { return rawText(panel->desktopBar().mode()); },
            [this] { segment(inspect<BarInspector>(DeskSurface::bar).mode(), QStringLiteral("Taskbar")); }},
        {"bar display", DeskSurface::bar, [this] { return rawText(panel->desktopBar().display()); },
            [this] { pick(inspect<BarInspector>(DeskSurface::bar).display(), QStringLiteral("Main system display")); }},
        {"bar size by key", DeskSurface::bar, [this] { return QString::number(panel->desktopBar().scale()); },
            [this] {
                // A key press sets the value without a press and release of the handle, so this
                // covers a different path to a step than the drag below. The slider takes the
                // focus first, as it would for a user.
                QSlider& slider = inspect<BarInspector>(DeskSurface::bar).size().slider();
                slider.setFocus();
                QTest::keyClick(&slider, Qt::Key_Right);
            }},
        {"bar size by drag", DeskSurface::bar, [this] { return QString::number(panel->desktopBar().scale()); },
            [this] {
                // Six moves lie between one press and one release and have to end up as a single
                // step. Were each move recorded, one undo would leave five behind and undoneOnce()
                // would return false.
                QSlider& slider = inspect<BarInspector>(DeskSurface::bar).size().slider();
                slider.setSliderDown(true);
                for (int step = 1; step <= 6; ++step)
                    slider.setSliderPosition(slider.value() + 1);
                slider.setSliderDown(false);
            }},
        {"notch display", DeskSurface::notch, [this] { return rawText(panel->placement().display()); },
            [this] {
                pick(inspect<NotchInspector>(DeskSurface::notch).display(), QStringLiteral("Main System Display"));
            }},
        {"notch module", DeskSurface::notch, notchModules,
            [this] { inspect<NotchInspector>(DeskSurface::notch).module(Module::storage).click(); }},
        {"open on hover", DeskSurface::notch, [this] { return QString::number(panel->placement().opensOnHover()); },
            [this] { inspect<NotchInspector>(DeskSurface::notch).hover().click(); }},
        {"glances", DeskSurface::notch, [this] { return QString::number(panel->glances().showsGlances()); },
            [this] { inspect<NotchInspector>(DeskSurface::notch).glances().click(); }},
        {"notch artwork", DeskSurface::notch, [this] { return rawText(notchLook().style); },
            [this] { pick(inspect<NotchInspector>(DeskSurface::notch).artwork(), QStringLiteral("Vinyl")); }},
        {"pet name", DeskSurface::pet, [this] { return panel->pet().identity().name; },
            [this] {
                // Setting the text from code does not count as finishing the edit in Qt, so
                // commit() is called directly. The stray spaces make sure that a name which needs
                // tidying is still one step.
                PetNameEditor& editor = inspect<PetInspector>(DeskSurface::pet).name();
                editor.findChild<QLineEdit*>(QStringLiteral("pet-name"))->setText(QStringLiteral("  Mochi   Bun "));
                editor.commit();
            }},
        {"pet character", DeskSurface::pet, [this] { return rawText(panel->pet().skin()); },
            [this] { pick(inspect<PetInspector>(DeskSurface::pet).character(), QStringLiteral("Relay")); }},
        {"pet size", DeskSurface::pet, [this] { return rawText(panel->pet().size()); },
            [this] { segment(inspect<PetInspector>(DeskSurface::pet).size(), QStringLiteral("Large")); }},
        {"pet personality", DeskSurface::pet, [this] { return rawText(panel->pet().personality()); },
            [this] { segment(inspect<PetInspector>(DeskSurface::pet).personality(), QStringLiteral("Shy")); }},
        {"pet accessory", DeskSurface::pet, [this] { return rawText(panel->pet().accessory()); },
            [this] { pick(inspect<PetInspector>(DeskSurface::pet).accessory(), QStringLiteral("Scarf")); }},
        {"focus buddy", DeskSurface::pet, [this] { return QString::number(panel->pet().focusBuddy()); },
            [this] { inspect<PetInspector>(DeskSurface::pet).focusBuddy().click(); }},
        {"speech bubbles", DeskSurface::pet, [this] { return QString::number(panel->pet().bubblesEnabled()); },
            [this] { inspect<PetInspector>(DeskSurface::pet).bubbles().click(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Dropping the window makes the next inspect() install a new desk, so no row inherits the
        // settings or steps of the row before it.
        window.reset();
        // Opens the surface before the first reading. The edit calls inspect() again, which then
        // finds the window there and keeps the same desk and history.
        inspect<QWidget>(row.surface);
        ASSERT_FALSE(history().canUndo());
        const QString before = row.read();
        row.edit();
        settle();
        const QString after = row.read();
        // Guards against an edit that does nothing, for instance picking the value already set;
        // without it the comparisons after undo and redo would prove nothing.
        EXPECT_NE(after, before);
        // True only if there was a step and none is left after one undo, so both a missing step
        // and a split one fail here.
        EXPECT_TRUE(undoneOnce());
        EXPECT_EQ(row.read(), before);
        // Redo has to bring back the very value the edit produced, not just some value that
        // differs from the first.
        desk().redo();
        settle();
        EXPECT_EQ(row.read(), after);
    }
}

// Runs of spaces shrink to one, the ends are trimmed and the result is cut to 20 characters: "Sir
// " is 4, "Reginald " brings it to 13, and "Fluffin" fills the rest.
TEST_F(Inspectors, ThePetNameIsStoredCleaned)
{
    PetNameEditor& editor = inspect<PetInspector>(DeskSurface::pet).name();
    auto* field = editor.findChild<QLineEdit*>(QStringLiteral("pet-name"));
    field->setText(QStringLiteral("  Sir   Reginald Fluffington III  "));
    editor.commit();
    settle();
    EXPECT_EQ(panel->pet().identity().name, QStringLiteral("Sir Reginald Fluffin"));
    // The field is read back as well, because it must show the name that was stored and not the
    // longer text that was typed.
    EXPECT_EQ(field->text(), QStringLiteral("Sir Reginald Fluffin"));
}

TEST_F(Inspectors, BackgroundStylesTintsAndPicturesAreNoDeskSteps)
{
    NotchInspector& notch = inspect<NotchInspector>(DeskSurface::notch);
    // A desk step first, which an Undo after the background changes takes back alone.
    notch.module(Module::storage).click();
    settle();
    ASSERT_TRUE(history().canUndo());

    // Each style shows its own controls and hides the others. Black has none, so swatches, picture
    // button and glass caption must all be gone.
    segment(notch.backdrop(), QStringLiteral("Black"));
    settle();
    EXPECT_FALSE(notch.swatches().isVisibleTo(window.get()));
    EXPECT_FALSE(notch.choosePicture().isVisibleTo(window.get()));
    EXPECT_FALSE(notch.glassCaption().isVisibleTo(window.get()));

    segment(notch.backdrop(), QStringLiteral("Color"));
    settle();
    ASSERT_TRUE(notch.swatches().isVisibleTo(window.get()));
    const auto swatches = notch.swatches().findChildren<QAbstractButton*>();
    ASSERT_EQ(swatches.size(), 6);
    auto* ocean = notch.swatches().findChild<QAbstractButton*>(QStringLiteral("notch-tint-ocean"));
    ocean->click();
    settle();
    EXPECT_EQ(panel->backdrops().backdropTint(), NotchTint::ocean);
    // Exactly one swatch may be checked. Going through all six also catches an earlier tint that
    // stays checked next to the new one.
    for (const auto* swatch : swatches)
        EXPECT_EQ(swatch->isChecked(), swatch == ocean) << swatch->accessibleName().toStdString();

    segment(notch.backdrop(), QStringLiteral("Glass"));
    settle();
    EXPECT_TRUE(notch.glassCaption().isVisibleTo(window.get()));
    EXPECT_EQ(notch.glassCaption().text(),
        QStringLiteral("Frosted glass: your desktop shows through, blurred where the compositor can."));

    // Picture without a stored one opens the chooser; cancelling keeps the style before it.
    segment(notch.backdrop(), QStringLiteral("Picture"));
    settle();
    // The chooser must be open without blocking, since the test goes on to read its title and
    // reject it from the same thread.
    ASSERT_NE(notch.chooser(), nullptr);
    EXPECT_EQ(notch.chooser()->windowTitle(), QStringLiteral("Choose a picture for the notch background"));
    notch.chooser()->reject();
    settle();
    EXPECT_EQ(panel->backdrops().backdrop(), NotchBackdrop::glass);
    // Glass is segment 2, counted from zero. The control has to move back from Picture by itself,
    // or it would show a style that the notch does not have.
    EXPECT_EQ(*notch.backdrop().selected(), 2);

    // One Undo takes back the module, not the background.
    EXPECT_TRUE(undoneOnce());
    EXPECT_EQ(panel->backdrops().backdrop(), NotchBackdrop::glass);
    EXPECT_EQ(panel->backdrops().backdropTint(), NotchTint::ocean);
}

// These buttons lead to another page, a sheet or the settings. Each one is checked for where it
// leads, and the history is checked once at the end for all three.
TEST_F(Inspectors, ButtonsThatLeaveThePageRecordNothing)
{
    MusicInspector& music = inspect<MusicInspector>(DeskSurface::music);
    ASSERT_TRUE(music.connectButton().isVisibleTo(window.get()));
    // Just the two ends of the caption are fixed here; the words between them are left open, so
    // the test does not depend on them.
    EXPECT_TRUE(music.connectCaption().text().startsWith(QStringLiteral("Choose ")));
    EXPECT_TRUE(music.connectCaption().text().endsWith(QStringLiteral(" or Spotify when you’re ready to listen.")));
    music.connectButton().click();
    settle();
    EXPECT_EQ(opened, std::vector{Module::music});

    BarInspector& bar = inspect<BarInspector>(DeskSurface::bar);
    bar.behavior().click();
    settle();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::bar);
    // Closes the sheet again so that the pet's button is tried from the plain page.
    model->setDashboardSheet(std::nullopt);

    // Starts from a different tab, so finding the pet tab afterwards proves that the button chose
    // it.
    panel->setSettingsTab(VeskSettingsTab::shortcuts);
    PetInspector& pet = inspect<PetInspector>(DeskSurface::pet);
    pet.studio().click();
    settle();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(panel->settingsTab(), VeskSettingsTab::pet);
    EXPECT_FALSE(history().canUndo());
}

TEST_F(Inspectors, TheMusicInspectorFollowsTheLayoutAndAnInBetweenSize)
{
    MusicInspector& music = inspect<MusicInspector>(DeskSurface::music);
    EXPECT_EQ(items(music.layoutPicker()), (QStringList{"Studio", "Sleeve", "Mini"}));
    // The player is then changed through its owner and not through the inspector, to show that the
    // inspector follows changes made elsewhere.
    desk().setAdvanced(true);
    player->setLayout(DesktopMusicLayout::sleeve);
    player->setScale(0.9);
    settle();
    // The sleeve layout hides the two artwork controls but keeps shuffle and repeat, so controls
    // come and go one by one and not as a block.
    EXPECT_FALSE(music.artwork().isVisibleTo(window.get()));
    EXPECT_FALSE(music.moving().isVisibleTo(window.get()));
    EXPECT_TRUE(music.extras().isVisibleTo(window.get()));
    // 0.9 lies between the factors 0.8 and 1.0, so no segment is selected; rounding to a neighbour
    // would show a size the player does not have. Choosing Medium then sets exactly 1.0.
    EXPECT_FALSE(music.sizePicker().selected());
    segment(music.sizePicker(), QStringLiteral("Medium"));
    settle();
    EXPECT_EQ(player->scale(), 1.0);
    pick(music.layoutPicker(), QStringLiteral("Mini"));
    settle();
    EXPECT_TRUE(music.artwork().isVisibleTo(window.get()));
    // A widget's y counts from its own parent, so the y of the picker's parent is compared here;
    // the picker's own y would only tell its place inside that parent.
    EXPECT_LT(music.artwork().parentWidget()->y(), music.extras().y());

    // Off, then shuffle: the visualizer stays off; the spectrum brings it back.
    pick(music.visualizer(), QStringLiteral("Off"));
    music.extras().click();
    settle();
    EXPECT_EQ(desktopLook().visualization(), MusicSignalStyle::off);
    pick(music.visualizer(), QStringLiteral("Audio spectrum"));
    settle();
    EXPECT_EQ(desktopLook().visualization(), MusicSignalStyle::spectrum);
    // The two settings share one look, so writing one must carry the other along: shuffle and
    // repeat, switched on above, survive the later choice of visualizer.
    EXPECT_TRUE(desktopLook().showsExtraControls);
}

// The mapping from factor to segment works without a dashboard. 0.8, 1.0 and 1.2 give 0, 1 and 2,
// while 0.9 and 1.1 give no segment instead of the nearest one.
TEST(MusicSizes, OnlyTheThreeFactorsSelectASegment)
{
    const std::pair<double, std::optional<int>> cases[] = {
        {0.8, 0}, {1.0, 1}, {1.2, 2}, {0.9, std::nullopt}, {1.1, std::nullopt}};
    for (const auto& [scale, segment] : cases)
        EXPECT_EQ(MusicInspector::sizeSegment(scale), segment) << scale;
}

TEST_F(Inspectors, BarRowsFollowTheModulesAndTheRefusalsOfTheMode)
{
    BarInspector& view = inspect<BarInspector>(DeskSurface::bar);
    DesktopBarController& bar = panel->desktopBar();
    // The present configuration is copied and only its modules are replaced, so the mode and the
    // other settings stay as they were.
    bar.restoreConfiguration([&] {
        auto c = bar.sceneConfiguration();
        c.modules = {DesktopBarModule::clock};
        return c;
    }());
    settle();
    // With a single module nothing can be moved, and removing it would leave the bar empty, so all
    // three buttons are off. The same row is read again after the later changes, so the inspector
    // has to keep its buttons up to date.
    const auto& clock = view.row(DesktopBarModule::clock);
    EXPECT_FALSE(clock.remove->isEnabled());
    EXPECT_FALSE(clock.earlier->isEnabled());
    EXPECT_FALSE(clock.later->isEnabled());
    QStringList missing;
    // Hidden actions are skipped, as the menu may hold entries for modules already on the bar. The
    // clock is the one on the bar here, so it must not be among those offered.
    for (QAction* action : view.addMenu().actions())
        if (action->isVisible())
            missing << action->text();
    EXPECT_EQ(missing, (QStringList{"Apps", "Music", "Sound", "Power", "Session", "Smart"}));

    // Taskbar mode brings the apps first; their minus is refused, the clock's not.
    segment(view.mode(), QStringLiteral("Taskbar"));
    settle();
    EXPECT_EQ(bar.modules(), (std::vector{DesktopBarModule::apps, DesktopBarModule::clock}));
    const auto& apps = view.row(DesktopBarModule::apps);
    EXPECT_FALSE(apps.remove->isEnabled());
    EXPECT_TRUE(clock.remove->isEnabled());
    EXPECT_LT(apps.row->y(), clock.row->y());

    // The first row moved down: the rows and their buttons follow the modules.
    apps.later->click();
    // Apps and clock swap places. The row at the top then loses its earlier button and the one at
    // the bottom its later button, whichever module it shows.
    settle();
    EXPECT_EQ(bar.modules(), (std::vector{DesktopBarModule::clock, DesktopBarModule::apps}));
    EXPECT_LT(clock.row->y(), apps.row->y());
    EXPECT_FALSE(clock.earlier->isEnabled());
    EXPECT_TRUE(apps.earlier->isEnabled());
    EXPECT_FALSE(apps.later->isEnabled());
    segment(view.mode(), QStringLiteral("Desktop"));
    settle();
    // Going back to the desktop mode neither removes the apps that the taskbar mode added nor
    // undoes the move.
    EXPECT_EQ(bar.modules(), (std::vector{DesktopBarModule::clock, DesktopBarModule::apps}));
}

// Without an artwork the list has six characters. The custom one becomes the seventh when there is
// an artwork, and also while it is the current character, since the picker could not show the
// current choice otherwise.
TEST(PetCharacters, MyArtworkIsListedWithAnArtworkOrWhileItIsTheCharacter)
{
    struct Case {
        bool artwork;
        CompanionSkin current;
        std::size_t count;
    };
    const Case cases[] = {
        {false, CompanionSkin::pip, 6},
        {true, CompanionSkin::pip, 7},
        {false, CompanionSkin::custom, 7},
    };
    for (const Case& c : cases) {
        const auto list = PetInspector::characters(c.artwork, c.current);
        EXPECT_EQ(list.size(), c.count);
        EXPECT_EQ(list.front(), CompanionSkin::pip);
        // The custom character may stand only at the end, and only in the list of seven; Pip stays
        // first in each case.
        EXPECT_EQ(list.back() == CompanionSkin::custom, c.count == 7);
    }
}

TEST_F(Inspectors, ThePersonalityCaptionFollowsAndKeepsTheRestOfTheIdentity)
{
    PetInspector& pet = inspect<PetInspector>(DeskSurface::pet);
    // Name and accessory are set to values of their own before the edit, so a personality change
    // that rebuilt the whole identity from defaults would be noticed.
    panel->pet().setName(QStringLiteral("Pip Jr"));
    panel->pet().setAccessory(PetWearable::collar);
    // The caption is expected to show once the advanced options are on, so they are switched on
    // before it is checked.
    desk().setAdvanced(true);
    settle();
    ASSERT_TRUE(pet.personalityCaption().isVisibleTo(window.get()));
    EXPECT_EQ(pet.personalityCaption().text(), QStringLiteral("A lively hello and a little encouragement."));
    segment(pet.personality(), QStringLiteral("Shy"));
    settle();
    EXPECT_EQ(pet.personalityCaption().text(), QStringLiteral("A small bashful bow. Speaks only now and then."));
    EXPECT_EQ(panel->pet().identity().name, QStringLiteral("Pip Jr"));
    EXPECT_EQ(panel->pet().accessory(), PetWearable::collar);
    EXPECT_EQ(pet.focusCaption().text(), QStringLiteral("Quiet company during a Tallowmere focus session."));
}

// A nudge moves by 24 points and y grows upwards, so one step up from 300 gives 324.
TEST_F(Inspectors, NudgesStepOnTheScreenThatHoldsTheSurface)
{
    screens.addDisplay(secondDisplay());
    inspect<MusicInspector>(DeskSurface::music);
    const Rect visible = primary().visibleFrame;

    // At the left edge a nudge left leaves the player there, and is still a step.
    player->placeOnDesk({visible.minX(), 300}, primary());
    settle();
    click(QStringLiteral("desk-move-left"));
    EXPECT_EQ(storedPosition(), (Point{visible.minX(), 300}));
    // The position did not change, yet there is one step to undo. The placement through the owner
    // just before it is not a step, or a second one would remain.
    EXPECT_TRUE(undoneOnce());
    click(QStringLiteral("desk-move-up"));
    EXPECT_EQ(storedPosition(), (Point{visible.minX(), 324}));

    // A bar standing on the second display moves there, though the preview shows the first.
    board->setSelectedSurface(DeskSurface::bar);
    settle();
    DesktopBarController& bar = panel->desktopBar();
    const auto second = screens.screens().back();
    // Placed well inside the second display, so that 24 points to the right are not cut short by
    // an edge.
    bar.place({second.visibleFrame.minX() + 400, 300}, second);
    settle();
    const auto before = bar.deskFrame();
    ASSERT_TRUE(before);
    click(QStringLiteral("desk-move-right"));
    ASSERT_TRUE(bar.anchor());
    EXPECT_EQ(bar.anchor()->display, second.id);
    const auto after = bar.deskFrame();
    ASSERT_TRUE(after);
    // One point of tolerance, because the bar is kept as an anchor of fractions and its frame is
    // worked out again from them. The y is compared too, since a sideways nudge must not drift.
    EXPECT_NEAR(after->minX(), before->minX() + 24, 1);
    EXPECT_NEAR(after->minY(), before->minY(), 1);
}

TEST_F(Inspectors, CentringUsesThePreviewScreensVisibleFrame)
{
    screens.addDisplay(secondDisplay());
    inspect<MusicInspector>(DeskSurface::music);
    // Entry 1 is the second display. The player is centred on the screen chosen in the preview,
    // even if it stands on another one.
    emit desk().previewBlock().picker().activated(1);
    settle();
    click(QStringLiteral("desk-center"));
    const Rect visible = secondDisplay().visibleFrame;
    const Size size = player->size();
    // The origin is the middle of the visible frame less half the player's size. The visible frame
    // is 1050 high against 1080 for the whole display, so using the whole one would put the player
    // 15 points off.
    EXPECT_EQ(storedPosition(), (Point{visible.midX() - size.width / 2, visible.midY() - size.height / 2}));
    EXPECT_TRUE(undoneOnce());

    // A bar without its window is taken as 560 by 64 points.
    panel->desktopBar().setEnabled(false);
    board->setSelectedSurface(DeskSurface::bar);
    settle();
    ASSERT_FALSE(panel->desktopBar().deskFrame());
    // Called directly because the centre button is disabled while the surface is switched off, and
    // click() insists on an enabled button.
    desk().centre();
    settle();
    ASSERT_TRUE(panel->desktopBar().anchor());
    const auto origin = panel->desktopBar().frameOnDesk(secondDisplay()).origin;
    const Size barSize = panel->desktopBar().size(secondDisplay());
    // Half of 560 by 64 is taken from the middle of the screen: 2472 - 280 gives x 2192, and 525 -
    // 32 gives y 493.
    const Point expected{visible.midX() - 280, visible.midY() - 32};
    // The anchor keeps the origin as fractions of the free space of the bar's own size.
    EXPECT_NEAR(origin.x, std::clamp(expected.x, visible.minX(), visible.maxX() - barSize.width), 0.5);
    EXPECT_NEAR(origin.y, std::clamp(expected.y, visible.minY(), visible.maxY() - barSize.height), 0.5);
}

TEST_F(Inspectors, ResetPutsEachSurfaceBackInOneStep)
{
    // The change goes through the owners and not the inspector, so it leaves no step and the reset
    // is the only one in the history.
    struct Row {
        DeskSurface surface;
        std::function<void()> change;
        std::function<void()> expectDefaults;
    };
    const Row rows[] = {
        {DeskSurface::notch,
            [this] {
                panel->layouts().replaceDeskModules({Module::cpu, Module::gpu, Module::weather});
                panel->placement().setDisplay(PanelDisplay::active);
                auto look = notchLook();
                look.style = MusicArtworkStyle::vinyl;
                model->services().setMusicAppearance(look, MusicSurface::notch);
            },
            [this] {
                EXPECT_EQ(panel->layouts().layout().modules(), (std::vector{Module::music, Module::audio}));
                EXPECT_EQ(panel->placement().display(), PanelDisplay::builtIn);
                EXPECT_EQ(notchLook(), MusicAppearance());
                EXPECT_TRUE(panel->showsNotchTab());
            }},
        {DeskSurface::music,
            [this] {
                player->setLayout(DesktopMusicLayout::sleeve);
                player->setScale(1.2);
                player->placeOnDesk({100, 100}, primary());
                auto look = desktopLook();
                look.movesArtwork = true;
                model->services().setMusicAppearance(look, MusicSurface::desktop);
            },
            [this] {
                EXPECT_EQ(player->layout(), DesktopMusicLayout::vertical);
                EXPECT_EQ(player->scale(), 1.0);
                EXPECT_FALSE(store.read<QString>(Key::position));
                EXPECT_EQ(desktopLook(), MusicAppearance());
                EXPECT_TRUE(player->enabled());
            }},
        {DeskSurface::bar,
            [this] {
                // The bar is switched off on purpose: a reset restores modules and mode but leaves
                // the switch alone, so the bar must still be off afterwards. The player and the
                // pet, switched on by inspect(), must likewise stay on.
                panel->desktopBar().setEnabled(false);
                panel->desktopBar().toggle(DesktopBarModule::power);
                panel->desktopBar().setMode(DesktopBarMode::dock);
            },
            [this] {
                DesktopBarConfiguration expected;
                expected.enabled = false;
                EXPECT_FALSE(panel->desktopBar().enabled());
                EXPECT_EQ(panel->desktopBar().modules(), expected.modules);
                EXPECT_EQ(panel->desktopBar().mode(), DesktopBarMode::desktop);
            }},
        {DeskSurface::pet,
            [this] {
                panel->pet().setSkin(CompanionSkin::orion);
                panel->pet().setSize(CompanionSize::large);
                panel->pet().setPace(CompanionPace::brisk);
                panel->pet().select(CompanionDestination::notch());
            },
            [this] {
                EXPECT_EQ(panel->pet().skin(), CompanionSkin::pip);
                EXPECT_EQ(panel->pet().size(), CompanionSize::medium);
                EXPECT_EQ(panel->pet().pace(), CompanionPace::stroll);
                EXPECT_EQ(panel->pet().selected(), CompanionDestination::dock());
                EXPECT_TRUE(panel->pet().enabled());
            }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawText(row.surface).toStdString());
        window.reset();
        inspect<QWidget>(row.surface);
        row.change();
        settle();
        // Taken after the change and before the reset, since undo has to return to this changed
        // desk and not to the defaults.
        const auto changed = live();
        auto* reset = button(QStringLiteral("desk-reset-surface"));
        EXPECT_EQ(reset->text(), QStringLiteral("Reset ") + deskSurfaces::title(row.surface));
        reset->click();
        settle();
        row.expectDefaults();
        EXPECT_TRUE(undoneOnce());
        EXPECT_EQ(live(), changed);
    }
}

TEST_F(Inspectors, AFailedPlayerWriteShowsAtTheFootOfEveryInspector)
{
    MusicInspector& music = inspect<MusicInspector>(DeskSurface::music);
    ASSERT_FALSE(shown(QStringLiteral("desk-player-issue")));
    // One edit for each stored key. The look is stored as a whole under the artwork key, which is
    // why the shuffle and repeat switch stands for it.
    const struct {
        Key key;
        std::function<void()> edit;
    } writes[] = {
        {Key::layout, [&] { pick(music.layoutPicker(), QStringLiteral("Studio")); }},
        {Key::scale, [&] { segment(music.sizePicker(), QStringLiteral("Large")); }},
        {Key::position, [&] { click(QStringLiteral("desk-move-up")); }},
        {Key::artwork, [&] { music.extras().click(); }},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(rawText(write.key).toStdString());
        // Going off first makes switching on a real change. Without this the issue of the previous
        // row would still be there and the next failure would prove nothing.
        player->setEnabled(false);
        player->setEnabled(true); // a successful write clears the issue
        settle();
        ASSERT_FALSE(player->issue());
        // The key is broken only now, after the writes that have to succeed.
        breakKey(write.key);
        {
            // The scope includes settle(), so that a warning from a write made only then is still
            // expected.
            ExpectedWarnings failed("vesk.desktop-music");
            write.edit();
            settle();
        }
        EXPECT_EQ(player->issue(), DesktopMusicController::saveIssue);
        // Removes the folder that stands in the file's place, so that this key can be written
        // again. The issue itself stays, and the one from the last row is what the loop below
        // looks for.
        ASSERT_TRUE(QDir(*store.file(write.key)).removeRecursively());
    }
    for (const DeskSurface surface : deskSurfaces::allCases) {
        board->setSelectedSurface(surface);
        settle();
        EXPECT_TRUE(shown(QStringLiteral("desk-player-issue"))) << rawText(surface).toStdString();
        EXPECT_EQ(desk().inspector().issue().text(), DesktopMusicController::saveIssue);
    }
}

TEST_F(Inspectors, TheFrameShowsTheSwitchPositionAndHintForTheChosenSurface)
{
    inspect<BarInspector>(DeskSurface::bar);
    struct Case {
        DeskSurface surface;
        bool position;
        const char* hint;
    };
    // Player and bar can be placed freely, so they get the position controls and the hint about
    // dragging; notch and pet get neither.
    const Case cases[] = {
        {DeskSurface::notch, false, "Changes appear on your desk straight away."},
        {DeskSurface::music, true, "Drag it on the preview, or use the position controls."},
        {DeskSurface::bar, true, "Drag it on the preview, or use the position controls."},
        {DeskSurface::pet, false, "Changes appear on your desk straight away."},
    };
    for (const Case& c : cases) {
        board->setSelectedSurface(c.surface);
        settle();
        EXPECT_EQ(desk().inspector().position().isVisibleTo(window.get()), c.position);
        EXPECT_EQ(desk().previewBlock().hint().text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(
            desk().inspector().toggle().accessibleName(), QStringLiteral("Show ") + deskSurfaces::title(c.surface));
        EXPECT_TRUE(desk().inspector().toggle().isChecked());
        // Saves a picture of each inspector; nothing is compared with it.
        render(QStringLiteral("my-desk-inspector-") + rawText(c.surface));
    }
    // Its card removed, the chosen bar stays chosen, switched off, with the position disabled.
    board->setSelectedSurface(DeskSurface::bar);
    // The card is removed with editing off, then editing is switched on again to see the
    // inspector. The choice of surface has to survive both changes.
    board->setDeskEditing(false);
    settle();
    click(QStringLiteral("desk-remove-bar"));
    board->setDeskEditing(true);
    settle();
    EXPECT_EQ(board->selectedSurface(), DeskSurface::bar);
    EXPECT_FALSE(desk().inspector().toggle().isChecked());
    EXPECT_FALSE(button(QStringLiteral("desk-move-up"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("desk-center"))->isEnabled());
    EXPECT_EQ(desk().previewBlock().hint().text(), QStringLiteral("Turn it on to see it on your desk."));
}

} // namespace
} // namespace vesk::test
