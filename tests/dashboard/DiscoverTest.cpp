/*
 * Checks the Discover sheet, which presents one lesson at a time, and the places its lessons lead
 * to. Sheets are driven by the model: setting dashboardSheet makes the dashboard open a dialog,
 * and closing the dialog clears the value again, so the tests check both sides. openSheet() is the
 * usual way in, and performLesson() or manageShortcuts() then takes a route out to a page, another
 * sheet or Settings. The remaining tests cover the lesson texts and the drawn sheet in each finish
 * and colour scheme.
 */
#include "app/bar/DesktopBarSettings.h"
#include "tests/dashboard/DashboardFixture.h"

#include "app/dashboard/DashboardSheets.h"
#include "app/dashboard/DeskLesson.h"
#include "app/dashboard/DiscoverSheet.h"
#include "app/desk/DeskLayoutsView.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

namespace vesk::test {
namespace {

// The lessons speak of this desktop: a taskbar, a tray menu and the computer, never the words of
// another system.
TEST(DeskLessons, UseTheDesktopsOwnWords)
{
    // contains() matches parts of words and minds case: "Mac" also rules out "Machine", while
    // "option" in lower case passes.
    const QStringList foreign{QStringLiteral("Dock"), QStringLiteral("Mac"), QStringLiteral("menu bar"),
        QStringLiteral("Finder"), QStringLiteral("Option")};
    for (const DeskLesson lesson : {DeskLesson::desk, DeskLesson::layouts, DeskLesson::bar, DeskLesson::sessions,
             DeskLesson::widgets, DeskLesson::music, DeskLesson::storage, DeskLesson::pet}) {
        // The spaces keep the end of one text from joining the start of the next into a word that
        // neither contains.
        const QString words = lessons::title(lesson) + u' ' + lessons::heading(lesson) + u' ' + lessons::copy(lesson)
            + u' ' + lessons::action(lesson);
        for (const QString& word : foreign)
            EXPECT_FALSE(words.contains(word)) << rawValue(lesson) << ": " << words.toStdString();
    }
    EXPECT_TRUE(lessons::copy(DeskLesson::bar).contains(QStringLiteral("Taskbar mode")));
}

class Discover : public DashboardFixture {
protected:
    // Opens the sheet by way of the model and returns the view inside the dialog, or null if no
    // dialog came up. The dialog owns the view, so the pointer is good only until the sheet closes
    // and has to be fetched again after that.
    DiscoverSheet* openSheet()
    {
        model->setDashboardSheet(DashboardSheet::discover);
        settle();
        QDialog* dialog = dashboard->sheets().dialog();
        return dialog ? dialog->findChild<DiscoverSheet*>() : nullptr;
    }
};

TEST_F(Discover, ShowsAsAWindowModalSheetThatStoresTheEditionEvenWhenClosedAtOnce)
{
    show();
    // Nothing may be stored yet, or the check after opening would prove nothing.
    ASSERT_FALSE(defaults->integer(lessons::readEditionKey));
    DiscoverSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QDialog* dialog = dashboard->sheets().dialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(sheet->width(), DiscoverSheet::sheetWidth);
    EXPECT_GE(sheet->height(), DiscoverSheet::sheetHeight);
    // Stored as soon as the sheet shows. Waiting for it to close could lose the edition and show
    // the same lessons as new again.
    EXPECT_EQ(defaults->integer(lessons::readEditionKey), lessons::currentEdition);
    dialog->reject();
    settle();
    EXPECT_EQ(model->dashboardSheet(), std::nullopt);
    EXPECT_EQ(dashboard->sheets().dialog(), nullptr);
    // The plain number pins the edition: raising lessons::currentEdition means changing it here as
    // well.
    EXPECT_EQ(defaults->integer(lessons::readEditionKey), 48);
}

TEST_F(Discover, StartsOnTheDeskLessonInTheFinishsActiveColours)
{
    // Set before the window shows, so the sheet has to pick the finish up from the model when it
    // is made.
    model->setFinish(VeskFinish::monochrome);
    show();
    DiscoverSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->lesson(), DeskLesson::desk);
    EXPECT_TRUE(sheet->row(DeskLesson::desk).isChecked());
    EXPECT_FALSE(sheet->row(DeskLesson::music).isChecked());
    EXPECT_EQ(sheet->row(DeskLesson::desk).objectName(), QStringLiteral("discover-desk"));
    const Environment environment = ViewEnvironment::of(sheet);
    EXPECT_EQ(environment.finish, VeskFinish::monochrome) << "the sheet gets the model's finish";
    const QImage image = render(*sheet, QStringLiteral("dashboard-discover-first"));
    const QAbstractButton& row = sheet->row(DeskLesson::desk);
    // A point 4 pixels in from the row's right edge at half its height, turned into the sheet's
    // coordinates because the image covers the whole sheet. For a row 200 wide and 30 high it is
    // (196, 15) within the row.
    const QPoint inside = row.mapTo(sheet, QPoint(row.width() - 4, row.height() / 2));
    EXPECT_LE(distance(image.pixelColor(inside), activeFill(VeskFinish::monochrome, environment.scheme)), 3);
}

TEST_F(Discover, EscapeAndDoneCloseTheSheetWithoutPerformingAnything)
{
    show();
    // Both ways of closing have to end the same, and the second round also shows that the sheet
    // can be opened again after Escape.
    for (bool escape : {true, false}) {
        DiscoverSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // The spy keeps its own record, so it can be read after the sheet has closed.
        QSignalSpy performed(sheet, &DiscoverSheet::perform);
        if (escape)
            QTest::keyClick(dashboard->sheets().dialog(), Qt::Key_Escape);
        else
            sheet->doneButton().click();
        settle();
        EXPECT_EQ(performed.count(), 0);
        EXPECT_EQ(model->dashboardSheet(), std::nullopt);
        EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("deskoverview"));
        EXPECT_EQ(settingsOpened, 0);
    }
}

TEST_F(Discover, EachLessonsActionTakesItsRoute)
{
    // One lesson and the state expected once its route has been taken from the Library's CPU
    // section.
    struct Case {
        DeskLesson lesson;
        bool enabled;
        const char* page; // the page identity afterwards
        int settings;     // Settings openings
        bool published;
        // Empty when Discover closes and nothing takes its place.
        std::optional<DashboardSheet> sheet = std::nullopt; // the sheet that replaces Discover
    };
    // The layouts and bar lessons have tests of their own below, as those also look inside the
    // sheet that opens.
    const Case cases[] = {
        {DeskLesson::desk, true, "deskoverview", 0, false},
        {DeskLesson::sessions, true, "librarycpu", 0, false, DashboardSheet::sessions},
        {DeskLesson::widgets, true, "deskoverview", 0, true},
        {DeskLesson::music, true, "librarymusic", 0, false},
        {DeskLesson::storage, true, "librarystorage", 0, false},
        {DeskLesson::pet, true, "librarycpu", 1, false},
    };
    show();
    // Widgets are written only once a full refresh has read something.
    model->refresh();
    settle();
    for (const Case& c : cases) {
        const std::string what = rawText(c.lesson).toStdString();
        // Every case starts from the same place: CPU page, no Settings openings, general tab. The
        // page then tells the routes apart: desk moves to deskoverview, while sessions and pet
        // stay on librarycpu. The pet tab checked below can only come from this case.
        open(DeskPage::library, Module::cpu);
        settingsOpened = 0;
        panel->setSettingsTab(VeskSettingsTab::general);
        DiscoverSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr) << what;
        // A click on the row only chooses the lesson; heading, badge and action follow it, and no
        // route is taken yet.
        QTest::mouseClick(&sheet->row(c.lesson), Qt::LeftButton);
        EXPECT_EQ(sheet->lesson(), c.lesson) << what;
        EXPECT_EQ(sheet->heading(), lessons::heading(c.lesson)) << what;
        EXPECT_EQ(sheet->badgeShown(), lessons::optional(c.lesson)) << what;
        EXPECT_EQ(sheet->actionButton().isEnabled(), c.enabled) << what;
        // Requests pile up over the whole test, so only growth from this count says that this
        // lesson published the widgets.
        const auto reloads = widgets.requests().size();
        // The route itself, as the button would take it.
        dashboard->performLesson(c.lesson);
        settle();
        EXPECT_EQ(model->dashboardSheet(), c.sheet) << what;
        EXPECT_EQ(dashboard->sheets().dialog() != nullptr, c.sheet.has_value()) << what;
        // The sessions lesson leaves its own sheet open. Clearing it gives the next case a start
        // without one.
        model->setDashboardSheet(std::nullopt);
        settle();
        EXPECT_EQ(dashboard->page()->identity(), QString::fromLatin1(c.page)) << what;
        EXPECT_EQ(settingsOpened, c.settings) << what;
        if (c.settings) {
            EXPECT_EQ(panel->settingsTab(), VeskSettingsTab::pet) << what;
        }
        EXPECT_EQ(widgets.requests().size() > reloads, c.published) << what;
        advance(1);
    }
}

// The route replaces one sheet with another, so the model ends on layouts and not on empty.
TEST_F(Discover, TheLayoutsLessonOpensTheLayoutsSheet)
{
    show();
    DiscoverSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(&sheet->row(DeskLesson::layouts), Qt::LeftButton);
    EXPECT_TRUE(sheet->actionButton().isEnabled());
    dashboard->performLesson(DeskLesson::layouts);
    settle();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::layouts);
    ASSERT_NE(dashboard->sheets().dialog(), nullptr);
    EXPECT_EQ(dashboard->sheets().dialog()->objectName(), QStringLiteral("dashboard-sheet-layouts"));
    auto* layouts = dashboard->sheets().dialog()->findChild<DeskLayoutsView*>();
    ASSERT_NE(layouts, nullptr);
    // The same view can also be embedded; in a sheet it must not be.
    EXPECT_FALSE(layouts->embedded());
    // Sends the view's own signal in place of a click on its Done button.
    emit layouts->dismiss();
    settle();
    EXPECT_EQ(model->dashboardSheet(), std::nullopt) << "Done closes the sheet";
}

// As with layouts, the bar lesson swaps Discover for another sheet; finding DesktopBarSettings
// shows that the dialog has its contents and not just the right name.
TEST_F(Discover, TheBarLessonOpensTheDesktopBarSheet)
{
    show();
    DiscoverSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(&sheet->row(DeskLesson::bar), Qt::LeftButton);
    EXPECT_TRUE(sheet->actionButton().isEnabled());
    dashboard->performLesson(DeskLesson::bar);
    settle();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::bar);
    ASSERT_NE(dashboard->sheets().dialog(), nullptr);
    EXPECT_EQ(dashboard->sheets().dialog()->objectName(), QStringLiteral("dashboard-sheet-bar"));
    EXPECT_NE(dashboard->sheets().dialog()->findChild<DesktopBarSettings*>(), nullptr);
}

TEST_F(Discover, ManagingALayoutsShortcutsOpensSettingsOnThem)
{
    show();
    // Opened first so that the empty dashboardSheet below shows that managing shortcuts closes a
    // sheet that is in the way.
    openSheet();
    dashboard->manageShortcuts(QStringLiteral("work"));
    settle();
    EXPECT_EQ(model->dashboardSheet(), std::nullopt);
    // Settings gets both the layout whose shortcuts are wanted and the tab to show, and opens
    // exactly once.
    EXPECT_EQ(panel->shortcutSettingsScene(), QStringLiteral("work"));
    EXPECT_EQ(panel->settingsTab(), VeskSettingsTab::shortcuts);
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(Discover, ClosingTheWindowClosesTheSheet)
{
    show();
    ASSERT_NE(openSheet(), nullptr);
    // Closing may delete the dialog. QPointer turns null in that case, so the check below can
    // accept either a deleted dialog or a hidden one.
    QPointer<QDialog> dialog = dashboard->sheets().dialog();
    window->close();
    settle();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_EQ(model->dashboardSheet(), std::nullopt);

    // Asked for while the window is closed, the sheet shows when it comes back.
    model->setDashboardSheet(DashboardSheet::discover);
    settle();
    EXPECT_EQ(dashboard->sheets().dialog(), nullptr);
    show();
    EXPECT_NE(dashboard->sheets().dialog(), nullptr);
}

// Neither another case nor a longer word is accepted: "Widgets" and "pets" give nothing, although
// "widgets" and "pet" are lessons.
TEST(DeskLessons, RawValuesMatchExactly)
{
    EXPECT_EQ(fromRawText<DeskLesson>(QStringLiteral("widgets")), DeskLesson::widgets);
    EXPECT_EQ(fromRawText<DeskLesson>(QStringLiteral("Widgets")), std::nullopt);
    EXPECT_EQ(fromRawText<DeskLesson>(QStringLiteral("pets")), std::nullopt);
}

TEST_F(Discover, RendersEveryLessonInBothFinishesAndSchemes)
{
    show();
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // Finish and scheme are set while no sheet is open, so each of the four combinations
            // is seen by a newly opened one.
            model->setFinish(finish);
            desktop.setColorScheme(scheme);
            DiscoverSheet* sheet = openSheet();
            ASSERT_NE(sheet, nullptr);
            for (DeskLesson lesson : lessons::all) {
                sheet->setLesson(lesson);
                const QImage image = render(*sheet,
                    QStringLiteral("dashboard-discover-%1-%2-%3")
                        .arg(rawText(lesson), rawText(finish), schemeName(scheme)));
                // The whole paragraph shows above the action, inside the sheet.
                const QAbstractButton& action = sheet->actionButton();
                const auto* copy = sheet->findChild<QWidget*>(QStringLiteral("discover-copy"));
                // Both heights are compared in the sheet's coordinates, where y grows downward:
                // the paragraph's bottom must not pass the action's top. Text too long for the
                // sheet would fail here.
                EXPECT_LE(copy->mapTo(sheet, QPoint(0, copy->height())).y(), action.mapTo(sheet, QPoint()).y())
                    << rawText(lesson).toStdString();
                EXPECT_LE(action.mapTo(sheet, QPoint(0, action.height())).y(), sheet->height());
                // The action capsule in the finish's signal colour.
                const QPoint edge = action.mapTo(sheet, QPoint(action.height() / 2, 3));
                // The signal colour is expected only of an action that can be used.
                if (action.isEnabled()) {
                    EXPECT_LE(distance(image.pixelColor(edge), signal(finish)), 12) << rawText(lesson).toStdString();
                }
            }
            // Closing clears the model's sheet, so the next openSheet() is a real change and opens
            // the sheet again.
            dashboard->sheets().dialog()->reject();
            settle();
        }
}

} // namespace
} // namespace vesk::test
