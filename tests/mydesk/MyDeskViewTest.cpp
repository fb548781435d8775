/*
 * Drives the desk page the way a user would, by pressing controls found by object name, and also
 * by changing the controllers behind it. It then compares what the page shows with what the model,
 * the defaults and the undo history hold. State set between install() and open() is in place
 * before the page appears; changes made later test that the open page follows them. The page
 * catches up through the event loop, so settle() stands between a change and the checks that
 * depend on it. Much of the suite is about steps: one user action leaves one step, and choosing a
 * surface leaves none.
 */
#include "app/bar/DesktopBarController.h"
#include "app/dashboard/DeskStarter.h"
#include "app/mydesk/DeskInspectorFrame.h"
#include "app/mydesk/DeskPreview.h"
#include "app/mydesk/DeskPreviewBlock.h"
#include "app/mydesk/DeskSurfaceCards.h"
#include "app/mydesk/OverviewDials.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "shared/OverviewLayout.h"
#include "shared/design/Dial.h"
#include "shared/design/InkText.h"

#include "tests/mydesk/MyDeskFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

namespace vesk::test {
namespace {

class MyDeskPage : public MyDeskFixture {};

// The rows pin the ends and one point between for each height-dependent arrangement. Narrow gains
// 60 from height 600 to 660 but only 20 more up to 1000, so its growth levels off. Overview goes
// 190, 240, 380 over 600, 700 and 1000. Wide gives 350 at both heights. The comparison is exact,
// so a changed factor or limit shows here.
TEST(MyDeskLayout, PreviewMaximaFollowTheWindowHeightExceptInTheWideArrangement)
{
    using A = MyDeskView::Arrangement;
    struct Case {
        A arrangement;
        double windowHeight;
        double maximum;
    };
    const Case cases[] = {
        {A::narrow, 600, 170},
        {A::overview, 600, 190},
        {A::narrow, 1000, 250},
        {A::overview, 1000, 380},
        {A::narrow, 660, 230},
        {A::overview, 700, 240},
        {A::wide, 600, 350},
        {A::wide, 1000, 350},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyDeskView::previewMaximum(c.arrangement, c.windowHeight), c.maximum) << c.windowHeight;
}

// The default order is audio, power, network, storage. Putting storage in slot 0 swaps it with
// audio, because storage already has a dial; cpu has none, so it replaces audio and the rest stay.
// Choosing audio again leaves the order as it was and still records a step.
TEST_F(MyDeskPage, DialChoicesSwapReplaceOrRecordAStepThatChangesNothing)
{
    struct Case {
        Module chosen;
        std::vector<Module> result;
    };
    const Case cases[] = {
        {Module::storage, {Module::storage, Module::power, Module::network, Module::audio}},
        {Module::cpu, {Module::cpu, Module::power, Module::network, Module::storage}},
        {Module::audio, {Module::audio, Module::power, Module::network, Module::storage}},
    };
    for (const Case& c : cases) {
        // The stored layout is removed before install(), so each round starts from the default
        // order and not from the choice the round before left behind.
        defaults->remove(QStringLiteral("vesk-overview-dials"));
        install();
        open();
        click(QStringLiteral("overview-customize-dials"));
        ASSERT_TRUE(shown(QStringLiteral("overview-dial-picker")));
        auto* slot = find<QComboBox>(QStringLiteral("overview-dial-slot-0"));
        ASSERT_NE(slot, nullptr);
        const int index = slot->findText(panelTitle(c.chosen));
        ASSERT_GE(index, 0);
        // QComboBox emits activated only for a user's choice, not when the index is set from code,
        // so the test sends the signal itself.
        emit slot->activated(index);
        // The new dial shows in the change itself, so the page paints once.
        const auto* tile = find<QWidget>(QStringLiteral("overview-dial-") + rawText(c.result.front()));
        ASSERT_NE(tile, nullptr);
        const auto* dial = tile->findChild<Dial*>();
        ASSERT_NE(dial, nullptr);
        EXPECT_TRUE(dial->isVisible()) << rawText(c.chosen).toStdString();
        settle();
        EXPECT_EQ(model->overviewLayout().modules(), c.result) << rawText(c.chosen).toStdString();
        EXPECT_TRUE(history().canUndo()) << "every choice is a step";
        // An unchanged layout is not stored.
        EXPECT_EQ(defaults->contains(QStringLiteral("vesk-overview-dials")), c.chosen != Module::audio);
        EXPECT_TRUE(shown(QStringLiteral("overview-dial-") + rawText(c.result.front())));

        // In the audio round undo and redo both land on the default layout, which shows that the
        // step without a change can be walked over in both directions.
        desk().undo();
        settle();
        EXPECT_EQ(model->overviewLayout(), OverviewLayout());
        desk().redo();
        settle();
        EXPECT_EQ(model->overviewLayout().modules(), c.result);
    }
}

TEST_F(MyDeskPage, ADialTileOpensItsModule)
{
    open();
    click(QStringLiteral("overview-dial-network"));
    // Comparing the whole list also proves that one press opens the module once and opens nothing
    // else.
    EXPECT_EQ(opened, std::vector{Module::network});
}

TEST_F(MyDeskPage, TheOverviewUndoShowsOnlyWithAStepAndUndoesIt)
{
    open();
    EXPECT_FALSE(shown(QStringLiteral("desk-home-undo")));
    // The bar's state is noted before the press, because the undo must bring back the notch tab
    // and leave the bar as it was.
    const bool barOn = panel->desktopBar().enabled();
    click(QStringLiteral("desk-remove-notch"));
    EXPECT_FALSE(panel->showsNotchTab());
    ASSERT_TRUE(shown(QStringLiteral("desk-home-undo")));
    click(QStringLiteral("desk-home-undo"));
    EXPECT_TRUE(panel->showsNotchTab());
    EXPECT_EQ(panel->desktopBar().enabled(), barOn);
    EXPECT_FALSE(shown(QStringLiteral("desk-home-undo")));
}

// Two places handle Ctrl+Z: a text field while it has the focus, and the window otherwise. The
// player's switch serves as the probe, since it stays off as long as the desk's step has not been
// taken back.
TEST_F(MyDeskPage, SwitchingOffInEditModeIsUndoneByTheUndoKeyButNotFromATextField)
{
    install();
    // Switching on through the controller before the page opens leaves no step. The single undo
    // further down therefore empties the history.
    player->setEnabled(true);
    open(true, DeskSurface::music);
    // The same check box is read again after the pet surface has been shown and left, so the page
    // has to keep this widget while the surface changes.
    auto* toggle = find<QCheckBox>(QStringLiteral("desk-surface-enabled"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    settle();
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(button(QStringLiteral("desk-move-left"))->isEnabled());
    EXPECT_EQ(desk().previewBlock().hint().text(), QStringLiteral("Turn it on to see it on your desk."));

    // The pet's name field keeps Ctrl+Z for its own text.
    board->setSelectedSurface(DeskSurface::pet);
    settle();
    auto* name = find<QLineEdit>(QStringLiteral("pet-name"));
    ASSERT_NE(name, nullptr);
    window->activateWindow();
    name->setFocus();
    // setText clears the line edit's own undo history, so the field has nothing to take back when
    // the key comes. Even then the key must not pass on to the desk's undo, and the player stays
    // off.
    name->setText(QStringLiteral("Mo"));
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(player->enabled());
    EXPECT_TRUE(history().canUndo());

    board->setSelectedSurface(DeskSurface::music);
    settle();
    // The focus has to leave the text field first; with a button focused the window's own undo
    // answers the key.
    button(QStringLiteral("my-desk-undo"))->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(history().canUndo());
    EXPECT_TRUE(button(QStringLiteral("my-desk-redo"))->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_FALSE(player->enabled());
}

// Visibility is asked relative to the window, so the answer depends on what the page has hidden
// and not on whether the window is on screen. The order is checked through the y positions of the
// notch and bar cards.
TEST_F(MyDeskPage, TheCardsListWhatIsOnInOrderWithTheInvitationWhenNothingIs)
{
    install();
    panel->setNotchEnabled(false);
    open();
    EXPECT_TRUE(shown(QStringLiteral("desk-invitation")));
    EXPECT_FALSE(desk().cards().note().isVisibleTo(window.get()));
    for (const DeskSurface surface : deskSurfaces::allCases)
        EXPECT_FALSE(desk().cards().card(surface)->isVisibleTo(window.get()));

    // Two on: no invitation, the note, the cards in desk order whatever was switched on first.
    panel->desktopBar().setEnabled(true);
    panel->setNotchEnabled(true);
    settle();
    EXPECT_FALSE(shown(QStringLiteral("desk-invitation")));
    EXPECT_TRUE(desk().cards().note().isVisibleTo(window.get()));
    const QWidget* notch = desk().cards().card(DeskSurface::notch);
    const QWidget* bar = desk().cards().card(DeskSurface::bar);
    ASSERT_TRUE(notch->isVisibleTo(window.get()) && bar->isVisibleTo(window.get()));
    EXPECT_LT(notch->y(), bar->y());

    // Removing the bar is one step; undo brings its card back under the notch's.
    click(QStringLiteral("desk-remove-bar"));
    EXPECT_FALSE(panel->desktopBar().enabled());
    EXPECT_FALSE(bar->isVisibleTo(window.get()));
    EXPECT_EQ(board->selectedSurface(), DeskSurface::music) << "removing does not choose";
    EXPECT_TRUE(undoneOnce());
    EXPECT_TRUE(panel->desktopBar().enabled());
    settle();
    EXPECT_LT(notch->y(), bar->y());
}

// A desk applied sets every owner in turn; the page follows the whole change once, and then shows it.
TEST_F(MyDeskPage, ADeskAppliedIsFollowedOnceAndShownWhole)
{
    install();
    panel->setNotchEnabled(false);
    open();
    ASSERT_TRUE(shown(QStringLiteral("desk-invitation")));
    QSignalSpy followed(&desk(), &MyDeskView::changed);
    // Applying changes several owners in one call. The count is still 0 when it returns and 1
    // after settle(), so the page folds those changes into one follow-up on the event loop and
    // does not rebuild once for each owner.
    ASSERT_TRUE(deskStarters::apply(DeskStarter::music, *panel, history()));
    EXPECT_EQ(followed.count(), 0) << "followed inside the change";
    settle();
    EXPECT_EQ(followed.count(), 1);
    EXPECT_FALSE(shown(QStringLiteral("desk-invitation")));
    for (const DeskSurface surface : {DeskSurface::notch, DeskSurface::music, DeskSurface::bar})
        EXPECT_TRUE(desk().cards().card(surface)->isVisibleTo(window.get())) << rawText(surface).toStdString();
    // The expected number is read from the bar itself, so the check holds whatever modules the
    // starter puts there.
    EXPECT_EQ(desk().cards().status(DeskSurface::bar),
        QString::number(panel->desktopBar().modules().size()) + QStringLiteral(" instruments"));

    EXPECT_TRUE(undoneOnce());
    settle();
    // The undo puts several owners back as well and must again cost one signal, which takes the
    // count from 1 to 2.
    EXPECT_EQ(followed.count(), 2);
    EXPECT_TRUE(shown(QStringLiteral("desk-invitation")));
}

TEST_F(MyDeskPage, TheInvitationOpensTheLibrary)
{
    install();
    panel->setNotchEnabled(false);
    open();
    click(QStringLiteral("desk-explore-library"));
    EXPECT_EQ(model->deskPage(), DeskPage::library);
}

TEST_F(MyDeskPage, CardStatusLinesCountInstrumentsNameTheLayoutAndThePet)
{
    install();
    player->setEnabled(true);
    player->setLayout(DesktopMusicLayout::vertical);
    panel->desktopBar().setEnabled(true);
    panel->pet().setEnabled(true);
    open();
    // The modules and the pet's name change after the page is open, so the status lines must
    // follow live changes and not only read the state once.
    panel->layouts().replaceDeskModules({Module::cpu});
    panel->pet().setName(QStringLiteral("Biscuit"));
    settle();
    const DeskSurfaceCards& cards = desk().cards();
    EXPECT_EQ(cards.status(DeskSurface::notch), QStringLiteral("1 instruments"));
    EXPECT_EQ(cards.status(DeskSurface::music), QStringLiteral("Mini"));
    EXPECT_EQ(cards.status(DeskSurface::bar),
        QString::number(panel->desktopBar().modules().size()) + QStringLiteral(" instruments"));
    EXPECT_EQ(cards.status(DeskSurface::pet), QStringLiteral("Biscuit"));
    // status() and the label on the card are checked apart, since a right string could still fail
    // to reach the widget.
    auto* status = cards.card(DeskSurface::notch)->findChild<QLabel*>(QStringLiteral("desk-card-status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("1 instruments"));

    click(QStringLiteral("desk-edit-pet"));
    EXPECT_EQ(board->selectedSurface(), DeskSurface::pet);
    EXPECT_TRUE(board->deskEditing());
    EXPECT_FALSE(history().canUndo()) << "choosing is no desk change";
}

TEST_F(MyDeskPage, TheWindowHeightFollowsOnlyTheDashboardWindow)
{
    open();
    EXPECT_EQ(desk().windowHeight(), window->frameGeometry().height());
    // A second top-level window takes two heights, 300 and then 1200. If the page listened to
    // resizes of windows in general, the second would raise its stored height and with it the
    // limit of the preview.
    QWidget other;
    other.setObjectName(QStringLiteral("settings"));
    other.resize(400, 300);
    other.show();
    settle();
    other.resize(400, 1200);
    settle();
    EXPECT_EQ(desk().windowHeight(), window->frameGeometry().height());

    window->resize(1080, 600);
    settle();
    EXPECT_EQ(desk().windowHeight(), window->frameGeometry().height());
    // The expected limit is computed from the height the page has just taken in, frame included,
    // so this ties the resize to the canvas and not only to the stored number.
    EXPECT_EQ(desk().previewBlock().maximumCanvasHeight(),
        MyDeskView::previewMaximum(MyDeskView::Arrangement::overview, desk().windowHeight()));
}

// The group's open state belongs to the surface being edited: a selection that names the current
// surface is no change, while a different one closes the group.
TEST_F(MyDeskPage, TheAdvancedGroupClosesOnANewSurfaceAndStaysOnTheSameOne)
{
    open(true, DeskSurface::notch);
    desk().setAdvanced(true);
    board->setSelectedSurface(DeskSurface::notch);
    settle();
    EXPECT_TRUE(desk().advanced()) << "choosing the same surface again";
    board->setSelectedSurface(DeskSurface::bar);
    settle();
    EXPECT_FALSE(desk().advanced());
}

// The chosen display is kept apart from the display in use. When the chosen one goes, screen()
// falls back to the primary but the choice is not overwritten, so adding the display again brings
// HDMI-1 back without a new pick.
TEST_F(MyDeskPage, AChosenDisplayThatLeavesFallsBackAndReturnsWhileThePageStays)
{
    install();
    screens.addDisplay(secondDisplay());
    open();
    EXPECT_EQ(desk().selectedDisplay(), primary().id) << "remembered on appearance";
    auto& picker = desk().previewBlock().picker();
    ASSERT_TRUE(picker.isVisibleTo(window.get()));
    EXPECT_FALSE(desk().previewBlock().screenName().isVisibleTo(window.get()));
    ASSERT_EQ(picker.count(), 2);
    EXPECT_EQ(picker.itemText(1), QStringLiteral("Studio Display"));
    emit picker.activated(1);
    settle();
    EXPECT_EQ(desk().screen()->id, QStringLiteral("HDMI-1"));
    EXPECT_EQ(desk().preview().screen()->id, QStringLiteral("HDMI-1"));

    screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
    settle();
    EXPECT_EQ(desk().screen()->id, primary().id);
    // With one display left there is nothing to choose, so the picker gives way to a plain line
    // with the screen's name.
    EXPECT_EQ(desk().previewBlock().screenName().text(), primary().localizedName);
    EXPECT_FALSE(picker.isVisibleTo(window.get()));
    screens.addDisplay(secondDisplay());
    settle();
    EXPECT_EQ(desk().screen()->id, QStringLiteral("HDMI-1"));
}

TEST_F(MyDeskPage, EditModeIsWideWhileTheWidthHoldsPreviewAndInspector)
{
    open(true, DeskSurface::bar, {1080, 760});
    EXPECT_EQ(desk().arrangement(), MyDeskView::Arrangement::wide);
    EXPECT_EQ(desk().inspector().width(), 320);
    EXPECT_LT(desk().previewBlock().x() + desk().previewBlock().width(), desk().inspector().x());
    EXPECT_EQ(find<InkText>(QStringLiteral("my-desk-editing"))->text(), QStringLiteral("Editing Desktop Bar"));
    render(QStringLiteral("my-desk-edit-wide"));

    window->resize(840, 760);
    settle();
    // The arrangement is decided by the page's own width, which is not the window's 840. This
    // guard makes sure the resize really went under the limit before the narrow layout is
    // expected.
    ASSERT_LT(desk().width(), MyDeskView::wideWidth);
    EXPECT_EQ(desk().arrangement(), MyDeskView::Arrangement::narrow);
    // Narrow stacks the two parts: the inspector moves below the preview and takes the page's full
    // width in place of the fixed 320.
    EXPECT_GT(desk().inspector().y(), desk().previewBlock().y());
    EXPECT_EQ(desk().inspector().width(), desk().width());
    render(QStringLiteral("my-desk-edit-narrow"));
}

} // namespace
} // namespace vesk::test
