/*
 * Exercises the sheets that greet a new user: the desk setup with its three starters, the
 * three-step welcome, and the message and banner they leave on My Desk. A test reopens the offer,
 * asks the model for a sheet, finds the view inside the dialog and drives it by keys, clicks or
 * direct calls. It then compares the live desk, the undo history, the chosen player, the pet and
 * the offer with what they were before. Calls to settle or advance come between an action and its
 * check wherever the result needs the event loop or an animation.
 */
#include "app/dashboard/DashboardSheets.h"
#include "app/dashboard/DeskPageCards.h"
#include "app/dashboard/DeskSetupPreview.h"
#include "app/dashboard/DeskSetupProgress.h"
#include "app/dashboard/DeskSetupView.h"
#include "app/dashboard/WelcomeView.h"
#include "app/desk/DeskLayoutsView.h"
#include "app/desk/SmartLayoutsView.h"
#include "app/music/MusicPresentationPreview.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Dial.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"

#include "tests/dashboard/DashboardFixture.h"
#include "tests/mydesk/MyDeskFixture.h"

#include "app/tools/launcher/LauncherModel.h"

#include <QDialog>
#include <QTest>

namespace vesk::test {
namespace {

// The sheets over a dashboard on the desk's real owners, for a user still offered the setup.
class StarterSheets : public MyDeskFixture {
protected:
    // Opens the board and then makes the user new again: the offer is marked as not completed and
    // any sheet already asked for is taken away, so each test starts with no sheet showing. Loops
    // call it once per pass to undo what the pass before completed.
    void openFirstRun(bool editing = false)
    {
        open(editing);
        panel->setupProgress().setCompleted(false);
        model->setDashboardSheet(std::nullopt);
        settle();
    }

    QDialog* dialog() const { return board->sheets().dialog(); }
    template <typename View>
    View* sheet(DashboardSheet which)
    {
        model->setDashboardSheet(which);
        settle();
        return dialog() ? dialog()->findChild<View*>() : nullptr;
    }
    // A key pressed where the sheet's window has its focus, as a user types.
    void press(QWidget& view, Qt::Key key)
    {
        // The key goes to the focused widget only if that lies inside the view; otherwise the view
        // gets it. This way a button with the focus has the first say, as it would for a user.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && view.isAncestorOf(target) ? target : &view, key);
        settle();
    }
    // Both sides have to agree: the dialog is gone and the model no longer asks for one.
    bool sheetClosed() const { return !dialog() && !model->dashboardSheet(); }
};

// Walks through all three starters and checks the miniature, the texts and the cards. The real
// desk, its undo history and the offer must be untouched at the end.
TEST_F(StarterSheets, TheSetupSheetPreviewsEachStarterAndChoosingChangesNothingOnTheDesk)
{
    openFirstRun();
    const DeskArrangement before = live();
    auto* setup = sheet<DeskSetupView>(DashboardSheet::setup);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->width(), DeskSetupView::sheetWidth);
    EXPECT_EQ(setup->preview().size(), QSize(648, 225));
    EXPECT_EQ(setup->choice(), DeskStarter::music) << "every opening starts on music";

    struct Case {
        DeskStarter starter;
        bool notch, player, focusCard;
        std::vector<QString> bar;
    };
    // Music comes last because the sheet opens on it; this way every click in the loop really
    // changes the choice.
    const std::vector<Case> cases{
        {DeskStarter::work, true, false, true,
            {QStringLiteral("timer"), QStringLiteral("clock"), QStringLiteral("sparkles")}},
        {DeskStarter::minimal, false, false, false, {QStringLiteral("clock"), QStringLiteral("speaker.wave.2")}},
        {DeskStarter::music, true, true, false,
            {QStringLiteral("music.note"), QStringLiteral("speaker.wave.2"), QStringLiteral("clock")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.starter).toStdString());
        setup->card(c.starter).click();
        // Lets the change of cards and preview finish, so the checks below see the final state and
        // not one in the middle.
        advance(1);
        const DeskSetupPreview& preview = setup->preview();
        EXPECT_EQ(setup->choice(), c.starter);
        EXPECT_EQ(!preview.notchFrame().isEmpty(), c.notch);
        EXPECT_EQ(preview.player().isVisibleTo(setup), c.player);
        EXPECT_EQ(!preview.focusCardFrame().isEmpty(), c.focusCard);
        EXPECT_EQ(DeskSetupPreview::barSymbols(c.starter), c.bar);
        // Three dials of the four, in slot order; the strip, tray, bar and label stay.
        const auto dials = deskStarters::dials(c.starter);
        // The order is part of the check: each dial is compared with the starter's module at the
        // same position.
        for (std::size_t i = 0; i < preview.dials().size(); ++i)
            EXPECT_EQ(preview.dials()[i]->module(), dials[i]);
        EXPECT_FALSE(preview.dialTrayFrame().isEmpty());
        EXPECT_FALSE(preview.barFrame().isEmpty());
        EXPECT_EQ(preview.accessibleName(),
            deskStarters::title(c.starter) + QStringLiteral(" desk preview. ") + deskStarters::detail(c.starter));
        EXPECT_EQ(setup->detail(), deskStarters::detail(c.starter));
        // The cards behave as one choice: exactly the clicked one is checked.
        for (DeskStarter other : deskStarters::allCases)
            EXPECT_EQ(setup->card(other).isChecked(), other == c.starter);
    }
    EXPECT_EQ(DeskSetupPreview::accessibleText(DeskStarter::work),
        QStringLiteral("Work desk preview. Calendar + Focus in the notch, with your session and clock along the "
                       "desktop."));
    EXPECT_EQ(live(), before);
    EXPECT_FALSE(history().canUndo());
    EXPECT_TRUE(panel->setupProgress().shouldOffer());
}

// Compares the turning of the cards with and without motion, from the same click on Work while
// Music is chosen.
TEST_F(StarterSheets, CardsTurnOver018SecondsOrAtOnceUnderReducedMotion)
{
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "motion");
        desktop.setReduceMotion(reduced);
        openFirstRun();
        auto* setup = sheet<DeskSetupView>(DashboardSheet::setup);
        ASSERT_NE(setup, nullptr);
        setup->card(DeskStarter::work).click();
        settle();
        // Half way through, the progress only has to lie between 0.2 and 0.8, which leaves room
        // for the easing curve. Under reduced motion it must already be at its end.
        advance(DeskSetupView::cardDuration / 2);
        if (reduced) {
            EXPECT_EQ(setup->cardProgress(DeskStarter::work), 1);
            EXPECT_EQ(setup->cardProgress(DeskStarter::music), 0);
        } else {
            EXPECT_GT(setup->cardProgress(DeskStarter::work), 0.2);
            EXPECT_LT(setup->cardProgress(DeskStarter::work), 0.8);
        }
        // One and a half durations have passed by now, so both modes must have reached the same
        // end.
        advance(DeskSetupView::cardDuration);
        EXPECT_EQ(setup->cardProgress(DeskStarter::work), 1);
        EXPECT_EQ(setup->cardProgress(DeskStarter::music), 0);
        // Closes the sheet so that the next pass opens a new one.
        dialog()->reject();
        settle();
    }
}

// Applies each starter from the keyboard, checks where the user ends up, and then takes it back
// with the Undo in the message.
TEST_F(StarterSheets, ReturnUsesTheChosenDeskAndMyDeskOpensEditingItsItemUnderTheMessage)
{
    struct Case {
        DeskStarter starter;
        DeskSurface surface;
        const char* message;
    };
    // Music opens editing on the music surface, while the other two open on the bar.
    for (const Case& c : {Case{DeskStarter::work, DeskSurface::bar, "Work desk applied."},
             Case{DeskStarter::music, DeskSurface::music, "Music desk applied."},
             Case{DeskStarter::minimal, DeskSurface::bar, "Minimal desk applied."}}) {
        SCOPED_TRACE(c.message);
        openFirstRun();
        // Starts from the Layouts page, so that arriving on the desk page shows that applying a
        // starter moved there.
        model->setDeskPage(DeskPage::layouts);
        settle();
        const DeskArrangement before = live();
        auto* setup = sheet<DeskSetupView>(DashboardSheet::setup);
        ASSERT_NE(setup, nullptr);
        setup->card(c.starter).click();
        press(*setup, Qt::Key_Return);

        EXPECT_TRUE(sheetClosed());
        EXPECT_FALSE(panel->setupProgress().shouldOffer());
        // The completed offer must also be written to the stored settings, not just kept in
        // memory.
        EXPECT_EQ(defaults->boolean(DeskSetupProgress::storageKey), true);
        EXPECT_EQ(board->setupMessage(), QString::fromUtf8(c.message));
        EXPECT_TRUE(board->deskEditing());
        EXPECT_EQ(board->selectedSurface(), c.surface);
        EXPECT_EQ(board->page()->identity(), QStringLiteral("deskoverview"));
        EXPECT_EQ(board->crossFade(), nullptr) << "opened without animation";
        EXPECT_TRUE(shown(QStringLiteral("desk-starter-message")));
        EXPECT_FALSE(shown(QStringLiteral("desk-starter-banner")));
        auto* strip = find<SetupMessageStrip>(QStringLiteral("desk-starter-message"));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->message().text(), QString::fromUtf8(c.message));
        EXPECT_TRUE(strip->undoButton().isEnabled());
        EXPECT_EQ(live().playerEnabled, c.starter == DeskStarter::music);

        // Undo in the message puts the desk back and takes the message away.
        click(QStringLiteral("desk-starter-undo"));
        // Undo is not expected to restore the dashboard part of the arrangement, so that part is
        // copied from the old state before the whole is compared.
        DeskArrangement undone = live();
        undone.dashboard = before.dashboard;
        EXPECT_EQ(undone, before);
        EXPECT_EQ(board->setupMessage(), std::nullopt);
        EXPECT_FALSE(shown(QStringLiteral("desk-starter-message")));
    }
}

// Covers the two ways out without applying anything. The keep button ends the offer, while Escape
// leaves it open for another time; neither touches the desk.
TEST_F(StarterSheets, KeepingTheCurrentDeskClosesTheOfferAndChangesNothing)
{
    openFirstRun();
    const DeskArrangement before = live();
    auto* setup = sheet<DeskSetupView>(DashboardSheet::setup);
    ASSERT_NE(setup, nullptr);
    // Another starter is chosen first, to show that keeping the desk ignores the choice.
    setup->card(DeskStarter::minimal).click();
    setup->keepButton().click();
    settle();
    EXPECT_TRUE(sheetClosed());
    EXPECT_FALSE(panel->setupProgress().shouldOffer());
    EXPECT_EQ(live(), before);
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(board->setupMessage(), std::nullopt);

    // Closed any other way, the sheet changes nothing and the offer stays as it was.
    panel->setupProgress().setCompleted(false);
    // The offer was reopened just above, so whether it is still open after Escape tells the two
    // ways out apart.
    setup = sheet<DeskSetupView>(DashboardSheet::setup);
    ASSERT_NE(setup, nullptr);
    press(*setup, Qt::Key_Escape);
    EXPECT_TRUE(sheetClosed());
    EXPECT_TRUE(panel->setupProgress().shouldOffer());
    EXPECT_EQ(live(), before);
}

// Follows the banner and the message through editing, and then checks what the Layouts page is
// made of.
TEST_F(StarterSheets, MyDeskShowsTheBannerOutsideEditingAndTheMessageUntilUndoneOrDismissed)
{
    open();
    EXPECT_TRUE(shown(QStringLiteral("desk-starter-banner")));
    EXPECT_FALSE(shown(QStringLiteral("desk-starter-message")));
    click(QStringLiteral("desk-open-setup"));
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::setup);
    ASSERT_NE(dialog(), nullptr);
    dialog()->reject();
    settle();

    board->setDeskEditing(true);
    settle();
    EXPECT_FALSE(shown(QStringLiteral("desk-starter-banner")));
    board->setDeskEditing(false);
    settle();
    EXPECT_TRUE(shown(QStringLiteral("desk-starter-banner")));

    // With nothing to undo, Undo is off and the dismiss button still clears the message.
    board->setSetupMessage(QStringLiteral("Music desk applied."));
    settle();
    EXPECT_TRUE(shown(QStringLiteral("desk-starter-message")));
    // The message was set by hand and no starter was applied, so the history holds nothing to
    // undo.
    EXPECT_FALSE(button(QStringLiteral("desk-starter-undo"))->isEnabled());
    EXPECT_EQ(
        button(QStringLiteral("desk-starter-dismiss"))->accessibleName(), QStringLiteral("Dismiss setup message"));
    click(QStringLiteral("desk-starter-dismiss"));
    EXPECT_EQ(board->setupMessage(), std::nullopt);
    EXPECT_FALSE(shown(QStringLiteral("desk-starter-message")));

    // The Layouts page: the saved layouts, the sessions card and the automatic layouts.
    model->setDeskPage(DeskPage::layouts);
    settle();
    const auto& pieces = board->page()->pieces();
    // The size is checked before the pieces are indexed. The casts below then check both the kind
    // and the order, since a wrong kind gives null.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NE(dynamic_cast<DeskLayoutsView*>(pieces[0]), nullptr);
    EXPECT_NE(dynamic_cast<DeskSessionsCard*>(pieces[1]), nullptr);
    EXPECT_NE(dynamic_cast<SmartLayoutsView*>(pieces[2]), nullptr);
    click(QStringLiteral("overview-desk-sessions"));
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::sessions);
}

// The welcome sheet's rows, each on a fresh first run.
TEST_F(StarterSheets, EscapeSkipsFromAnyStepAndLeavesWhatItHasNotDone)
{
    // Each pass opens a new welcome and walks to its step, so Escape is tried from every one of
    // them.
    for (int step = 0; step < WelcomeView::steps; ++step) {
        SCOPED_TRACE(step);
        openFirstRun();
        const DeskArrangement before = live();
        const MusicSource source = model->services().musicSource();
        auto* welcome = sheet<WelcomeView>(DashboardSheet::welcome);
        ASSERT_NE(welcome, nullptr);
        // The two conditions add up: step 1 needs the first call, and step 2 needs both in this
        // order.
        if (step >= 1)
            welcome->notNow();
        if (step >= 2)
            welcome->continuePet();
        settle();
        // Read after the walk and not before it, because continuing from the pet step may itself
        // change the pet. Escape must then leave this value alone.
        const bool petOn = panel->pet().enabled();
        press(*welcome, Qt::Key_Escape);
        EXPECT_TRUE(sheetClosed());
        // Unlike Escape in the setup sheet, skipping the welcome ends the offer.
        EXPECT_FALSE(panel->setupProgress().shouldOffer());
        EXPECT_EQ(model->services().musicSource(), source);
        EXPECT_EQ(panel->pet().enabled(), petOn);
        // The arrangement is compared only when no step has been taken, since the later passes
        // have already walked through some of the flow.
        if (step == 0) {
            EXPECT_EQ(live(), before);
        }
    }
}

// Presses Return through the whole welcome and checks after each press what that step, and no
// later one, has done.
TEST_F(StarterSheets, ReturnWalksTheStepsSettingUpTheMusicDeskPlayerAndPetThenTheLauncher)
{
    openFirstRun();
    launcher.install(*panel, *model);
    model->services().selectMusicSource(MusicSource::spotify);
    // The pet is switched off and given another character, so the changes made by the second step
    // can be seen.
    panel->pet().setEnabled(false);
    panel->pet().setSkin(CompanionSkin::clover);
    settle();
    auto* welcome = sheet<WelcomeView>(DashboardSheet::welcome);
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->width(), WelcomeView::sheetWidth);
    // Spotify is chosen but not installed here: the desktop's player is chosen in its place.
    EXPECT_FALSE(welcome->spotifyInstalled());
    EXPECT_EQ(welcome->source(), MusicSource::appleMusic);
    auto* spotify = welcome->findChild<QAbstractButton*>(QStringLiteral("welcome-spotify"));
    ASSERT_NE(spotify, nullptr);
    EXPECT_FALSE(spotify->isEnabled());
    // The sheet starts with Pip chosen although the panel holds Clover, and continuing applies
    // that choice.
    EXPECT_EQ(welcome->pet(), CompanionSkin::pip);

    press(*welcome, Qt::Key_Return);
    EXPECT_EQ(welcome->step(), 1);
    EXPECT_EQ(model->services().musicSource(), MusicSource::appleMusic);
    EXPECT_EQ(panel->layouts().presets().selectedID, QStringLiteral("music"));
    EXPECT_TRUE(live().playerEnabled);
    EXPECT_TRUE(history().canUndo()) << "the music desk is one undo step";
    EXPECT_TRUE(panel->setupProgress().shouldOffer()) << "the flow has not ended";

    press(*welcome, Qt::Key_Return);
    EXPECT_EQ(welcome->step(), 2);
    EXPECT_TRUE(panel->pet().enabled());
    EXPECT_EQ(panel->pet().skin(), CompanionSkin::pip);
    EXPECT_EQ(welcome->hint(), QString()) << "the hot key is registered";

    bool closedFirst = false;
    // Notes whether the dialog had gone when the launcher appeared. The welcome is the
    // connection's context, so the lambda is not called once the welcome is destroyed; the check
    // below therefore also accepts a welcome that no longer exists.
    QObject::connect(&launcher, &LauncherController::shownChanged, welcome, [&] { closedFirst = !dialog(); });
    QPointer<WelcomeView> alive(welcome);
    press(*welcome, Qt::Key_Return);
    EXPECT_TRUE(sheetClosed());
    ASSERT_TRUE(launcher.isShown());
    EXPECT_EQ(launcher.model()->page(), LauncherPage::search);
    EXPECT_TRUE(closedFirst || !alive) << "the sheet closes before the launcher opens";
    EXPECT_FALSE(panel->setupProgress().shouldOffer());
}

// Choosing no pet has to switch the pet off without losing which character it was, so that
// switching it on again brings the same one back.
TEST_F(StarterSheets, NoPetSwitchesThePetOffAndKeepsItsCharacter)
{
    openFirstRun();
    panel->pet().setSkin(CompanionSkin::relay);
    panel->pet().setEnabled(true);
    auto* welcome = sheet<WelcomeView>(DashboardSheet::welcome);
    ASSERT_NE(welcome, nullptr);
    // Leaves the music step without applying it, so neither a preset nor an undo step may appear.
    welcome->notNow();
    EXPECT_EQ(panel->layouts().presets().selectedID, std::nullopt) << "Not now leaves the desk";
    EXPECT_FALSE(history().canUndo());
    welcome->findChild<QAbstractButton*>(QStringLiteral("welcome-pet-none"))->click();
    EXPECT_EQ(welcome->pet(), std::nullopt);
    EXPECT_TRUE(panel->pet().enabled()) << "a card changes nothing before Continue";
    welcome->continuePet();
    settle();
    EXPECT_FALSE(panel->pet().enabled());
    EXPECT_EQ(panel->pet().skin(), CompanionSkin::relay);
    welcome->done();
    settle();
    EXPECT_TRUE(sheetClosed());
    EXPECT_FALSE(panel->setupProgress().shouldOffer());
}

// Opens the welcome again for a user whose offer is over. Continuing from the music step may then
// change the player, but no longer sets up the music desk.
TEST_F(StarterSheets, AWelcomeTourAfterTheOfferChangesThePlayerButNotTheDesk)
{
    // Installed before the board opens, so that the player's card can be chosen in this test.
    applications.install(QStringLiteral("spotify.desktop"), QStringLiteral("Spotify"));
    open();
    ASSERT_FALSE(panel->setupProgress().shouldOffer());
    const auto presets = panel->layouts().presets();
    const DeskArrangement before = live();
    panel->showDashboardSheet(DashboardSheet::welcome);
    settle();
    // The sheet was asked for through the panel here, so the view is looked up by hand and not
    // with the helper that goes through the model.
    auto* welcome = dialog() ? dialog()->findChild<WelcomeView*>() : nullptr;
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(welcome->spotifyInstalled());
    welcome->findChild<QAbstractButton*>(QStringLiteral("welcome-spotify"))->click();
    EXPECT_EQ(model->services().musicSource(), MusicSource::appleMusic) << "a card changes nothing before Continue";
    welcome->continueMusic();
    settle();
    EXPECT_EQ(model->services().musicSource(), MusicSource::spotify);
    EXPECT_EQ(panel->layouts().presets(), presets);
    EXPECT_EQ(live().playerEnabled, before.playerEnabled);
    EXPECT_FALSE(history().canUndo());
    welcome->skip();
    settle();
    EXPECT_TRUE(sheetClosed());
    EXPECT_EQ(defaults->boolean(DeskSetupProgress::storageKey), true);
}

// Moves from the first step to the second and follows both the marks and the cross-fade. With
// reduced motion there is no fade at all, not even right after the change.
TEST_F(StarterSheets, TheStepMarksMoveOver02SecondsOrAtOnceUnderReducedMotion)
{
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "motion");
        desktop.setReduceMotion(reduced);
        openFirstRun();
        auto* welcome = sheet<WelcomeView>(DashboardSheet::welcome);
        ASSERT_NE(welcome, nullptr);
        welcome->notNow();
        settle();
        if (reduced) {
            EXPECT_EQ(welcome->marksPosition(), 1);
            EXPECT_EQ(welcome->fadeOpacity(), std::nullopt);
        } else {
            advance(WelcomeView::stepDuration / 2);
            EXPECT_GT(welcome->marksPosition(), 0.2);
            EXPECT_LT(welcome->marksPosition(), 0.8);
            // An empty value means that no fade is running, so half way through there must be one.
            ASSERT_TRUE(welcome->fadeOpacity());
        }
        advance(WelcomeView::stepDuration);
        EXPECT_EQ(welcome->marksPosition(), 1);
        EXPECT_EQ(welcome->fadeOpacity(), std::nullopt);
        EXPECT_EQ(welcome->title(), QStringLiteral("Pick a companion."));
        dialog()->reject();
        settle();
    }
}

TEST_F(StarterSheets, AHeldShortcutIsNamedOnTheLauncherStep)
{
    openFirstRun();
    launcher.install(*panel, *model);
    // The key is marked as taken first, and switching it off and on makes the launcher ask again
    // and be refused.
    launcherParts.keys.setHeldElsewhere(platform::keys::Chord{0x0020, platform::keys::alt}, true);
    launcher.setHotKeyEnabled(false);
    launcher.setHotKeyEnabled(true);
    auto* welcome = sheet<WelcomeView>(DashboardSheet::welcome);
    ASSERT_NE(welcome, nullptr);
    welcome->notNow();
    welcome->continuePet();
    settle();
    ASSERT_TRUE(launcher.hotKeyFailed());
    EXPECT_EQ(welcome->hint(),
        QStringLiteral("Another app already uses this shortcut. The Launcher is also in the tray menu."));
    welcome->tryLauncher();
    settle();
    EXPECT_TRUE(launcher.isShown()) << "the launcher opens all the same";
}

// Every text of the two sheets, as drawn.
QStringList textsOf(const QWidget& sheet)
{
    // Gathers texts from every descendant, hidden ones included, but not the accessible name of
    // the sheet itself. One widget can add the same text more than once, which does no harm since
    // the list is only searched.
    QStringList texts;
    for (const auto* label : sheet.findChildren<InkText*>())
        texts << label->text();
    for (const auto* label : sheet.findChildren<FittedLabel*>())
        texts << label->text();
    for (const auto* button : sheet.findChildren<QAbstractButton*>())
        texts << button->text() << button->accessibleName();
    for (const auto* view : sheet.findChildren<QWidget*>())
        texts << view->accessibleName();
    return texts;
}

TEST_F(StarterSheets, TheSheetsSpeakOfThisDesktop)
{
    openFirstRun();
    QStringList texts;
    auto* setup = sheet<DeskSetupView>(DashboardSheet::setup);
    ASSERT_NE(setup, nullptr);
    for (DeskStarter starter : deskStarters::allCases) {
        // Chooses each starter in turn, because the preview and the detail text change with the
        // choice.
        setup->choose(starter);
        texts << textsOf(*setup) << deskStarters::subtitle(starter) << deskStarters::detail(starter);
    }
    auto* welcome = sheet<WelcomeView>(DashboardSheet::welcome);
    ASSERT_NE(welcome, nullptr);
    for (int step = 0; step < WelcomeView::steps; ++step) {
        texts << textsOf(*welcome) << welcome->title() << welcome->subtitle() << welcome->hint();
        // Moves on after the texts are taken. The last step has nowhere to go, so it needs no
        // branch.
        if (step == 0)
            welcome->notNow();
        else if (step == 1)
            welcome->continuePet();
    }
    // Two known texts must be there, which shows that the search for unwanted words below does not
    // pass on a list that lacks them.
    EXPECT_TRUE(texts.contains(QStringLiteral("It walks along your panel and dances to your music.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Alt and Space")));
    // as_const keeps the range loop from detaching the shared list. The search minds case and also
    // matches inside longer words.
    for (const QString& text : std::as_const(texts))
        for (const char* word : {"Mac", "Dock", "menu bar", "Option", "Shortcuts", "permission to"})
            EXPECT_FALSE(text.contains(QLatin1String(word))) << text.toStdString();
}

// Draws every starter and every step in all four looks and checks a few pixels in each for the
// ground, the ring and the marks.
TEST_F(StarterSheets, RendersEachStarterAndWelcomeStepInBothFinishesAndSchemes)
{
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString look = rawText(finish) + u'-' + schemeName(scheme);
            SCOPED_TRACE(look.toStdString());
            desktop.setColorScheme(scheme);
            openFirstRun();
            model->setFinish(finish);
            settle();
            auto* setup = sheet<DeskSetupView>(DashboardSheet::setup);
            ASSERT_NE(setup, nullptr);
            for (DeskStarter starter : deskStarters::allCases) {
                setup->card(starter).click();
                advance(1);
                const QImage image =
                    test::render(*setup, QStringLiteral("desk-setup-%1-%2").arg(rawText(starter), look));
                EXPECT_LE(distance(image.pixelColor(4, 4), Finish::base(scheme)), 2);
                // The miniature is a desk at night whatever the window shows.
                const QPoint desk = setup->preview().mapTo(setup, QPoint(30, 60));
                // The same dark grey is expected in the light and the dark scheme. The distance is
                // wider than for the plain ground, as the miniature is not one flat colour.
                EXPECT_LE(distance(image.pixelColor(desk), VeskFinishColors::gray()), 14);
                // The chosen card is ringed in the finish's accent.
                const QWidget& card = setup->card(starter);
                const QPoint edge = card.mapTo(setup, QPoint(card.width() / 2, 0));
                // Samples the middle of the card's top edge, where the ring runs. The wide
                // distance allows for smoothing along a thin line.
                EXPECT_LE(distance(image.pixelColor(edge), accent(finish, scheme)), 40);
            }
            dialog()->reject();
            settle();

            auto* welcome = sheet<WelcomeView>(DashboardSheet::welcome);
            ASSERT_NE(welcome, nullptr);
            // One sheet is taken through all the steps here, so each step needs a single call to
            // move on.
            for (int step = 0; step < WelcomeView::steps; ++step) {
                if (step == 1)
                    welcome->notNow();
                if (step == 2)
                    welcome->continuePet();
                advance(1);
                const QImage image = test::render(*welcome, QStringLiteral("welcome-step%1-%2").arg(step).arg(look));
                EXPECT_LE(distance(image.pixelColor(4, 4), Finish::base(scheme)), 2);
                auto* marks = welcome->findChild<QWidget*>(QStringLiteral("welcome-marks"));
                ASSERT_NE(marks, nullptr);
                EXPECT_LE(distance(image.pixelColor(marks->mapTo(welcome, QPoint(6, 2))), accent(finish, scheme)), 30);
            }
            welcome->skip();
            settle();
        }
}

// Without its owners attached the desk cannot be read: nothing is claimed.
class UnreadDesk : public DashboardFixture {
protected:
    // Done before the dashboard is shown, because showing it is what offers the welcome to a user
    // who has not completed the setup.
    void SetUp() override { panel->setupProgress().setCompleted(false); }
};

// Tries to apply a starter to a desk that cannot be read. The sheet has to stay open with its
// reason, and no message, editing or completed offer may suggest that something was changed.
TEST_F(UnreadDesk, UseThisDeskSaysNothingChangedAndKeepsTheSheetAndTheOfferOpen)
{
    show();
    ASSERT_EQ(model->dashboardSheet(), DashboardSheet::welcome) << "a new user is offered the welcome";
    model->setDashboardSheet(DashboardSheet::setup);
    settle();
    auto* setup = dashboard->sheets().dialog()->findChild<DeskSetupView*>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->failure(), QString());
    setup->applyButton().click();
    settle();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::setup);
    ASSERT_NE(dashboard->sheets().dialog(), nullptr);
    EXPECT_TRUE(dashboard->sheets().dialog()->isVisible());
    EXPECT_EQ(setup->failure(), QStringLiteral("Your desk couldn’t be read, so nothing was changed."));
    EXPECT_TRUE(panel->setupProgress().shouldOffer());
    EXPECT_EQ(dashboard->setupMessage(), std::nullopt);
    EXPECT_FALSE(dashboard->deskEditing());

    // The welcome's music step claims nothing, so it goes on.
    model->setDashboardSheet(DashboardSheet::welcome);
    settle();
    auto* welcome = dashboard->sheets().dialog()->findChild<WelcomeView*>();
    ASSERT_NE(welcome, nullptr);
    // Here the same unreadable desk does not hold the user back: the flow moves to the next step,
    // and there is still nothing to undo.
    welcome->continueMusic();
    settle();
    EXPECT_EQ(welcome->step(), 1);
    EXPECT_FALSE(dashboard->history().canUndo());
}

// Shows the window three times: with another sheet already asked for, with the offer open, and
// after the welcome was finished.
TEST_F(UnreadDesk, TheWelcomeIsOfferedOnEachAppearanceOnlyWhileTheOfferIsOpenAndNoSheetShows)
{
    // Set before the first showing, so the offer finds a sheet in place and must not replace it.
    model->setDashboardSheet(DashboardSheet::discover);
    show();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::discover) << "another sheet was asked for first";
    window->hide();
    settle();
    show();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::welcome) << "offered again while open";
    auto* welcome = dashboard->sheets().dialog()->findChild<WelcomeView*>();
    ASSERT_NE(welcome, nullptr);
    // Finishing the welcome ends the offer, so the next time the window appears it must come up
    // without a dialog.
    welcome->done();
    settle();
    EXPECT_EQ(model->dashboardSheet(), std::nullopt);
    window->hide();
    settle();
    show();
    EXPECT_EQ(model->dashboardSheet(), std::nullopt) << "the offer is done";
    EXPECT_EQ(dashboard->sheets().dialog(), nullptr);
}

} // namespace
} // namespace vesk::test
