/*
 * Drives the sheet that adds a library item to a place on the desk, from the offered place to the
 * confirmed change. Most tests put the desk in a known state, have the board present the sheet for
 * an item, press its buttons by object name, then read the panel, the player and the board back.
 * The undo history is the second witness: a confirmed change must be a single step, and merely
 * opening an editor must record none. Pure height figures and the small player preview are tested
 * without the desk.
 */
#include "app/bar/DesktopBarController.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/dashboard/DashboardSheets.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/mydesk/DeskAddSheet.h"
#include "app/mydesk/DeskPlayerStylePreview.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"

#include "tests/mydesk/LibraryDesk.h"
#include "tests/mydesk/MyDeskFixture.h"

#include <QBuffer>
#include <QDialog>

namespace vesk::test {
namespace {

using D = DeskAddDestination;
using I = DeskLibraryItem;

// The expected height is 590 or 470 by item, held to the visible height less 90 and never under
// 300. Music on 600 points gives 600 - 90 = 510, on 500 it gives 410, and on 350 the 260 left over
// is raised to 300. With no screen known the full height stands.
TEST(DeskAddSheetSize, HeightFollowsThePlacesAndTheMainScreen)
{
    struct Case {
        I item;
        std::optional<double> visible;
        double height;
    };
    const Case cases[] = {
        {I::music, std::nullopt, 590},
        {I::audio, 2000, 590},
        {I::widgets, std::nullopt, 470},
        {I::notch, 982, 470},
        {I::music, 600, 510},
        {I::pet, 600, 470},
        {I::music, 500, 410},
        // A screen under 390 points keeps 300 and scrolls.
        {I::music, 350, 300},
        {I::bar, 80, 300},
    };
    // The -1 only labels the missing screen in a failure message; sheetHeight itself receives the
    // empty optional.
    for (const Case& c : cases)
        EXPECT_EQ(DeskAddSheet::sheetHeight(c.item, c.visible), c.height)
            << rawValue(c.item) << " on " << c.visible.value_or(-1);
}

// The fixture keeps no pointer to the sheet. Each helper looks it up again from the board, because
// confirming, cancelling and presenting another item can all take the dialog away.
class AddSheet : public MyDeskFixture {
protected:
    using Desk = LibraryDesk;

    // Replaces the whole desk state rather than adding to it, so the cases of a table can follow
    // one another in a single fixture.
    void set(const Desk& desk)
    {
        desk.applyTo(*panel, *player);
        settle();
    }

    // The Library asks for the item's sheet over My Desk.
    DeskAddSheet* present(I item)
    {
        // The board is opened on first use only, so a test that needs special arguments calls open
        // itself beforehand.
        if (!board)
            open();
        board->setAdding(item);
        settle();
        return sheet();
    }
    // Null both when no dialog is up and when the dialog holds no DeskAddSheet, so callers assert
    // on it before using it.
    DeskAddSheet* sheet() const
    {
        QDialog* dialog = board->sheets().addDialog();
        return dialog ? dialog->findChild<DeskAddSheet*>() : nullptr;
    }
    template <typename T = QWidget>
    T* inSheet(const QString& name) const
    {
        // Gives null rather than failing when the sheet is gone, which lets the tests ask for
        // widgets that should be absent.
        return sheet() ? sheet()->findChild<T*>(name) : nullptr;
    }
    bool visibleInSheet(const QString& name) const
    {
        const QWidget* view = inSheet(name);
        // Visibility is taken relative to the sheet: a view counts as visible when neither it nor
        // a parent below the sheet is hidden, whatever the state of the dialog's window. A missing
        // view counts as not visible.
        return view && view->isVisibleTo(sheet());
    }
    void press(const QString& name)
    {
        auto* pressed = inSheet<QAbstractButton>(name);
        // A failed ASSERT leaves only this helper. The calling test goes on, so its later
        // expectations may fail as a consequence of the missing button.
        ASSERT_NE(pressed, nullptr) << name.toStdString();
        ASSERT_TRUE(pressed->isVisibleTo(sheet())) << name.toStdString();
        pressed->click();
        settle();
    }
    QString confirm() const
    {
        // A missing button and a hidden one both give an empty text, the same value the tables use
        // for a sheet without a confirm button.
        auto* button = inSheet<QAbstractButton>(QStringLiteral("desk-add-confirm"));
        return button && button->isVisibleTo(sheet()) ? button->text() : QString();
    }
    int steps()
    {
        // Counts by undoing: every recorded step is taken back until none is left. The desk is
        // therefore in its earlier state afterwards, and the lines following a call to steps()
        // check just that.
        int count = 0;
        while (history().canUndo()) {
            history().restore(*panel, true);
            ++count;
        }
        settle();
        return count;
    }
    // Reads the store directly, so an absent position shows as nullopt instead of as the place the
    // player would fall back to.
    std::optional<QString> storedPosition() const { return store.read<QString>(DesktopMusicStore::Key::position); }
};

// The expected place is the first one, in the item's own order, where it is not active yet: with
// music on the desktop only, that is the notch. When its places are all taken, a single-place item
// stays on its own and offers to edit it, and music ends at the widgets.
TEST_F(AddSheet, ThePlaceOfferedFirstAndTheButtonsFollowTheDesk)
{
    struct Case {
        const char* what;
        I item;
        // The values run: strip shown, notch modules, bar on, bar modules, pet on, player on. The
        // pet and player cases below differ from the plain desk in just the last two.
        Desk desk;
        D preselected;
        QString confirm; // empty: no confirm button
        bool cancel = true;
        bool widgetButtons = false;
        bool styles = false;
    };
    const Case cases[] = {
        {"music with the player off", I::music, {true, {}, false, {}, false, false}, D::desktop,
            QStringLiteral("Add to my desk"), true, false, true},
        {"music on the desktop only", I::music, {true, {Module::audio}, false, {}, false, true}, D::notch,
            QStringLiteral("Add to Notch")},
        {"music everywhere it can be", I::music, {true, {Module::music}, true, {DesktopBarModule::music}, false, true},
            D::widgets, {}, true, true},
        {"the notch strip shown", I::notch, {true, {}, false, {}, false, false}, D::notch,
            QStringLiteral("Edit Notch")},
        {"sound not in the bar", I::audio, {true, {}, true, {DesktopBarModule::apps}, false, false}, D::notch,
            QStringLiteral("Add to Notch")},
        {"the bar off", I::bar, {true, {}, false, {}, false, false}, D::bar, QStringLiteral("Add to my desk")},
        {"the clock in the bar", I::clock, {true, {}, true, {DesktopBarModule::clock}, false, false}, D::bar,
            QStringLiteral("Edit Desktop Bar")},
        {"the pet off", I::pet, {true, {}, false, {}, false, false}, D::pet, QStringLiteral("Add to my desk")},
        {"the pet on", I::pet, {true, {}, false, {}, true, false}, D::pet, QStringLiteral("Edit Desktop companion")},
        {"calendar in a hidden strip", I::calendar, {false, {Module::calendar}, false, {}, false, false}, D::notch,
            QStringLiteral("Add to Notch")},
        {"the widgets item", I::widgets, {true, {}, false, {}, false, false}, D::widgets, {}, false, true},
    };
    install();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(c.desk);
        DeskAddSheet* shown = present(c.item);
        ASSERT_NE(shown, nullptr);
        // The place is read before anything is pressed, so it is the sheet's own choice for this
        // desk.
        EXPECT_EQ(shown->destination(), c.preselected);
        EXPECT_EQ(shown->layout(), player->layout());
        EXPECT_EQ(confirm(), c.confirm);
        EXPECT_EQ(visibleInSheet(QStringLiteral("desk-add-cancel")), c.cancel);
        EXPECT_EQ(visibleInSheet(QStringLiteral("desk-add-update-widgets")), c.widgetButtons);
        EXPECT_EQ(visibleInSheet(QStringLiteral("desk-add-done")), c.widgetButtons);
        // The guide, the style choices and the card exclude one another. Widgets show the guide,
        // the player on the desktop shows the styles, and any other place shows the card.
        EXPECT_EQ(visibleInSheet(QStringLiteral("native-widget-guide")), c.preselected == D::widgets);
        EXPECT_EQ(visibleInSheet(QStringLiteral("desk-add-styles")), c.styles);
        EXPECT_EQ(visibleInSheet(QStringLiteral("desk-add-card")), c.preselected != D::widgets && !c.styles);
        // One destination button per place, only for an item of several.
        const auto places = deskLibrary::destinations(c.item);
        // Walks all places rather than the item's own, so a button for a place the item cannot go
        // to fails too. Notch has a single place and must have no such buttons at all.
        for (const D place : deskDestinations::allCases)
            EXPECT_EQ(inSheet(QStringLiteral("desk-add-to-") + rawText(place)) != nullptr,
                places.size() >= 2 && std::find(places.begin(), places.end(), place) != places.end());
        // Clearing the item closes the sheet; without this the next case would start with the
        // previous dialog still up.
        board->setAdding(std::nullopt);
        settle();
        EXPECT_EQ(board->sheets().addDialog(), nullptr);
    }
}

// The button text depends on the chosen place, on whether the item is active there and on whether
// the style differs from the player's. The test changes these one at a time while the same sheet
// stays open.
TEST_F(AddSheet, ChoosingAPlaceOrAStyleRewordsTheButtonAndTheCard)
{
    install();
    open();
    set({true, {Module::music}, true, {DesktopBarModule::music}, false, true});
    DeskAddSheet* shown = present(I::music);
    ASSERT_NE(shown, nullptr);
    // Music is active in its other three places here, so the sheet starts at the widgets and the
    // desktop has to be chosen by hand.
    ASSERT_EQ(shown->destination(), D::widgets);
    press(QStringLiteral("desk-add-to-desktop"));
    EXPECT_EQ(confirm(), QStringLiteral("Edit player"));
    EXPECT_TRUE(inSheet<QAbstractButton>(QStringLiteral("desk-add-to-desktop"))->isChecked());
    // A layout other than the player's current one is needed, since choosing the current one would
    // leave nothing to apply.
    const DesktopMusicLayout other =
        player->layout() == DesktopMusicLayout::sleeve ? DesktopMusicLayout::vertical : DesktopMusicLayout::sleeve;
    press(QStringLiteral("desk-add-style-") + rawText(other));
    EXPECT_EQ(confirm(), QStringLiteral("Apply style"));
    EXPECT_TRUE(inSheet<QAbstractButton>(QStringLiteral("desk-add-style-") + rawText(other))->isChecked());

    // A place that becomes active while the sheet is open rewords its button.
    set({true, {}, true, {}, false, true});
    press(QStringLiteral("desk-add-to-bar"));
    EXPECT_EQ(confirm(), QStringLiteral("Add to Desktop Bar"));
    EXPECT_EQ(inSheet<FittedLabel>(QStringLiteral("desk-add-card-note"))->text(),
        QStringLiteral("You can change its size, appearance and placement in My Desk."));
    // The module is switched on behind the sheet's back, with no button pressed in it, so the new
    // wording can only come from the sheet following the bar.
    panel->desktopBar().toggle(DesktopBarModule::music);
    settle();
    EXPECT_EQ(confirm(), QStringLiteral("Edit Desktop Bar"));
    EXPECT_EQ(inSheet<FittedLabel>(QStringLiteral("desk-add-card-note"))->text(),
        QStringLiteral("Already active. Open its editor to make changes."));
}

// Style, position, switch and undo step are checked together because one confirmation has to
// produce them all.
TEST_F(AddSheet, TheMusicPlayerIsStyledPlacedAndSwitchedOnInOneStep)
{
    install();
    open();
    set({true, {}, false, {}, false, false});
    // With a stored position the player would have a place already; clearing it makes the corner
    // checked below the expected default.
    store.clear(DesktopMusicStore::Key::position);
    ASSERT_EQ(storedPosition(), std::nullopt);
    DeskAddSheet* shown = present(I::music);
    ASSERT_NE(shown, nullptr);
    press(QStringLiteral("desk-add-style-sleeve"));
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_EQ(board->sheets().addDialog(), nullptr);
    EXPECT_TRUE(player->enabled());
    EXPECT_EQ(player->layout(), DesktopMusicLayout::sleeve);
    const Rect visible = primary().visibleFrame;
    const Rect frame = player->frameOnDesk(primary());
    // The offset is measured from the visible frame, not the full one: 24 points in from its left
    // edge and 24 from its minimum y.
    EXPECT_EQ(frame.origin, (Point{visible.minX() + 24, visible.minY() + 24}));
    // My Desk edits the player.
    EXPECT_EQ(board->selectedSurface(), DeskSurface::music);
    EXPECT_TRUE(board->deskEditing());
    EXPECT_EQ(model->module(), Module::overview);
    EXPECT_EQ(model->deskPage(), DeskPage::desk);
    // Undoing the one step must also switch the player off again, which the next line checks.
    // Separate steps for style and switch would give a count above 1.
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(player->enabled());
}

// Two passes over an enabled player: the first confirms with the style untouched, the second with
// another style chosen. Only the second may reach the undo history.
TEST_F(AddSheet, EditingThePlayerRecordsNothingAndAStyleAloneChangesOnlyTheStyle)
{
    install();
    open();
    set({true, {Module::music}, true, {DesktopBarModule::music}, false, true});
    // A deliberate position away from the default corner, so a confirmation that placed the player
    // anew would show up as a moved origin.
    player->placeOnDesk(Point{300, 200}, primary());
    settle();
    const Rect before = player->frameOnDesk(primary());
    present(I::music);
    press(QStringLiteral("desk-add-to-desktop"));
    press(QStringLiteral("desk-add-confirm"));
    // This also shows that the direct placement above recorded no step, so the count of 1 further
    // down belongs to the style alone.
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(board->selectedSurface(), DeskSurface::music);

    const DesktopMusicLayout was = player->layout();
    const DesktopMusicLayout other =
        was == DesktopMusicLayout::sleeve ? DesktopMusicLayout::vertical : DesktopMusicLayout::sleeve;
    present(I::music);
    press(QStringLiteral("desk-add-to-desktop"));
    press(QStringLiteral("desk-add-style-") + rawText(other));
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_EQ(player->layout(), other);
    EXPECT_TRUE(player->enabled());
    // Only the origin is compared: a new style must leave the player where the user put it.
    EXPECT_EQ(player->frameOnDesk(primary()).origin, before.origin);
    EXPECT_EQ(steps(), 1);
    // steps() has just undone the change, so the earlier layout is back.
    EXPECT_EQ(player->layout(), was);
}

// The strip is already shown, so confirming has nothing to add: the sheet closes and the board
// turns to editing the notch, with the undo history still empty.
TEST_F(AddSheet, AnItemAlreadyInPlaceLeadsToItsEditorWithoutAStep)
{
    install();
    open();
    set({true, {}, false, {}, false, false});
    present(I::notch);
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(board->sheets().addDialog(), nullptr);
    EXPECT_EQ(board->selectedSurface(), DeskSurface::notch);
    EXPECT_TRUE(board->deskEditing());
}

// Both keys go to the sheet itself. The pet is switched off at the start, so its state tells a
// cancelled sheet from a confirmed one.
TEST_F(AddSheet, EscapeLeavesTheDeskAsItWasAndReturnConfirms)
{
    install();
    open();
    set({true, {}, false, {}, false, false});
    ASSERT_NE(present(I::pet), nullptr);
    QTest::keyClick(sheet(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(board->sheets().addDialog(), nullptr);
    // The board has to forget the item as well as close the dialog; the same item is presented
    // again below and must open a fresh sheet.
    EXPECT_EQ(board->adding(), std::nullopt);
    EXPECT_FALSE(panel->pet().enabled());
    EXPECT_FALSE(history().canUndo());
    EXPECT_FALSE(board->deskEditing());

    ASSERT_NE(present(I::pet), nullptr);
    QTest::keyClick(sheet(), Qt::Key_Return);
    settle();
    EXPECT_EQ(board->sheets().addDialog(), nullptr);
    EXPECT_TRUE(panel->pet().enabled());
    EXPECT_EQ(board->selectedSurface(), DeskSurface::pet);
}

TEST_F(AddSheet, TheNotchAddsAMissingModuleAndShowsTheStrip)
{
    install();
    open();
    // Calendar is in the layout already: only the strip comes back, the module is not toggled off.
    set({false, {Module::calendar}, false, {}, false, false});
    present(I::calendar);
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_TRUE(panel->showsNotchTab());
    // An exact comparison: a toggle instead of an add would have left this list empty.
    EXPECT_EQ(panel->layouts().layout().modules(), std::vector{Module::calendar});
    EXPECT_EQ(board->selectedSurface(), DeskSurface::notch);

    // The strip is showing by now, so only the module is missing. It goes after the calendar,
    // which keeps its position.
    present(I::cpu);
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_EQ(panel->layouts().layout().modules(), (std::vector{Module::calendar, Module::cpu}));
    // One step for each of the two confirmations. Undoing both hides the strip again and leaves
    // the calendar, which was there before the first.
    EXPECT_EQ(steps(), 2);
    EXPECT_FALSE(panel->showsNotchTab());
    EXPECT_EQ(panel->layouts().layout().modules(), std::vector{Module::calendar});
}

// Two situations: a bar that is on gains a module and stays put, and a bar that is off is placed
// on the screen where the dashboard window is.
TEST_F(AddSheet, TheBarGainsItsModuleInPlaceOrComesOntoTheDashboardsScreen)
{
    install();
    open();
    set({true, {}, true, {DesktopBarModule::apps}, false, false});
    const auto barBefore = panel->desktopBar().frameOnDesk(primary());
    present(I::audio);
    // The sheet would offer the notch first for sound, so the bar is chosen explicitly.
    press(QStringLiteral("desk-add-to-bar"));
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_EQ(panel->desktopBar().modules(), (std::vector{DesktopBarModule::apps, DesktopBarModule::sound}));
    // A bar already on is not placed: centred, it grows from its middle.
    EXPECT_EQ(panel->desktopBar().frameOnDesk(primary()).midX(), barBefore.midX());
    EXPECT_EQ(panel->desktopBar().frameOnDesk(primary()).minY(), barBefore.minY());
    EXPECT_EQ(panel->desktopBar().placement(), DesktopBarPlacement::center);
    EXPECT_EQ(board->selectedSurface(), DeskSurface::bar);
    EXPECT_EQ(steps(), 1);

    // The bar off, and its place on another screen than the dashboard's.
    screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay(), secondDisplay()});
    set({true, {}, false, {DesktopBarModule::clock}, false, false});
    // The window is to span maxY - 900 to maxY - 140 on the second screen. Desk coordinates are
    // converted to Qt's before the move.
    const Rect second = secondDisplay().frame;
    window->move(
        screens.space().toQt(Rect::make(second.minX() + 100, second.maxY() - 900, 1080, 760)).topLeft().toPoint());
    settle();
    // Settles the precondition first: if the window were still counted on the main screen, the
    // frame checks below would fail for the wrong reason.
    ASSERT_EQ(DeskWindowPlacement::screen(screens)->id, secondDisplay().id);
    present(I::bar);
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_TRUE(panel->desktopBar().enabled());
    const auto frame = panel->desktopBar().deskFrame();
    ASSERT_TRUE(frame);
    // The two screens must not overlap, or a bar near the second one's edge could equally lie on
    // the first.
    ASSERT_FALSE(primary().frame.intersects(second));
    const Rect& visible = secondDisplay().visibleFrame;
    // The bar belongs 18 points above the bottom of the visible frame and in its horizontal
    // middle; a tolerance of 1 absorbs rounding.
    EXPECT_NEAR(frame->minY(), visible.minY() + 18, 1);
    EXPECT_NEAR(frame->midX(), visible.midX(), 1);
    EXPECT_EQ(steps(), 1);
    EXPECT_FALSE(panel->desktopBar().enabled());
}

// Contrasts the two outcomes: the pet is a desk change with an undo step, while updating widgets
// only sends a request and leaves desk and history alone.
TEST_F(AddSheet, ThePetIsSwitchedOnAndTheWidgetHostOnlyRefreshes)
{
    install();
    open();
    set({true, {}, false, {}, false, false});
    present(I::pet);
    press(QStringLiteral("desk-add-confirm"));
    EXPECT_TRUE(panel->pet().enabled());
    EXPECT_EQ(board->selectedSurface(), DeskSurface::pet);
    EXPECT_EQ(steps(), 1);

    // Confirming the pet leads into its editor. Editing is switched off here so that the check
    // after Done can tell whether Done turned it on.
    board->setDeskEditing(false);
    // Widgets are written only once a full refresh has read something.
    model->refresh();
    settle();
    present(I::widgets);
    // Drops the requests made so far, so the one found below comes from pressing the button.
    widgets.clear();
    press(QStringLiteral("desk-add-update-widgets"));
    EXPECT_NE(board->sheets().addDialog(), nullptr) << "the sheet stays open";
    EXPECT_TRUE(widgets.requests().contains(platform::widgets::SimulatedWidgetCenter::all));
    press(QStringLiteral("desk-add-done"));
    EXPECT_EQ(board->sheets().addDialog(), nullptr);
    EXPECT_FALSE(board->deskEditing()) << "Done reports nothing";
    EXPECT_FALSE(history().canUndo());
}

// The display is replaced before the fixture is installed. Of the 600 visible points the sheet may
// use 510, which cuts music's 590 but leaves the pet's 470 whole; the width stays 620.
TEST_F(AddSheet, TheMainScreenCapsTheHeight)
{
    platform::screens::Screen small = platform::screens::SimulatedScreens::builtInDisplay();
    small.frame = Rect::make(0, 0, 1024, 640);
    small.visibleFrame = Rect::make(0, 0, 1024, 600);
    screens.setDisplays({small});
    install();
    open(false, DeskSurface::music, {900, 560});
    EXPECT_EQ(present(I::music)->height(), 510);
    EXPECT_EQ(present(I::pet)->height(), 470);
    EXPECT_EQ(present(I::music)->width(), 620);
}

// Saves one picture per state for viewing. Nothing compares the pictures; the test itself only
// requires that each sheet appears and is 620 wide.
TEST_F(AddSheet, Renders)
{
    install();
    open();
    struct Case {
        const char* name;
        I item;
        Desk desk;
        std::optional<D> choose;
    };
    const Case cases[] = {
        {"add-sheet-music-player-off", I::music, {true, {}, false, {}, false, false}, std::nullopt},
        {"add-sheet-music-notch", I::music, {true, {}, false, {}, false, true}, std::nullopt},
        {"add-sheet-music-widgets", I::music, {true, {Module::music}, true, {DesktopBarModule::music}, false, true},
            std::nullopt},
        {"add-sheet-music-edit-player", I::music, {true, {}, false, {}, false, true}, D::desktop},
        {"add-sheet-notch-edit", I::notch, {true, {}, false, {}, false, false}, std::nullopt},
        {"add-sheet-audio-bar", I::audio, {true, {}, true, {}, false, false}, D::bar},
        {"add-sheet-clock-active", I::clock, {true, {}, true, {DesktopBarModule::clock}, false, false}, std::nullopt},
        {"add-sheet-pet", I::pet, {true, {}, false, {}, false, false}, std::nullopt},
        {"add-sheet-widgets", I::widgets, {true, {}, false, {}, false, false}, std::nullopt},
    };
    for (const Case& c : cases) {
        set(c.desk);
        DeskAddSheet* shown = present(c.item);
        ASSERT_NE(shown, nullptr);
        // Sets the place directly instead of pressing its button; without a choice the picture
        // shows the place the sheet offered.
        if (c.choose)
            shown->setDestination(*c.choose);
        settle();
        QImage image = board->sheets().addDialog()->grab().toImage();
        image.save(renderPath(QString::fromLatin1(c.name)));
        // grab() gives device pixels, so the figure equals the sheet's width at a pixel ratio of
        // 1.
        EXPECT_EQ(image.width(), 620);
        board->setAdding(std::nullopt);
        settle();
    }
}

// The same preview object first gets bytes that are no image and then a real cover, so it must
// both fall back to the grey block and recover from it.
TEST(DeskPlayerStylePreviewDrawing, UndecodableCoverBytesDrawTheGreyBlock)
{
    DeskPlayerStylePreview preview(QByteArray("not an image"), DesktopMusicLayout::sleeve);
    preview.resize(84, 84);
    EXPECT_FALSE(preview.showsCover());
    const QImage drawn = preview.grab().toImage();
    drawn.save(renderPath(QStringLiteral("player-style-preview-no-cover")));
    // Above the shade, the block's grey.
    const QColor top = drawn.pixelColor(drawn.width() / 2, drawn.height() / 8);
    EXPECT_NEAR(top.red(), 43, 12);
    EXPECT_NEAR(top.blue(), 49, 12);

    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    for (const DesktopMusicLayout layout : desktopMusicLayouts::allCases) {
        // Each layout has to draw the cover, so the layout is changed on the live preview and the
        // same PNG is given again.
        preview.setLayout(layout);
        preview.setArtwork(png);
        EXPECT_TRUE(preview.showsCover());
        const QImage withCover = preview.grab().toImage();
        withCover.save(renderPath(QStringLiteral("player-style-preview-") + rawText(layout)));
        const QColor middle = withCover.pixelColor(withCover.width() / 2 - 6, withCover.height() / 2 - 6);
        // Bounds rather than pure red, which would be 255 and 0, leave room for shading over the
        // cover while still ruling out the grey block.
        EXPECT_GT(middle.red(), 150) << rawValue(layout);
        EXPECT_LT(middle.green(), 90) << rawValue(layout);
    }
}

} // namespace
} // namespace vesk::test
