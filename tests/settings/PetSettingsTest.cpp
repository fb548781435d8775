// The Desk Pet tab: the name editor, the wardrobe, the character and movement rows, the walking
// route, the header card's preview on the manual clock, and renders.
#include "app/pet/CompanionArtwork.h"
#include "app/pet/PetWearables.h"
#include "app/settings/PetCharacterSection.h"
#include "app/settings/PetHeaderCard.h"
#include "app/settings/PetNameEditor.h"
#include "app/settings/PetPreviewStage.h"
#include "app/settings/PetRouteSection.h"
#include "app/settings/PetTile.h"
#include "app/settings/PetWardrobePicker.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/ViewEnvironment.h"
#include "tests/settings/PetTabFixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>

using namespace vesk;
using test::PetTab;

namespace {

// The view as shown once the layouts took the latest texts.
QImage grabbed(QWidget& view)
{
    // Changed texts post layout requests. Delivering them before the grab keeps the picture from
    // showing old positions.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return view.grab().toImage();
}

} // namespace

// ---- name editor -------------------------------------------------------------------------------

TEST(PetNameEditor, CommitsTheCleanedDraftAndFollowsTheStoredName)
{
    // Each act runs against a freshly made tab. The expectations then cover the stored name, the
    // draft left in the field, the Save button and the number of writes.
    struct Case {
        const char* what;
        QString stored;
        std::function<void(QLineEdit&, PetTab&)> act;
        QString expectName;
        QString expectField;
        bool saveEnabled;
        int stores; // writes of the pet's settings caused by the act
    };
    // The returned function captures by value because it outlives this call. Selecting everything
    // first makes the typed text replace the stored name instead of being added to it.
    const auto type = [](const QString& text, bool enter) {
        return [text, enter](QLineEdit& field, PetTab&) {
            field.selectAll();
            QTest::keyClicks(&field, text);
            if (enter)
                QTest::keyClick(&field, Qt::Key_Return);
        };
    };
    // The kept name ends at twenty characters: the 25 letters a to y come out as a to t, both in
    // the store and in the field.
    const std::vector<Case> cases{
        {"empty name with Pip", QString(), [](QLineEdit&, PetTab&) {}, QString(), QString(), false, 0},
        {"three spaced words and Save", QString(),
            [](QLineEdit& field, PetTab& t) {
                // Outer spaces go and inner runs shrink to one, giving "Mo Ki Lo". Save is enabled
                // while the draft differs and disabled again once the field holds the stored name.
                QTest::keyClicks(&field, QStringLiteral("  Mo   Ki  Lo  "));
                EXPECT_TRUE(t.button(QStringLiteral("pet-name-save")).isEnabled());
                t.button(QStringLiteral("pet-name-save")).click();
            },
            QStringLiteral("Mo Ki Lo"), QStringLiteral("Mo Ki Lo"), false, 1},
        {"25 letters and Return", QString(), type(QStringLiteral("abcdefghijklmnopqrstuvwxy"), true),
            QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("abcdefghijklmnopqrst"), false, 1},
        {"a pasted line break and override mark", QString(),
            [](QLineEdit& field, PetTab&) {
                // insert() puts the whole string in at once, as a paste would. The line break
                // becomes a space and the U+202E mark is dropped, so "Sir Pounce" remains.
                field.insert(QStringLiteral("Sir\nPoun\u202Ece"));
                QTest::keyClick(&field, Qt::Key_Return);
            },
            QStringLiteral("Sir Pounce"), QStringLiteral("Sir Pounce"), false, 1},
        {"clearing and Return", QStringLiteral("Biscuit"),
            [](QLineEdit& field, PetTab&) {
                // An empty name is a valid choice and is stored like any other, hence the one
                // write; the pet then goes by its character's name.
                field.clear();
                QTest::keyClick(&field, Qt::Key_Return);
            },
            QString(), QString(), false, 1},
        {"a spacing-only change", QStringLiteral("Biscuit"),
            [](QLineEdit& field, PetTab& t) {
                // The draft is compared after cleaning: "  Biscuit " cleans to the stored
                // "Biscuit", so Save stays disabled and Return writes nothing, yet the field is
                // tidied.
                field.setText(QStringLiteral("  Biscuit "));
                EXPECT_FALSE(t.button(QStringLiteral("pet-name-save")).isEnabled());
                QTest::keyClick(&field, Qt::Key_Return);
            },
            QStringLiteral("Biscuit"), QStringLiteral("Biscuit"), false, 0},
        {"a click elsewhere keeps the draft", QStringLiteral("Biscuit"),
            [](QLineEdit& field, PetTab& t) {
                // Focus can only move inside a shown window. Losing it neither commits nor
                // discards: "BiscuitNova" stays in the field with Save enabled and no write.
                t.tab->show();
                field.setFocus();
                QTest::keyClicks(&field, QStringLiteral("Nova"));
                t.button(QStringLiteral("desk-pet-fit-dock")).setFocus();
                field.clearFocus();
            },
            QStringLiteral("Biscuit"), QStringLiteral("BiscuitNova"), true, 0},
        {"an outside rename replaces the draft", QStringLiteral("Biscuit"),
            [](QLineEdit& field, PetTab& t) {
                QTest::keyClicks(&field, QStringLiteral("Nova"));
                // The unsaved "BiscuitNova" gives way to the new name. The single write counted is
                // the one setName() makes itself; the field following along adds none.
                t.pet->setName(QStringLiteral("Rex"));
            },
            QStringLiteral("Rex"), QStringLiteral("Rex"), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PetTab t;
        // The first make() provides a pet to name, and the second starts again from what was
        // stored. References to controls are fetched only after the last make().
        t.make();
        if (!c.stored.isEmpty())
            t.pet->setName(c.stored);
        t.make();
        auto& field = t.control<QLineEdit>(QStringLiteral("pet-name"));
        EXPECT_EQ(field.text(), c.stored);
        EXPECT_EQ(field.placeholderText(), QStringLiteral("Pip"));
        // The spy starts after the setup, so storing the initial name is not counted among the
        // act's writes.
        QSignalSpy writes(t.defaults.get(), &platform::defaults::Defaults::changed);
        c.act(field, t);
        EXPECT_EQ(t.pet->identity().name, c.expectName);
        EXPECT_EQ(field.text(), c.expectField);
        EXPECT_EQ(t.button(QStringLiteral("pet-name-save")).isEnabled(), c.saveEnabled);
        EXPECT_EQ(writes.count(), c.stores);
        // The card shows the character's name in place of an empty one, matching the placeholder
        // in the field.
        if (c.expectName.isEmpty()) {
            EXPECT_EQ(t.control<FittedLabel>(QStringLiteral("desk-pet-name")).text(), QStringLiteral("Pip"));
        }
    }
}

// ---- wardrobe ----------------------------------------------------------------------------------

TEST(PetWardrobe, MarksTheWornAccessoryAndDressesThePet)
{
    PetTab t;
    t.make();
    // findChildren with a size of one also catches a tile made twice, which looking up a single
    // child would not notice.
    for (const PetWearable w : allWearables)
        EXPECT_EQ(t.tab->findChildren<PetTile*>(QStringLiteral("pet-wear-") + rawText(w)).size(), 1);
    auto& none = t.control<PetTile>(QStringLiteral("pet-wear-none"));
    auto& scarf = t.control<PetTile>(QStringLiteral("pet-wear-scarf"));
    EXPECT_TRUE(none.isChecked());
    EXPECT_FALSE(scarf.isChecked());

    t.pet->setEnabled(true);
    // Attached after the pet is switched on, so only the click on the tile is counted as an edit.
    QSignalSpy edits(t.pet.get(), &DeskCompanion::userEdited);
    scarf.click();
    EXPECT_TRUE(scarf.isChecked());
    EXPECT_FALSE(none.isChecked());
    EXPECT_EQ(t.pet->accessory(), PetWearable::scarf);
    EXPECT_EQ(edits.count(), 1);
    ASSERT_NE(t.pet->overlay(), nullptr);
    // The expected picture is built with the drawing functions themselves: the scarf laid over
    // step 0 of the walking pip, in colour since the last argument, monochrome, is false.
    const QImage dressed = wearables::apply(PetWearable::scarf,
        artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, false), CompanionSkin::pip, false);
    EXPECT_EQ(scarf.picture(), dressed);

    // The marked tile again changes nothing: no store, no edit.
    QSignalSpy writes(t.defaults.get(), &platform::defaults::Defaults::changed);
    // Clicking the worn accessory does not take it off; choosing "none" is the way to undress.
    scarf.click();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(edits.count(), 1);
    EXPECT_TRUE(scarf.isChecked());
}

TEST(PetWardrobe, DrawsTheCustomCharacterWithoutArtAsPipAndMonochromeWithTheWindowsBorder)
{
    PetTab t;
    t.make(VeskFinish::monochrome);
    // The custom character is chosen without importing a picture, which is the case where the
    // tiles have to fall back to pip.
    t.pet->setSkin(CompanionSkin::custom);
    const QImage pip = artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, true);
    for (const PetWearable w : allWearables) {
        auto& tile = t.control<PetTile>(QStringLiteral("pet-wear-") + rawText(w));
        // The base image is pip's, yet the skin handed to apply() stays custom. "None" is the bare
        // sprite with no dressing step at all.
        const QImage expected = w == PetWearable::none ? pip : wearables::apply(w, pip, CompanionSkin::custom, true);
        EXPECT_EQ(tile.picture(), expected) << rawText(w).toStdString();
        // The tab's window leaves the environment's finish at graphite: the border stays yellow.
        EXPECT_EQ(tile.signal(), signal(VeskFinish::graphite));
    }
    // Guards the comparisons above: if the two finishes drew the same sprite, the tiles would
    // match even when they ignored monochrome.
    EXPECT_NE(pip, artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, false));
}

// ---- character and movement --------------------------------------------------------------------

TEST(PetCharacter, ShowsSixTilesUntilAnImportAddsTheChosenCustomOne)
{
    PetTab t;
    t.make();
    // The tab is never shown here, so isVisible() would be false for all tiles. isVisibleTo()
    // tells whether a tile would appear once the tab does.
    const auto visible = [&] {
        int n = 0;
        for (auto* tile : t.tab->character().tiles())
            n += tile->isVisibleTo(t.tab.get()) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(visible(), 6);
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-custom")));
    // Importing both stores the picture and chooses the custom character, so the seventh tile
    // appears already marked.
    ASSERT_TRUE(t.pet->importArtwork(t.artworkFile()));
    EXPECT_EQ(visible(), 7);
    auto& custom = t.control<PetTile>(QStringLiteral("desk-pet-custom"));
    EXPECT_TRUE(custom.isChecked());
    EXPECT_EQ(custom.text(), QStringLiteral("Custom"));
    EXPECT_EQ(custom.picture(), *t.pet->customImage());
    EXPECT_FALSE(t.control<PetTile>(QStringLiteral("desk-pet-pip")).isChecked());

    // The custom character without its picture at the next start reads as pip.
    t.defaults->remove(DeskCompanion::settingsKey + QStringLiteral("-art"));
    t.make();
    EXPECT_EQ(visible(), 6);
    EXPECT_TRUE(t.control<PetTile>(QStringLiteral("desk-pet-pip")).isChecked());
}

TEST(PetCharacter, HighlightsOnlyTheChosenTile)
{
    PetTab t;
    t.make();
    t.tab->show();
    t.control<PetTile>(QStringLiteral("desk-pet-relay")).click();
    EXPECT_EQ(t.pet->skin(), CompanionSkin::relay);
    // The custom tile is skipped because no picture was imported and it is hidden.
    for (const CompanionSkin skin : allSkins) {
        if (skin == CompanionSkin::custom)
            continue;
        auto& tile = t.control<PetTile>(QStringLiteral("desk-pet-") + rawText(skin));
        const bool chosen = skin == CompanionSkin::relay;
        EXPECT_EQ(tile.isChecked(), chosen);
        const QImage shot = grabbed(tile);
        // The fill is read 8 pixels in from the right edge at half height, and the outline from
        // the middle of the top row. Moving the tile's content or padding may require other sample
        // points.
        const QColor fill = shot.pixelColor(shot.width() - 8, shot.height() / 2);
        // The tolerance of 0.01 is far smaller than the gap between 0.23 and 0.14, so a chosen and
        // an ordinary fill cannot pass for each other.
        EXPECT_NEAR(fill.redF(), chosen ? 0.23 : 0.14, 0.01) << rawText(skin).toStdString();
        const QColor edge = shot.pixelColor(shot.width() / 2, 0);
        // The chosen outline is the signal yellow; the others are a faint white.
        if (chosen)
            EXPECT_GT(edge.redF() - edge.blueF(), 0.3);
        else
            EXPECT_LT(std::abs(edge.redF() - edge.blueF()), 0.02);
    }
}

TEST(PetCharacter, SizeAndPacePickersShowThePetAndStoreTheUsersChoice)
{
    PetTab t;
    t.make();
    auto& size = t.tab->character().sizePicker();
    auto& pace = t.tab->character().pacePicker();
    EXPECT_EQ(size.objectName(), QStringLiteral("desk-pet-size"));
    // The segments run small, medium, large as 0, 1, 2, so a new pet starts at medium, and at the
    // stroll pace in the other picker.
    EXPECT_EQ(size.selected(), 1);
    EXPECT_EQ(size.text(1), QStringLiteral("Medium"));
    ASSERT_EQ(pace.count(), 2);
    EXPECT_EQ(pace.text(0), QStringLiteral("Stroll"));
    EXPECT_EQ(pace.text(1), QStringLiteral("Brisk"));
    EXPECT_EQ(pace.selected(), 0);

    QSignalSpy writes(t.defaults.get(), &platform::defaults::Defaults::changed);
    size.choose(1); // the value shown already
    EXPECT_EQ(writes.count(), 0);
    size.choose(0);
    EXPECT_EQ(t.pet->preferences().size, CompanionSize::small);
    pace.choose(1);
    EXPECT_EQ(t.pet->pace(), CompanionPace::brisk);
    EXPECT_EQ(pace.selected(), 1);
    // A size set on the pet itself, not through the picker, must still move the marked segment.
    t.pet->setSize(CompanionSize::large);
    EXPECT_EQ(size.selected(), 2);
}

TEST(PetCharacter, ACancelledImportChangesNothingAndARefusedOneLeavesTheMessage)
{
    PetTab t;
    t.make();
    t.tab->show();
    t.tab->character().importButton().click();
    // The click returns while the dialog is still open, so the test can find it among the tab's
    // children and dismiss it. A dialog that blocked inside the click would hang here.
    auto* dialog = t.tab->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(t.pet->message(), std::nullopt);
    EXPECT_EQ(t.pet->skin(), CompanionSkin::pip);
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-message")));

    // A well-formed PNG in which every pixel is transparent. Asserting that it saved makes sure
    // the refusal is about the content and not about a missing file.
    QImage clear(32, 32, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString path = test::TestEnvironment::current().makeFolder(QStringLiteral("clear")) + "/clear.png";
    ASSERT_TRUE(clear.save(path));
    // A refused import returns false and leaves its reason in the message row of the tab.
    EXPECT_FALSE(t.pet->importArtwork(path));
    EXPECT_TRUE(t.shown(QStringLiteral("desk-pet-message")));
    EXPECT_EQ(t.control<QLabel>(QStringLiteral("desk-pet-message")).text(),
        QStringLiteral("Choose a PNG with a visible character."));
}

TEST(PetCharacter, ShowsAPictureOfAnySizeFittedInItsTiles)
{
    PetTab t;
    t.make();
    // At 600 by 90 the picture is far wider than any place it is shown in. The import brings the
    // kept copy down to at most 128 wide.
    ASSERT_TRUE(t.pet->importArtwork(t.artworkFile({600, 90})));
    auto& tile = t.control<PetTile>(QStringLiteral("desk-pet-custom"));
    const QRectF box = tile.pictureRect();
    // The tile's picture box is the same 34 by 26 for any proportions; the stage on the card may
    // shrink its rectangle but never goes beyond 74 either way.
    EXPECT_EQ(box.size(), QSizeF(34, 26));
    EXPECT_LE(t.pet->customImage()->width(), 128);
    const QRectF stage = t.tab->card().stage().pictureRect();
    EXPECT_LE(stage.width(), 74);
    EXPECT_LE(stage.height(), 74);
}

// ---- walking route -----------------------------------------------------------------------------

TEST(PetRoute, OffersTheThreeRoutesAndThePanelGroupOnlyOnThePanelRoute)
{
    PetTab t;
    t.make();
    auto& picker = t.control<QComboBox>(QStringLiteral("desk-pet-route"));
    ASSERT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.itemText(0), QStringLiteral("Under the notch"));
    EXPECT_EQ(picker.itemText(1), QStringLiteral("Around Live Music"));
    EXPECT_EQ(picker.itemText(2), QStringLiteral("Along the panel"));
    // The panel is the route of a new pet, which is why its distance and fit controls show from
    // the start.
    EXPECT_EQ(picker.currentIndex(), 2);
    EXPECT_TRUE(t.shown(QStringLiteral("desk-pet-distance")));
    EXPECT_TRUE(t.shown(QStringLiteral("desk-pet-fit-dock")));
    EXPECT_EQ(t.tab->route().distance().accessibleName(), QStringLiteral("Panel walking distance"));
    QSignalSpy edits(t.pet.get(), &DeskCompanion::userEdited);
    picker.setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), the signal Qt keeps for the user's own choice.
    // Emitting it by hand makes this count as a pick from the list.
    emit picker.activated(0);
    EXPECT_EQ(t.pet->selected(), CompanionDestination::notch());
    EXPECT_EQ(edits.count(), 1);
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-distance")));
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-fit-dock")));
    // A value the pet sends back is shown, never stored again.
    t.pet->select(CompanionDestination::liveMusic());
    EXPECT_EQ(picker.currentIndex(), 1);
    // The second edit comes from select() itself. A third would mean the picker had answered its
    // own update with another store.
    EXPECT_EQ(edits.count(), 2);
}

TEST(PetRoute, TheSliderShowsAtLeastItsLowerEndAndStoresTheUsersMoveOnly)
{
    PetTab t;
    // A thin panel along a wide screen gives the smallest automatic span, 0.005.
    auto thin = test::panelScreen();
    thin.frame = Rect::make(0, 0, 2560, 1440);
    thin.visibleFrame = Rect::make(0, 6, 2560, 1400);
    // The display is set before make() so that the very first automatic span is worked out from
    // it.
    t.screens.setDisplays({thin});
    t.make();
    ASSERT_DOUBLE_EQ(t.pet->dockSpan(), 0.005);
    auto& route = t.tab->route();
    // The slider cannot go below 0.04, so it shows that while the pet keeps 0.005. Raising the
    // shown value must not be stored, or merely opening the tab would replace the automatic span.
    EXPECT_DOUBLE_EQ(route.distanceShown(), 0.04);
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-auto")));
    EXPECT_FALSE(t.pet->hasDockFit());

    // A changed value does count as the user's move: the full end stores 1.0, and the button back
    // to automatic appears because there is now something to undo.
    route.distance().setValue(route.distance().maximum());
    EXPECT_EQ(t.pet->preferences().dockSpan, 1.0);
    EXPECT_TRUE(t.shown(QStringLiteral("desk-pet-auto")));
    t.button(QStringLiteral("desk-pet-auto")).click();
    EXPECT_FALSE(t.pet->hasDockFit());
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-auto")));
    // Back on automatic, the span is again below the slider's range and the slider rests at its
    // lower end.
    EXPECT_DOUBLE_EQ(route.distanceShown(), 0.04);
}

TEST(PetRoute, AFittedRouteSurvivesTheTabShowingIt)
{
    PetTab t;
    t.make();
    // Fitting starts from another route, so the test can tell that the fit is stored without also
    // switching the pet to the panel.
    t.pet->select(CompanionDestination::notch());
    QSignalSpy edits(t.pet.get(), &DeskCompanion::userEdited);
    // fitDock() only opens the picker; Return in the picker confirms it. Together they count as
    // one edit.
    t.pet->fitDock();
    ASSERT_NE(t.keyPicker(), nullptr);
    t.press(*t.keyPicker(), Qt::Key_Return);
    ASSERT_TRUE(t.pet->preferences().dockFit.has_value());
    // The span is kept twice, in the preferences and inside the fit, and the two must agree.
    EXPECT_EQ(t.pet->preferences().dockSpan, t.pet->preferences().dockFit->span);
    EXPECT_EQ(t.pet->selected(), CompanionDestination::notch());
    EXPECT_EQ(edits.count(), 1);
    // Choosing the panel makes the tab show the fitted span. If the slider wrote that value back
    // as a move, the fit would be lost or a third edit counted.
    t.pet->select(CompanionDestination::dock());
    EXPECT_TRUE(t.pet->preferences().dockFit.has_value());
    EXPECT_TRUE(t.shown(QStringLiteral("desk-pet-auto")));
    EXPECT_EQ(edits.count(), 2);
}

TEST(PetRoute, AreasBecomeNumberedOptionsUpToFour)
{
    PetTab t;
    t.make();
    auto& picker = t.control<QComboBox>(QStringLiteral("desk-pet-route"));
    auto& mark = t.button(QStringLiteral("desk-pet-mark"));
    // The areas follow the three fixed routes, so they take indexes 3 to 5, and the one marked
    // last becomes the chosen route.
    for (int i = 0; i < 3; ++i)
        t.markDefaultArea();
    ASSERT_EQ(t.pet->zones().size(), 3u);
    ASSERT_EQ(picker.count(), 6);
    EXPECT_EQ(picker.itemText(5), QStringLiteral("Widget area 3"));
    EXPECT_EQ(picker.currentIndex(), 5);
    EXPECT_TRUE(t.shown(QStringLiteral("desk-pet-remove-area")));

    // Removing the second of three renumbers the third; removing the chosen one picks the notch.
    const QUuid third = t.pet->zones()[2].id;
    // Index 4 is the second area. The remove button acts on the chosen destination, so the area
    // has to be picked first.
    picker.setCurrentIndex(4);
    emit picker.activated(4);
    t.button(QStringLiteral("desk-pet-remove-area")).click();
    ASSERT_EQ(picker.count(), 5);
    EXPECT_EQ(picker.itemText(4), QStringLiteral("Widget area 2"));
    EXPECT_EQ(picker.itemData(4).toUuid(), third);
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(t.pet->selected(), CompanionDestination::notch());

    // Two areas are left, and two more reach the limit of four.
    t.markDefaultArea();
    t.markDefaultArea();
    EXPECT_EQ(t.pet->zones().size(), 4u);
    EXPECT_FALSE(mark.isEnabled());
    // Calling the pet directly goes past the disabled button. That no picker opens shows the pet
    // keeps the limit itself.
    t.pet->markWidget();
    EXPECT_TRUE(t.pet->pickers().empty());
    // Removing any one area brings the count to three, which is enough to enable marking again.
    picker.setCurrentIndex(3);
    emit picker.activated(3);
    t.button(QStringLiteral("desk-pet-remove-area")).click();
    EXPECT_TRUE(mark.isEnabled());
}

TEST(PetRoute, ShowsTheOneHintTheDestinationNeeds)
{
    // `shown` names the one row expected, or is null when all of them must stay hidden.
    struct Case {
        const char* what;
        CompanionDestination::Case destination;
        bool notch;
        bool player;
        const char* shown; // none when no hint shows
    };
    const std::vector<Case> cases{
        {"notch off", CompanionDestination::Case::notch, false, false, "desk-pet-notch-hint"},
        {"notch on", CompanionDestination::Case::notch, true, false, nullptr},
        {"player off", CompanionDestination::Case::liveMusic, false, false, "desk-pet-show-live-music"},
        {"player on", CompanionDestination::Case::liveMusic, false, true, nullptr},
        {"panel", CompanionDestination::Case::dock, false, false, nullptr},
        {"area", CompanionDestination::Case::widget, false, false, "desk-pet-remove-area"},
    };
    const std::vector<QString> hints{QStringLiteral("desk-pet-notch-hint"), QStringLiteral("desk-pet-show-live-music"),
        QStringLiteral("desk-pet-remove-area")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PetTab t;
        // The first make() comes before the write to the player's store, and the second lets
        // player and tab start from the stored value.
        t.make(VeskFinish::graphite, c.notch);
        if (c.player) {
            ASSERT_TRUE(t.store.write(true, DesktopMusicStore::Key::enabled));
        }
        t.make(VeskFinish::graphite, c.notch);
        // An area has to be marked before it can be a destination, and marking also chooses it.
        // The other destinations need no id, so it is left empty.
        if (c.destination == CompanionDestination::Case::widget)
            t.markDefaultArea();
        else
            t.pet->select({c.destination, {}});
        // Every row is checked in every case, so a second hint showing beside the right one fails
        // too. `c.shown` is tested first to keep a null name out of the comparison.
        for (const QString& hint : hints)
            EXPECT_EQ(t.shown(hint), c.shown && hint == QLatin1String(c.shown)) << hint.toStdString();
    }
    PetTab t;
    t.make(VeskFinish::graphite, false);
    t.pet->select(CompanionDestination::notch());
    EXPECT_EQ(t.control<QLabel>(QStringLiteral("desk-pet-notch-hint")).text(),
        QStringLiteral("Turn on Enable Notch in the dashboard’s Notch menu to use this route."));
    // The open tab follows the notch setting at once, without being made again.
    t.tab->setNotchEnabled(true);
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-notch-hint")));
}

TEST(PetRoute, ShowLiveMusicStaysWithThePlayersIssueWhenItsStoreFails)
{
    PetTab t;
    // A store made from nullopt cannot save. The press must then leave the player off, keep the
    // button for another try and show the player's issue.
    DesktopMusicStore unavailable(std::nullopt);
    t.make(VeskFinish::graphite, true, &unavailable);
    t.pet->select(CompanionDestination::liveMusic());
    t.button(QStringLiteral("desk-pet-show-live-music")).click();
    EXPECT_FALSE(t.player->enabled());
    EXPECT_TRUE(t.shown(QStringLiteral("desk-pet-show-live-music")));
    EXPECT_EQ(t.control<QLabel>(QStringLiteral("desk-pet-live-music-issue")).text(), DesktopMusicController::saveIssue);

    // The same press with a working store, as the counterpart: the player turns on and the button
    // is no longer needed.
    PetTab working;
    working.make();
    working.pet->select(CompanionDestination::liveMusic());
    working.button(QStringLiteral("desk-pet-show-live-music")).click();
    EXPECT_TRUE(working.player->enabled());
    EXPECT_FALSE(working.shown(QStringLiteral("desk-pet-show-live-music")));
}

// ---- header card -------------------------------------------------------------------------------

TEST(PetHeaderCard, PlaysTheTrickFramesAtFiveASecondAndEndsAfterTheLatestPress)
{
    PetTab t;
    t.make();
    auto& stage = t.tab->card().stage();
    EXPECT_EQ(stage.pose(), CompanionPose::walk);
    t.button(QStringLiteral("desk-pet-trick")).click();
    // Six frames of 0.2 s each, rising to step 2, holding it and going back down.
    const std::vector<int> steps{0, 1, 2, 2, 1, 0};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(stage.step(), steps[i]) << i;
        EXPECT_EQ(stage.pose(), CompanionPose::trick) << i;
        EXPECT_EQ(stage.picture(), artwork::sprite(CompanionSkin::pip, steps[i], CompanionPose::trick, false)) << i;
        // No advance follows the last frame, so five moves of 0.2 s leave the clock at exactly 1 s
        // for the second press.
        if (i + 1 < steps.size())
            t.clock.advance(0.2);
    }
    // Pressed again at 1 s: the preview runs on until 1.35 s after the second press.
    t.button(QStringLiteral("desk-pet-trick")).click();
    EXPECT_EQ(stage.step(), 0);
    // This is 1.4 s after the first press, past the 1.35 s at which that one would have ended.
    // Step 2 showing proves its end was dropped.
    t.clock.advance(0.4);
    EXPECT_EQ(stage.step(), 2);
    // 0.4 + 0.9 makes 1.3 s since the second press, just inside the preview; the next 0.06 s
    // reaches 1.36 and ends it.
    t.clock.advance(0.9);
    EXPECT_TRUE(stage.previewing());
    t.clock.advance(0.06);
    EXPECT_FALSE(stage.previewing());
    EXPECT_EQ(stage.pose(), CompanionPose::walk);
    EXPECT_EQ(stage.picture(), artwork::sprite(CompanionSkin::pip, 0, CompanionPose::walk, false));
}

TEST(PetHeaderCard, HoldsStepTwoUnderReduceMotionAndSquashesTheCustomPicture)
{
    PetTab t;
    t.appearance.setReduceMotion(true);
    t.make();
    auto& stage = t.tab->card().stage();
    t.button(QStringLiteral("desk-pet-trick")).click();
    // Six checks cover 0 to 1 s and the loop leaves the clock at 1.2 s. The frame never changes,
    // so motion is reduced while the trick pose is still seen.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(stage.step(), 2);
        EXPECT_EQ(stage.pose(), CompanionPose::trick);
        t.clock.advance(0.2);
    }
    // 1.2 + 0.15 reaches the 1.35 s end, so the preview lasts as long as the moving one.
    t.clock.advance(0.15);
    EXPECT_EQ(stage.pose(), CompanionPose::walk);

    t.appearance.setReduceMotion(false);
    ASSERT_TRUE(t.pet->importArtwork(t.artworkFile()));
    // Height and bottom edge are measured at rest, before the press, to have something to compare
    // the squash with.
    const double full = stage.pictureRect().height();
    const double bottom = stage.pictureRect().bottom();
    t.button(QStringLiteral("desk-pet-trick")).click();
    EXPECT_DOUBLE_EQ(stage.squash(), 1);
    t.clock.advance(0.2);
    // A custom picture has no frames of its own, so each step takes 0.06 off its height: step 1
    // gives 0.94 and step 2 gives 0.88.
    EXPECT_NEAR(stage.squash(), 0.94, 1e-9);
    EXPECT_NEAR(stage.pictureRect().height(), full * 0.94, 1e-9);
    // The picture shrinks from the top only; its bottom edge stays put, so the pet does not seem
    // to lift off the ground.
    EXPECT_DOUBLE_EQ(stage.pictureRect().bottom(), bottom);
    t.clock.advance(0.2);
    EXPECT_NEAR(stage.squash(), 0.88, 1e-9);
    // The squash lives in the rectangle it is drawn into; the picture itself stays the imported
    // one.
    EXPECT_EQ(stage.picture(), *t.pet->customImage());
}

TEST(PetHeaderCard, FollowsThePetsStateOffNappingAndOn)
{
    PetTab t;
    t.make();
    auto& trick = t.button(QStringLiteral("desk-pet-trick"));
    auto& nap = t.button(QStringLiteral("desk-pet-nap"));
    auto& toggle = t.button(QStringLiteral("desk-pet-toggle"));
    EXPECT_EQ(trick.text(), skin::trick(CompanionSkin::pip));
    // The trick can be previewed on the card even while the pet is off, whereas a nap needs a pet
    // that is on.
    EXPECT_TRUE(trick.isEnabled());
    EXPECT_FALSE(nap.isEnabled());
    EXPECT_EQ(nap.text(), QStringLiteral("Nap"));
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Show Desk Pet"));
    EXPECT_EQ(t.control<FittedLabel>(QStringLiteral("desk-pet-status")).text(), QStringLiteral("Off"));

    toggle.click();
    EXPECT_TRUE(t.pet->enabled());
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_TRUE(nap.isEnabled());
    EXPECT_EQ(t.control<FittedLabel>(QStringLiteral("desk-pet-status")).text(), t.pet->status());
    // Comparing the label with the pet's own status would also pass if both still said "Off", so
    // that is ruled out separately.
    EXPECT_NE(t.pet->status(), QStringLiteral("Off"));
    nap.click();
    EXPECT_TRUE(t.pet->napping());
    EXPECT_EQ(nap.text(), QStringLiteral("Wake"));
    // A sleeping pet does no tricks, and the stage on the card takes the resting pose along with
    // it.
    EXPECT_FALSE(trick.isEnabled());
    EXPECT_EQ(t.tab->card().stage().pose(), CompanionPose::rest);
    // Off while napping: waking stays possible.
    toggle.click();
    EXPECT_TRUE(nap.isEnabled());

    // Both changes are made on the pet, and the card, the personality picker and the name field
    // must all follow. With no name stored, label and placeholder use the new character's name.
    t.pet->setPersonality(PetPersonality::shy);
    t.pet->setSkin(CompanionSkin::orion);
    EXPECT_EQ(t.control<FittedLabel>(QStringLiteral("desk-pet-kind")).text(), QStringLiteral("Shy · Orion"));
    EXPECT_EQ(t.control<FittedLabel>(QStringLiteral("desk-pet-name")).text(), QStringLiteral("Orion"));
    EXPECT_EQ(t.control<SegmentedControl>(QStringLiteral("pet-personality")).selected(), 2);
    EXPECT_EQ(t.control<QLineEdit>(QStringLiteral("pet-name")).placeholderText(), QStringLiteral("Orion"));
}

// ---- renders -----------------------------------------------------------------------------------

TEST(PetSettingsTab, Renders)
{
    for (const auto finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            PetTab t;
            t.make(finish);
            // Installed before the scheme is set, so the tab's controls take their colours from
            // this appearance.
            auto& environment = ViewEnvironment::install(*t.tab, &t.appearance);
            t.appearance.setColorScheme(scheme);
            Q_UNUSED(environment);
            const QString suffix = QStringLiteral("-%1-%2").arg(
                rawText(finish), scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            t.tab->show();
            QImage shot = grabbed(*t.tab);
            EXPECT_TRUE(shot.save(test::renderPath(QStringLiteral("pet-tab-off") + suffix)));
            // The card stays dark in both schemes.
            const QColor card = shot.pixelColor(30, 30 + 40);
            EXPECT_LT(card.lightnessF(), 0.3);
            // The further pictures are taken for one combination only. Their names carry no
            // suffix, so other rounds would overwrite them.
            if (finish != VeskFinish::graphite || scheme != ColorScheme::dark)
                continue;
            t.pet->setEnabled(true);
            t.pet->setNapping(true);
            EXPECT_TRUE(grabbed(*t.tab).save(test::renderPath(QStringLiteral("pet-tab-napping"))));
            t.pet->setNapping(false);
            ASSERT_TRUE(t.pet->importArtwork(t.artworkFile()));
            t.pet->setAccessory(PetWearable::collar);
            t.pet->select(CompanionDestination::notch());
            // The file does not exist, so this import fails on purpose: it brings up the message
            // row for the picture below while the custom character from before stays.
            EXPECT_TRUE(
                t.pet->importArtwork(test::TestEnvironment::current().makeFolder(QStringLiteral("none")) + "/x.png")
                == false);
            // Twenty-two characters, to show how the card copes with a name that hardly fits.
            t.pet->setName(QStringLiteral("A very long name for a"));
            EXPECT_TRUE(grabbed(*t.tab).save(test::renderPath(QStringLiteral("pet-tab-custom-message"))));
        }
    }
}
