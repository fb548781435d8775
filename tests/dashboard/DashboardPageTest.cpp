/*
 * Checks how the dashboard turns a desk page and a module into one built page: which content it
 * gets, in what order and with what spacing, how wide its column grows and when it is replaced.
 * The tests set the selection in the model or emit a view's signal, let queued work run with
 * settle(), and then read the page that resulted. Pages are replaced and not reused, so the
 * current page and its views are looked up again after each change. The last test draws every
 * combination and samples the colours around the sidebar's edge.
 */
#include "tests/dashboard/DashboardFixture.h"

#include "app/dashboard/DashboardHeader.h"
#include "app/dashboard/DashboardSidebar.h"
#include "app/desk/DeskLayoutsView.h"
#include "app/desk/SmartLayoutsView.h"
#include "app/mydesk/DeskLibraryView.h"
#include "app/mydesk/MyDeskView.h"
#include "app/panel/CalendarTile.h"
#include "app/panel/DaysLeftTile.h"
#include "app/panel/FocusDesk.h"
#include "app/panel/MonthTile.h"
#include "app/services/assistant/AssistantTile.h"
#include "app/tools/timer/TimerTile.h"
#include "shared/design/Panel.h"

#include <QBoxLayout>
#include <QScrollBar>

namespace vesk::test {
namespace {

using Content = DashboardPage::Content;

class Pages : public DashboardFixture {};

// What a page is made of, read off the built page.
QStringList kinds(const DashboardPage& page)
{
    // A Panel is only a frame, so the class of its content is named too, as in
    // "Panel(vesk::CalendarTile)". The names come from Qt's meta-objects and include the
    // namespace.
    QStringList names;
    for (QWidget* piece : page.pieces()) {
        if (auto* panel = qobject_cast<Panel*>(piece))
            names << QStringLiteral("Panel(%1)").arg(QString::fromLatin1(panel->content()->metaObject()->className()));
        else
            names << QString::fromLatin1(piece->metaObject()->className());
    }
    return names;
}

TEST_F(Pages, ThePageRuleChoosesByDeskPageThenModuleWithTheColumnsSpacingAndPaddings)
{
    // The expected rule and measures for one selection. Rows without a stack of their own carry
    // false and 0 as fillers for its direction and spacing, which are then not compared.
    struct Case {
        DeskPage page;
        Module module;
        Content content;
        QStringList pieces; // empty: not checked (a section place)
        bool ownStack;
        bool horizontal;
        int stackSpacing;
        int spacing, top, bottom;
    };
    // Content and column measures follow different inputs. Overview rows have spacing 18 and
    // paddings 24 and 15, the others 22, 34 and 24; so Layouts with the cpu module keeps the
    // Layouts content but takes the measures of a section.
    const Case cases[] = {
        {DeskPage::desk, Module::overview, Content::desk,
            {"vesk::SetupMessageStrip", "vesk::StarterBanner", "vesk::MyDeskView"}, true, false, 14, 18, 24, 15},
        {DeskPage::library, Module::overview, Content::library, {"vesk::DeskLibraryView"}, false, false, 0, 18, 24, 15},
        {DeskPage::layouts, Module::overview, Content::layouts,
            {"vesk::DeskLayoutsView", "vesk::DeskSessionsCard", "vesk::SmartLayoutsView"}, true, false, 22, 18, 24, 15},
        // Layouts wins whatever the module.
        {DeskPage::layouts, Module::cpu, Content::layouts,
            {"vesk::DeskLayoutsView", "vesk::DeskSessionsCard", "vesk::SmartLayoutsView"}, true, false, 22, 22, 34, 24},
        {DeskPage::library, Module::cpu, Content::performance, {}, true, false, 18, 22, 34, 24},
        {DeskPage::library, Module::gpu, Content::performance, {}, true, false, 18, 22, 34, 24},
        {DeskPage::library, Module::audio, Content::audio, {}, true, true, 16, 22, 34, 24},
        {DeskPage::library, Module::power, Content::power, {}, true, true, 16, 22, 34, 24},
        {DeskPage::library, Module::network, Content::network, {}, true, false, 16, 22, 34, 24},
        {DeskPage::library, Module::storage, Content::storage, {}, true, false, 16, 22, 34, 24},
        {DeskPage::library, Module::music, Content::music, {}, true, false, 18, 22, 34, 24},
        {DeskPage::library, Module::calendar, Content::calendar, {"vesk::FocusDesk", "Panel(vesk::CalendarTile)"},
            false, false, 0, 22, 34, 24},
        {DeskPage::library, Module::timer, Content::timer, {"Panel(vesk::TimerTile)", "vesk::FocusDesk"}, false, false,
            0, 22, 34, 24},
        {DeskPage::library, Module::reminders, Content::reminders, {"Panel(vesk::RemindersTile)"}, false, false, 0, 22,
            34, 24},
        {DeskPage::library, Module::weather, Content::weather, {"Panel(vesk::WeatherTile)"}, false, false, 0, 22, 34,
            24},
        {DeskPage::library, Module::assistant, Content::assistant, {"Panel(vesk::AssistantTile)"}, false, false, 0, 22,
            34, 24},
        {DeskPage::library, Module::month, Content::month, {"Panel(vesk::MonthTile)"}, false, false, 0, 22, 34, 24},
        {DeskPage::library, Module::days, Content::days, {"Panel(vesk::DaysLeftTile)"}, false, false, 0, 22, 34, 24},
        {DeskPage::library, Module::cleanup, Content::cleanup, {"vesk::CacheCleanupView"}, false, false, 0, 22, 34, 24},
    };
    for (const Case& c : cases) {
        open(c.page, c.module);
        const std::string what = (rawText(c.page) + QLatin1Char('+') + rawText(c.module)).toStdString();
        DashboardPage* page = dashboard->page();
        ASSERT_NE(page, nullptr) << what;
        // For library and cpu this is "librarycpu".
        EXPECT_EQ(page->identity(), rawText(c.page) + rawText(c.module)) << what;
        const DashboardPage::Rule& rule = page->shownRule();
        EXPECT_EQ(rule.content, c.content) << what;
        EXPECT_EQ(rule.ownStack, c.ownStack) << what;
        // Only such pages are expected to have the named stack widget inside the column.
        if (c.ownStack) {
            EXPECT_EQ(rule.horizontal, c.horizontal) << what;
            auto* stack = page->findChild<QWidget*>(QStringLiteral("dashboard-page-stack"));
            ASSERT_NE(stack, nullptr) << what;
            EXPECT_EQ(stack->layout()->spacing(), c.stackSpacing) << what;
        }
        if (!c.pieces.isEmpty()) {
            EXPECT_EQ(kinds(*page), c.pieces) << what;
        }
        // The column: header first, then the page, every tile full size.
        EXPECT_EQ(page->columnLayout().spacing(), c.spacing) << what;
        EXPECT_EQ(page->columnLayout().itemAt(0)->widget(), &page->header()) << what;
        const QMargins margins = page->widget()->layout()->contentsMargins();
        // QMargins takes left, top, right, bottom: the sides are 32 in each row and only top and
        // bottom vary.
        EXPECT_EQ(margins, QMargins(32, c.top, 32, c.bottom)) << what;
        // These loops do nothing on pages without such a tile. Where one is present, it must use
        // neither of its two smaller forms.
        for (auto* tile : page->findChildren<AssistantTile*>())
            EXPECT_FALSE(tile->compact() || tile->dense()) << what;
        for (auto* tile : page->findChildren<MonthTile*>())
            EXPECT_FALSE(tile->compact() || tile->dense()) << what;
        for (auto* tile : page->findChildren<DaysLeftTile*>())
            EXPECT_FALSE(tile->compact() || tile->dense()) << what;
    }
}

TEST_F(Pages, TheColumnIsAtMost960WideAndCentred)
{
    window->resize(1300, 900);
    show();
    open(DeskPage::library, Module::calendar);
    auto* column = dashboard->page()->findChild<QWidget*>(QStringLiteral("dashboard-column"));
    ASSERT_NE(column, nullptr);
    // Layouts are recalculated through posted events. Sending them now gives the final geometry
    // before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(column->width(), DashboardPage::maximumWidth);
    const QWidget* host = dashboard->page()->widget();
    // Both halves are whole-number divisions that drop a remainder, so the centres may differ by
    // 1.
    EXPECT_NEAR(column->x() + column->width() / 2, host->width() / 2, 1);
    // The host must have room for the full column and both side paddings; otherwise it would not
    // be the maximum that limits the width above.
    EXPECT_GE(host->width(), DashboardPage::maximumWidth + 2 * DashboardPage::sidePadding);

    window->resize(900, 650);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Below the maximum the column takes all the width that the two side paddings leave.
    EXPECT_EQ(column->width(), dashboard->page()->widget()->width() - 2 * DashboardPage::sidePadding);
}

TEST_F(Pages, EveryChangeOfPageOrModuleGivesAFreshScrollerAtTheTop)
{
    window->resize(900, 650);
    show();
    open(DeskPage::library, Module::timer);
    // After the next open() this pointer is only compared, not followed, since the page it names
    // has been replaced.
    DashboardPage* first = dashboard->page();
    QScrollBar* bar = first->verticalScrollBar();
    // If the page could not scroll, the value would be 0 anyway and the check for a fresh scroller
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 0) << "the timer page should be taller than a small window";
    bar->setValue(bar->maximum());

    open(DeskPage::library, Module::calendar);
    EXPECT_NE(dashboard->page(), first);
    EXPECT_EQ(dashboard->page()->verticalScrollBar()->value(), 0);

    // The model moves module and desk page one after the other: one page follows both.
    const DashboardPage* calendar = dashboard->page();
    // settle() is left out on purpose here, to look at the page between the change in the model
    // and the moment the dashboard follows it.
    model->select(Module::overview);
    EXPECT_EQ(dashboard->page(), calendar) << "the page waits for the selection to settle";
    settle();
    // Only the module was set, yet the page went from library to desk: selecting overview moves
    // the desk page in the model as well.
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("deskoverview"));
}

TEST_F(Pages, TheLibrarysCallbacksEditADeskItemOrOpenASection)
{
    show();
    open(DeskPage::library, Module::overview);
    auto* library = dashboard->page()->findChild<DeskLibraryView*>();
    ASSERT_NE(library, nullptr);
    // Emitted by hand in place of a user's choice in the view, so only the dashboard's answer is
    // tested: it starts editing, selects the bar and shows My Desk.
    emit library->edit(DeskSurface::bar);
    settle();
    EXPECT_TRUE(dashboard->deskEditing());
    EXPECT_EQ(dashboard->selectedSurface(), DeskSurface::bar);
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("deskoverview"));

    open(DeskPage::library, Module::overview);
    // The earlier library view went with its page when My Desk was shown, so the new page's view
    // has to be found.
    library = dashboard->page()->findChild<DeskLibraryView*>();
    emit library->open(Module::weather);
    settle();
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("libraryweather"));
}

TEST_F(Pages, RendersEveryPageInBothFinishesAndSchemes)
{
    show();
    std::vector<std::pair<DeskPage, Module>> pages = {{DeskPage::desk, Module::overview},
        {DeskPage::library, Module::overview}, {DeskPage::layouts, Module::overview}};
    // Takes the modules from the enum's table of names, so a module added there is drawn without a
    // change here. Overview is left out because its three pages are already in the list.
    for (const auto& [module, name] : vesk_raw_names(Module{}))
        if (module != Module::overview)
            pages.emplace_back(DeskPage::library, module);
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            // The finish is set on the view environment, but the scheme goes through the simulated
            // desktop, so the window has to follow it as it would follow the system's setting.
            environment->setFinish(finish);
            desktop.setColorScheme(scheme);
            for (const auto& [page, module] : pages) {
                open(page, module);
                // The page's identity, finish and scheme in the name give each combination its own
                // picture.
                const QImage image = render(*dashboard,
                    QStringLiteral("dashboard-page-%1-%2-%3")
                        .arg(DashboardPage::identity(page, module), rawText(finish), schemeName(scheme)));
                // The page lies on the window's ground, right of the 1-point rule beside the rail.
                const int rule = DashboardSidebar::columnWidth;
                // The rule is the column of pixels at columnWidth: two to its left is the rail,
                // the column itself the line, and eight to its right the page's ground. The rail
                // and ground samples are taken near the top edge and the line at half height. A
                // distance of up to 2 allows for small rounding in the drawn colours.
                EXPECT_LE(distance(image.pixelColor(rule - 2, 5), Finish::rail(scheme)), 2);
                EXPECT_LE(distance(image.pixelColor(rule, image.height() / 2), Finish::line(scheme)), 2);
                EXPECT_LE(distance(image.pixelColor(rule + 8, 8), Finish::base(scheme)), 2);
            }
        }
}

} // namespace
} // namespace vesk::test
