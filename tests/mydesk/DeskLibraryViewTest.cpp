/*
 * Drives the Library page of the dashboard with keys and clicks and reads the result back from
 * widgets found by object name. The fixture class opens the page over an installed desk and
 * gathers which cards and rows show. The tests then change the real bar, notch, pet and player
 * controllers and compare the page's texts, buttons and signals with that state. Changes reach the
 * page only once events have run, so the helpers and tests call settle() before they look. The
 * closing test writes pictures of the main states.
 */
#include "app/bar/DesktopBarController.h"
#include "app/mydesk/DeskLibraryView.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"

#include "tests/mydesk/MyDeskFixture.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <set>

namespace vesk::test {
namespace {

using I = DeskLibraryItem;

class LibraryPage : public MyDeskFixture {
protected:
    // The dashboard on the Library, over the desk installed (a fresh one when none is).
    DeskLibraryView& openLibrary(QSize size = {1080, 900})
    {
        // The board has to be open before the model turns to the Library, and settle() has to run
        // before library() looks for the view among the board's children.
        open(false, DeskSurface::music, size);
        model->setDeskPage(DeskPage::library);
        settle();
        return library();
    }
    DeskLibraryView& library() const
    {
        // Looked up afresh on each call, so a test that leaves the page and comes back reads the
        // view that is there now and not a reference taken earlier.
        auto* view = board->findChild<DeskLibraryView*>();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // Nothing on the desk: the strip hidden, the bar, the pet and the player off.
    void clearDesk()
    {
        panel->setNotchEnabled(false);
        panel->desktopBar().setEnabled(false);
        panel->pet().setEnabled(false);
        player->setEnabled(false);
        settle();
    }
    // Collects the visible items from two families of widgets, cards for the favourites and rows
    // for the instruments. The result is a set, so comparisons ignore the order on the page.
    std::set<I> shownItems() const
    {
        // This local hides the fixture's shown() function, which is why the calls below go through
        // this->.
        std::set<I> shown;
        for (const I item : DeskLibraryView::favorites)
            if (this->shown(QStringLiteral("library-card-") + rawText(item)))
                shown.insert(item);
        for (const I item : DeskLibraryView::instruments)
            if (this->shown(QStringLiteral("library-row-") + rawText(item)))
                shown.insert(item);
        return shown;
    }
    QString text(const QString& name) const
    {
        if (auto* label = find<FittedLabel>(name))
            return label->text();
        if (auto* ink = find<InkText>(name))
            return ink->text();
        return QStringLiteral("<none>");
    }
    // Types as the user does, one character at a time.
    void type(const QString& text)
    {
        auto* field = find<QLineEdit>(QStringLiteral("library-search"));
        ASSERT_NE(field, nullptr);
        // Emptying the field first lets a test type several searches in a row. With an empty text
        // the loop sends nothing, and the call just clears the search.
        field->clear();
        field->setFocus();
        // Key events carry ASCII only; other letters arrive as an input method would send them.
        for (const QChar letter : text) {
            if (letter.unicode() < 128)
                QTest::keyClick(field, letter.toLatin1());
            else
                field->insert(QString(letter));
        }
        settle();
    }
};

TEST_F(LibraryPage, SearchAndFilterChooseTheCardsTheGuideTheToolsAndTheEmptyState)
{
    // Holds the favourites only, despite its name. The next set adds the instruments and is what
    // an unfiltered page is expected to show.
    const std::set<I> all{DeskLibraryView::favorites.begin(), DeskLibraryView::favorites.end()};
    std::set<I> everything = all;
    everything.insert(DeskLibraryView::instruments.begin(), DeskLibraryView::instruments.end());
    // One row is a search with a filter and everything the page should then show. The cards and
    // rows, the guide, the tools and the empty state are listed separately because they follow
    // different rules: a single space keeps all items and the guide but hides the tools.
    struct Case {
        const char* what;
        QString search;
        LibraryFilter filter;
        std::set<I> shown;
        bool guide;
        bool tools;
        QString empty; // the empty state's title, none when it does not show
    };
    const Case cases[] = {
        {"everything", {}, LibraryFilter::all, everything, true, true, {}},
        {"one space is a search that every built text passes", QStringLiteral(" "), LibraryFilter::all, everything,
            true, false, {}},
        {"capitals find the title and the copy", QStringLiteral("SOUND"), LibraryFilter::all, {I::audio}, false, false,
            {}},
        {"an accent counts", QString::fromUtf8("s\u00f3und"), LibraryFilter::all, {}, false, false,
            QString::fromUtf8("No Results for \u201cs\u00f3und\u201d")},
        {"the copy is searched", QStringLiteral("readings"), LibraryFilter::all, {I::cpu, I::gpu}, false, false, {}},
        {"the widgets item keeps the guide", QStringLiteral("desk"), LibraryFilter::all, {I::bar, I::pet}, true, false,
            {}},
        {"raw values are not searched", QStringLiteral("audio"), LibraryFilter::all, {}, false, false,
            QString::fromUtf8("No Results for \u201caudio\u201d")},
        {"location texts are not searched", QStringLiteral("Choose where"), LibraryFilter::all, {}, false, false,
            QString::fromUtf8("No Results for \u201cChoose where\u201d")},
        {"nothing active yet", {}, LibraryFilter::active, {}, false, false, QStringLiteral("Nothing active yet")},
        {"to add keeps the guide and never shows the empty state", {}, LibraryFilter::available, everything, true,
            false, {}},
        {"to add with a search the widgets pass", QStringLiteral("widget"), LibraryFilter::available, {}, true, false,
            {}},
    };
    install();
    clearDesk();
    DeskLibraryView& view = openLibrary();
    // All cases run on the same view, so each sets both the filter and the search and inherits
    // neither from the case before. The filter goes first because type() ends with settle(), after
    // which both have taken effect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.setFilter(c.filter);
        type(c.search);
        EXPECT_EQ(view.search(), c.search);
        EXPECT_EQ(shownItems(), c.shown);
        // The essentials group is expected exactly when at least one favourite is among the shown
        // items. "desk" leaves the bar and the pet, so the group stays, while "readings" leaves
        // only CPU and GPU, so it goes.
        EXPECT_EQ(shown(QStringLiteral("library-essentials")), std::any_of(c.shown.begin(), c.shown.end(), [](I i) {
            return std::find(DeskLibraryView::favorites.begin(), DeskLibraryView::favorites.end(), i)
                != DeskLibraryView::favorites.end();
        }));
        EXPECT_EQ(shown(QStringLiteral("library-widget-card")), c.guide);
        EXPECT_EQ(shown(QStringLiteral("library-tools")), c.tools);
        // The clear button depends on the text being non-empty, not on what was found, so the
        // search of one space shows it too.
        EXPECT_EQ(shown(QStringLiteral("library-clear-search")), !c.search.isEmpty());
        EXPECT_EQ(shown(QStringLiteral("library-empty")), !c.empty.isEmpty());
        if (!c.empty.isEmpty()) {
            EXPECT_EQ(text(QStringLiteral("library-empty-title")), c.empty);
        }
        // The count describes the desk, which was cleared, and so stays at 0 whatever the search
        // and filter hide.
        EXPECT_EQ(text(QStringLiteral("library-active-count")), QStringLiteral("0 active"));
    }
    // The last case leaves "widget" in the field, so the clear button is there to press. Both the
    // view's search and the visible field must end up empty.
    click(QStringLiteral("library-clear-search"));
    EXPECT_EQ(view.search(), QString());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("library-search"))->text(), QString());
}

TEST_F(LibraryPage, LocationTextsSayWhereAnItemIs)
{
    install();
    clearDesk();
    DeskLibraryView& view = openLibrary();
    EXPECT_EQ(view.locationText(I::music), QStringLiteral("Choose where to add it."));

    // Starts from the bar's present configuration and changes only two fields, so that restoring
    // it leaves the other settings alone.
    DesktopBarConfiguration bar = panel->desktopBar().sceneConfiguration();
    bar.enabled = true;
    bar.modules = {DesktopBarModule::music};
    panel->desktopBar().restoreConfiguration(bar);
    settle();
    EXPECT_EQ(view.locationText(I::bar), QStringLiteral("1 instruments in your bar"));
    EXPECT_EQ(view.locationText(I::music), QStringLiteral("In Desktop Bar"));

    // Every module counts, the apps, session and smart ones too.
    bar.modules = {DesktopBarModule::apps, DesktopBarModule::session, DesktopBarModule::smart};
    // The restored configuration still carries enabled = true, so the bar is switched off after it
    // and not before. Its three modules are kept while it is off, which the count shows once it is
    // on again.
    panel->desktopBar().restoreConfiguration(bar);
    panel->desktopBar().setEnabled(false);
    panel->setNotchEnabled(true);
    panel->layouts().replaceDeskModules({Module::music, Module::audio, Module::cpu});
    player->setEnabled(true);
    settle();
    // Music is no longer among the bar's modules but is in the player and in the notch, and the
    // places are joined by a middle dot in that order.
    EXPECT_EQ(view.locationText(I::music), QString::fromUtf8("In Desktop player \u00b7 Notch"));
    EXPECT_EQ(view.locationText(I::notch), QStringLiteral("3 instruments in your notch"));
    EXPECT_EQ(text(QStringLiteral("library-location-cpu")), QStringLiteral("In Notch"));
    panel->desktopBar().setEnabled(true);
    settle();
    EXPECT_EQ(view.locationText(I::bar), QStringLiteral("3 instruments in your bar"));

    panel->pet().setEnabled(true);
    settle();
    // The pet's text gives its name and the title of its personality, where other items name a
    // place or a count.
    EXPECT_EQ(view.locationText(I::pet),
        panel->pet().displayName() + QString::fromUtf8(" \u00b7 ") + personality::title(panel->pet().personality()));
    // The four favourites, then sound and CPU in the notch.
    EXPECT_EQ(text(QStringLiteral("library-active-count")), QStringLiteral("6 active"));
}

TEST_F(LibraryPage, CardsFollowTheDeskAndSendEachRequestToItsPlace)
{
    install();
    clearDesk();
    DeskLibraryView& view = openLibrary();
    // The spy records only what is emitted after it is attached, so it is made before the first
    // click.
    QSignalSpy chosen(&view, &DeskLibraryView::choose);

    // Inactive: every main button asks for the add sheet.
    EXPECT_EQ(text(QStringLiteral("library-status-notch")), QStringLiteral("Not added"));
    EXPECT_FALSE(shown(QStringLiteral("library-edit-music")));
    for (const I item : DeskLibraryView::favorites)
        click(QStringLiteral("library-add-") + rawText(item));
    // Four favourites give four signals in list order, so index 3 is the last one, the pet. The
    // fatal check keeps at(3) from reading past the end.
    ASSERT_EQ(chosen.size(), 4);
    EXPECT_EQ(chosen.at(3).at(0).value<I>(), I::pet);

    // The strip shown: the notch card edits the notch in My Desk.
    panel->setNotchEnabled(true);
    settle();
    EXPECT_EQ(text(QStringLiteral("library-status-notch")), QStringLiteral("Active"));
    EXPECT_EQ(button(QStringLiteral("library-edit-notch"))->text(), QStringLiteral("Edit"));
    EXPECT_EQ(button(QStringLiteral("library-edit-notch"))->accessibleName(), QStringLiteral("Edit Notch"));
    // This click leaves the Library: the page turns to the desk with the notch selected and
    // editing on. It therefore comes after the checks on the card itself.
    click(QStringLiteral("library-edit-notch"));
    EXPECT_TRUE(board->deskEditing());
    EXPECT_EQ(board->selectedSurface(), DeskSurface::notch);
    EXPECT_EQ(model->deskPage(), DeskPage::desk);
}

// An active music card has two buttons with different routes. The add button emits choose() to
// offer a further place, while the edit button turns the model to the music module and does not
// start desk editing as the notch card does.
TEST_F(LibraryPage, TheActiveMusicCardOpensTheMusicSectionAndOffersAnotherPlace)
{
    install();
    clearDesk();
    player->setEnabled(true);
    DeskLibraryView& view = openLibrary();
    QSignalSpy chosen(&view, &DeskLibraryView::choose);
    ASSERT_TRUE(shown(QStringLiteral("library-add-music")));
    ASSERT_TRUE(shown(QStringLiteral("library-edit-music")));
    // The add button is pressed first, because the edit button moves the model on to another
    // module.
    click(QStringLiteral("library-add-music"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<I>(), I::music);
    click(QStringLiteral("library-edit-music"));
    EXPECT_EQ(model->module(), Module::music);
}

TEST_F(LibraryPage, InstrumentRowsAlwaysOpenTheSheetAndOnlyModulesHaveControls)
{
    install();
    clearDesk();
    panel->setNotchEnabled(true);
    // Sound becomes the only instrument in the notch, which gives one active row to compare with
    // the inactive power row.
    panel->layouts().replaceDeskModules({Module::audio});
    DeskLibraryView& view = openLibrary();
    QSignalSpy chosen(&view, &DeskLibraryView::choose);
    EXPECT_EQ(text(QStringLiteral("library-action-audio")), QString::fromUtf8("Manage\u2026"));
    EXPECT_EQ(text(QStringLiteral("library-action-power")), QString::fromUtf8("Add\u2026"));
    EXPECT_TRUE(shown(QStringLiteral("library-check-audio")));
    EXPECT_FALSE(shown(QStringLiteral("library-check-power")));
    // The accessible name joins the title, the location and the action, and drops the ellipsis
    // that the visible action text has.
    EXPECT_EQ(button(QStringLiteral("library-add-audio"))->accessibleName(), QStringLiteral("Sound, In Notch, Manage"));
    click(QStringLiteral("library-add-audio"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<I>(), I::audio);

    // The loop covers every instrument, so one that joins the list must have a controls button
    // unless this line excepts it as it does the clock.
    for (const I item : DeskLibraryView::instruments)
        EXPECT_EQ(button(QStringLiteral("library-open-") + rawText(item)) != nullptr, item != I::clock)
            << rawValue(item);
    EXPECT_EQ(button(QStringLiteral("library-open-gpu"))->accessibleName(), QStringLiteral("Open GPU controls"));
    click(QStringLiteral("library-open-gpu"));
    EXPECT_EQ(model->module(), Module::gpu);
}

// The guide goes through the same choose() signal as the cards, carrying the widgets item. The
// pocket and cleanup buttons act directly, one on the panel's placement and one on the model's
// module.
TEST_F(LibraryPage, TheGuideAndToolsReachTheirPlaces)
{
    install();
    DeskLibraryView& view = openLibrary();
    QSignalSpy chosen(&view, &DeskLibraryView::choose);
    click(QStringLiteral("library-widget-guide"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<I>(), I::widgets);
    click(QStringLiteral("library-pocket"));
    EXPECT_TRUE(panel->placement().showingPocket());
    click(QStringLiteral("library-cleanup"));
    EXPECT_EQ(model->module(), Module::cleanup);
}

TEST_F(LibraryPage, TheSearchLivesAsLongAsThePageShows)
{
    install();
    openLibrary();
    type(QStringLiteral("cpu"));
    // A change of the desk redraws the page; the page stays, and so does the search.
    panel->setNotchEnabled(!panel->showsNotchTab());
    settle();
    EXPECT_EQ(library().search(), QStringLiteral("cpu"));
    // Leaving for the desk page ends the search, so after the return the view starts with no text
    // and the filter on all.
    board->showPage(DeskPage::desk);
    settle();
    board->showPage(DeskPage::library);
    settle();
    EXPECT_EQ(library().search(), QString());
    EXPECT_EQ(library().filter(), LibraryFilter::all);
}

TEST_F(LibraryPage, Renders)
{
    install();
    clearDesk();
    // Taller than the usual 900, to give the pictures more of the page.
    DeskLibraryView& view = openLibrary({1080, 1300});
    render(QStringLiteral("library-nothing-on-desk"));
    panel->setNotchEnabled(true);
    panel->layouts().replaceDeskModules({Module::music, Module::audio, Module::calendar});
    panel->desktopBar().setEnabled(true);
    panel->pet().setEnabled(true);
    player->setEnabled(true);
    settle();
    const QImage all = render(QStringLiteral("library-all"));
    EXPECT_GE(find(QStringLiteral("library-card-music"))->height(), 196);
    EXPECT_EQ(find(QStringLiteral("library-thumbnail-pet"))->size(), QSize(84, 84));
    view.setFilter(LibraryFilter::active);
    render(QStringLiteral("library-active"));
    // The active filter is still set, so emptying the desk here leads to the page's empty state
    // for that filter.
    clearDesk();
    render(QStringLiteral("library-active-empty"));
    // The filter returns to all, so that the next picture is empty because of the search alone.
    view.setFilter(LibraryFilter::all);
    type(QStringLiteral("zebra"));
    render(QStringLiteral("library-no-results"));
    EXPECT_FALSE(all.isNull());
}

} // namespace
} // namespace vesk::test
