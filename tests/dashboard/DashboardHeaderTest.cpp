/*
 * Checks the dashboard's header against the page and module that are open, first as a table of
 * situations and then by pressing its buttons and menu items. A press goes to the dashboard or the
 * model, and the page follows once settle() has run the queued work, so checks on a new page come
 * after it. Leaving or finishing editing, in contrast, shows on the present header at once. The
 * tests reach the header through the current page each time, because a change of page or module
 * brings a new one.
 */
#include "tests/dashboard/DashboardFixture.h"

#include "app/dashboard/DashboardHeader.h"
#include "app/dashboard/DashboardSidebar.h"
#include "app/dashboard/PlainButton.h"
#include "app/dashboard/SidebarItem.h"
#include "shared/design/ControlButton.h"
#include "shared/design/InkText.h"
#include "shared/design/SymbolButton.h"

#include <QMenu>

namespace vesk::test {
namespace {

class Header : public DashboardFixture {
protected:
    // Asks for the current page on each call. A reference kept across a change of page would still
    // mean the old page's header.
    DashboardHeader& header() const { return dashboard->page()->header(); }
};

TEST_F(Header, ShowsTheBackButtonTitleSubtitleAndControlsOfEachSituation)
{
    // What stands at the header's trailing end: the edit and options buttons together, nothing, or
    // the refresh button.
    enum Trailing { editAndOptions, none, refresh };
    struct Case {
        DeskPage page;
        Module module;
        bool editing;
        bool back;
        const char* title;
        const char* subtitle; // null: none
        Trailing trailing;
        const char* edit; // identifier of the edit button, when it shows
    };
    // The first two rows differ only in editing, which changes the edit button's identifier and
    // text but not the title or subtitle. The module rows have a back button and Refresh in place
    // of a subtitle.
    const Case cases[] = {
        {DeskPage::desk, Module::overview, false, false, "My Desk", "A space that feels like you.", editAndOptions,
            "desk-add"},
        {DeskPage::desk, Module::overview, true, false, "My Desk", "A space that feels like you.", editAndOptions,
            "desk-edit"},
        {DeskPage::library, Module::overview, false, false, "Library", "Find your favorites. Make room for them.", none,
            nullptr},
        {DeskPage::layouts, Module::overview, false, false, "Layouts", "Your favorite setups, ready when you are.",
            none, nullptr},
        {DeskPage::library, Module::gpu, false, true, "GPU", nullptr, refresh, nullptr},
        {DeskPage::library, Module::audio, false, true, "Sound", nullptr, refresh, nullptr},
        {DeskPage::library, Module::assistant, false, true, "Ask Claude", nullptr, refresh, nullptr},
        {DeskPage::library, Module::days, false, true, "Days Left", nullptr, refresh, nullptr},
        {DeskPage::library, Module::weather, false, true, "Weather", nullptr, refresh, nullptr},
    };
    show();
    for (const Case& c : cases) {
        open(c.page, c.module);
        // Set for every row, so that the editing turned on by the second row does not carry over
        // into the third.
        dashboard->setDeskEditing(c.editing);
        // Names the row in failure messages, such as "library+gpu".
        const std::string what = (rawText(c.page) + QLatin1Char('+') + rawText(c.module)).toStdString();
        EXPECT_EQ(header().backButton().isVisibleTo(window.get()), c.back) << what;
        EXPECT_EQ(header().title().text(), QString::fromUtf8(c.title)) << what;
        EXPECT_EQ(header().title().objectName(), QStringLiteral("section-title"));
        EXPECT_EQ(header().subtitle().isVisibleTo(window.get()), c.subtitle != nullptr) << what;
        // A null subtitle only has to be hidden; whatever text the label then holds does not
        // matter.
        if (c.subtitle) {
            EXPECT_EQ(header().subtitle().text(), QString::fromUtf8(c.subtitle)) << what;
        }
        EXPECT_EQ(header().editButton().isVisibleTo(window.get()), c.trailing == editAndOptions) << what;
        EXPECT_EQ(header().optionsButton().isVisibleTo(window.get()), c.trailing == editAndOptions) << what;
        EXPECT_EQ(header().refreshButton().isVisibleTo(window.get()), c.trailing == refresh) << what;
        if (c.edit) {
            EXPECT_EQ(header().editButton().objectName(), QString::fromLatin1(c.edit)) << what;
            EXPECT_EQ(
                header().editButton().text(), c.editing ? QStringLiteral("Done") : QStringLiteral("Add to my desk"));
        }
        // While a section shows, the sidebar keeps Library current.
        for (DeskPage page : allDeskPages)
            EXPECT_EQ(dashboard->sidebar().item(page)->selected(), page == c.page) << what;
        // The "-editing" suffix keeps the pictures of the first two rows apart, as both are desk
        // and overview.
        render(*dashboard->page(),
            QStringLiteral("dashboard-header-%1-%2%3")
                .arg(rawText(c.page), rawText(c.module), c.editing ? QStringLiteral("-editing") : QString()));
    }
}

TEST_F(Header, ItsButtonsShowPagesAndEndEditing)
{
    show();
    // "Add to my desk" shows the Library.
    dashboard->setDeskEditing(false);
    header().editButton().click();
    settle();
    // An identity is the page's raw name followed by the module's, here "library" and "overview".
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("libraryoverview"));

    // A section opened from the Library goes back to the Library, not to My Desk.
    dashboard->select(Module::cpu);
    settle();
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("librarycpu"));
    header().backButton().click();
    settle();
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("libraryoverview"));

    // "Done" leaves editing on My Desk.
    dashboard->arrange(DeskSurface::notch);
    settle();
    // arrange() was called from the Library, so it has both shown My Desk and started editing.
    EXPECT_EQ(header().editButton().objectName(), QStringLiteral("desk-edit"));
    header().editButton().click();
    // No settle() is needed: ending editing keeps the page and renames its button immediately.
    EXPECT_FALSE(dashboard->deskEditing());
    EXPECT_EQ(header().editButton().objectName(), QStringLiteral("desk-add"));

    // "Save this desk…" shows Layouts; a sidebar page choice ends editing too.
    dashboard->setDeskEditing(true);
    QMenu& menu = header().optionsMenu();
    QAction* save = nullptr;
    QAction* setup = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("Save this desk…"))
            save = action;
        if (action->text() == QStringLiteral("Choose a desk setup…"))
            setup = action;
    }
    // The items are found by their text, so a renamed one stops the test here instead of being
    // used as a null pointer.
    ASSERT_TRUE(save && setup);
    EXPECT_TRUE(setup->isEnabled());
    // Triggered before "Save this desk…", because that one leaves the page whose header the menu
    // was taken from.
    setup->trigger();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::setup);
    // Closes the sheet again, so the steps that follow start without one.
    model->setDashboardSheet(std::nullopt);
    save->trigger();
    settle();
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("layoutsoverview"));
    EXPECT_FALSE(dashboard->deskEditing());

    dashboard->arrange(DeskSurface::pet);
    settle();
    // Choosing My Desk in the sidebar while its items are being arranged must still end editing.
    dashboard->sidebar().item(DeskPage::desk)->click();
    settle();
    EXPECT_FALSE(dashboard->deskEditing());
    EXPECT_EQ(model->module(), Module::overview);
    EXPECT_EQ(header().editButton().text(), QStringLiteral("Add to my desk"));
}

TEST_F(Header, TheDeskOptionsHoldTheirItemsInOrderAndRefreshStartsARefresh)
{
    show();
    QStringList items;
    for (QAction* action : header().optionsMenu().actions())
        items << action->text();
    // The whole list is compared, so a separator, which has an empty text, would also make this
    // fail.
    EXPECT_EQ(items,
        (QStringList{"Window size", "Save this desk…", "Choose a desk setup…", "Open Pocket", "Refresh readings"}));
    EXPECT_EQ(header().optionsButton().accessibleName(), QStringLiteral("Desk options"));

    // No update may have happened yet, or the last check would pass without the button doing
    // anything.
    ASSERT_FALSE(model->lastUpdate());
    // The desk's own header shows no refresh button, so a section is opened first.
    open(DeskPage::library, Module::cpu);
    header().refreshButton().click();
    settle();
    EXPECT_TRUE(model->lastUpdate()) << "Refresh runs a full refresh";
}

} // namespace
} // namespace vesk::test
