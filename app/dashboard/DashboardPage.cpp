/*
 * Builds one scrolling page from a desk page and a module. The static rule function picks the
 * content and its arrangement, build makes the widgets for that content, and the constructor
 * places them under the header in a centred column. The choice is made once: a page does not
 * change to another module later, and only its header listens to the model. Section widgets come
 * from Dashboard's own methods, and the other views are made here.
 */
#include "app/dashboard/DashboardPage.h"

#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardHeader.h"
#include "app/dashboard/DeskPageCards.h"
#include "app/desk/DeskLayoutsView.h"
#include "app/desk/SmartLayoutsView.h"
#include "app/mydesk/DeskLibraryView.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/CalendarTile.h"
#include "app/panel/DaysLeftTile.h"
#include "app/panel/FocusDesk.h"
#include "app/panel/MonthTile.h"
#include "app/services/assistant/AssistantTile.h"
#include "app/services/reminders/RemindersTile.h"
#include "app/services/weather/WeatherTile.h"
#include "app/shell/VeskModel.h"
#include "app/storage/CacheCleanupView.h"
#include "app/tools/timer/TimerTile.h"
#include "shared/Json.h"
#include "shared/design/Panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

namespace {

using Content = DashboardPage::Content;
using Rule = DashboardPage::Rule;

Rule stacked(Content content, bool horizontal, Qt::Alignment alignment, int spacing)
{
    return Rule{content, true, horizontal, alignment, spacing};
}

// The remaining fields keep their defaults, so the pieces go straight into the column at the
// column's own spacing.
Rule given(Content content)
{
    return Rule{content};
}

// A tile in a panel of the default padding, not lifted.
QWidget* panel(QWidget* tile)
{
    return new Panel(tile, false);
}

} // namespace

// For example, layouts with cpu still gives the layouts, library with overview gives the library,
// and either cpu or gpu on the library page gives the performance stack.
Rule DashboardPage::rule(DeskPage page, Module module)
{
    if (page == DeskPage::layouts)
        return stacked(Content::layouts, false, Qt::AlignLeft, 22);
    if (module == Module::overview)
        return page == DeskPage::library ? given(Content::library) : stacked(Content::desk, false, Qt::AlignLeft, 14);
    // overview was answered above and is listed only so that the switch names every module. The
    // return after the switch is the fallback for a value outside the enum.
    switch (module) {
    case Module::overview:
        break;
    case Module::audio:
        return stacked(Content::audio, true, Qt::AlignTop, 16);
    case Module::power:
        return stacked(Content::power, true, Qt::AlignTop, 16);
    case Module::network:
        return stacked(Content::network, false, Qt::AlignHCenter, 16);
    case Module::storage:
        return stacked(Content::storage, false, Qt::AlignHCenter, 16);
    case Module::music:
        return stacked(Content::music, false, Qt::AlignLeft, 18);
    case Module::calendar:
        return given(Content::calendar);
    case Module::cpu:
    case Module::gpu:
        return stacked(Content::performance, false, Qt::AlignLeft, 18);
    case Module::cleanup:
        return given(Content::cleanup);
    case Module::reminders:
        return given(Content::reminders);
    case Module::weather:
        return given(Content::weather);
    case Module::timer:
        return given(Content::timer);
    case Module::assistant:
        return given(Content::assistant);
    case Module::month:
        return given(Content::month);
    case Module::days:
        return given(Content::days);
    }
    return given(Content::desk);
}

DashboardPage::Column DashboardPage::column(Module module)
{
    // The values are spacing, top and bottom in that order, so overview pages sit closer together
    // than module pages.
    return module == Module::overview ? Column{18, 24, 15} : Column{22, 34, 24};
}

QString DashboardPage::identity(DeskPage page, Module module)
{
    return rawText(page) + rawText(module);
}

DashboardPage::DashboardPage(Dashboard& dashboard, DeskPage page, Module module, QWidget* parent)
    : QScrollArea(parent), m_identity(identity(page, module)), m_rule(rule(page, module))
{
    setObjectName(QStringLiteral("dashboard-page"));
    setFrameShape(QFrame::NoFrame);
    // Makes the host follow the viewport's width, without which the column could not centre or
    // shrink with the window.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's ground shows through.
    viewport()->setAutoFillBackground(false);

    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("dashboard-page-host"));
    const Column metrics = column(module);
    auto* centring = new QHBoxLayout(host);
    centring->setContentsMargins(sidePadding, metrics.top, sidePadding, metrics.bottom);
    centring->setSpacing(0);
    auto* columnWidget = new QWidget;
    columnWidget->setObjectName(QStringLiteral("dashboard-column"));
    columnWidget->setMaximumWidth(maximumWidth);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(metrics.spacing);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Up to its maximum the column takes all the width; past it, the sides share what is left.
    centring->addStretch(1);
    // The huge stretch factor leaves the sides almost nothing until the column reaches its
    // maximum. In a viewport 1200 wide, the margins leave 1136, the column stops at 960 and each
    // side gets 88; at 800 the column takes practically all of the 736.
    centring->addWidget(columnWidget, 100000);
    centring->addStretch(1);

    m_header = new DashboardHeader(dashboard);
    m_column->addWidget(m_header);
    // The order of the returned widgets is their order on the page. They have no parent yet and
    // get one when a layout takes them in below.
    std::vector<QWidget*> built = build(dashboard, m_rule.content);
    if (m_rule.ownStack) {
        auto* stack = new QWidget;
        stack->setObjectName(QStringLiteral("dashboard-page-stack"));
        auto* layout = new QBoxLayout(m_rule.horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, stack);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(m_rule.spacing);
        // A piece given an alignment keeps its preferred size across the stack and is placed by
        // that alignment instead of being stretched to fill.
        for (QWidget* piece : built)
            layout->addWidget(piece, 0, m_rule.alignment);
        // Takes up the width left over, so the pieces of a row stay together at the left.
        if (m_rule.horizontal)
            layout->addStretch(1);
        m_column->addWidget(stack);
    } else {
        for (QWidget* piece : built)
            m_column->addWidget(piece);
    }
    // Moved only after the loops have used the list. The pointers own nothing, as the widgets
    // belong to their Qt parents.
    m_pieces = std::move(built);
    // Takes the spare height of a short page, keeping the header and pieces at the top.
    m_column->addStretch(1);
    // QScrollArea turns on background filling for the widget it is given, so the host's filling
    // has to be switched off after this call, not before.
    setWidget(host);
    // The page's ground shows through the scroller.
    host->setAutoFillBackground(false);
}

// Makes new widgets on each call. The dashboard, its model and its services are passed on by
// reference or pointer, so they must outlive the page.
std::vector<QWidget*> DashboardPage::build(Dashboard& dashboard, Content content)
{
    VeskModel& model = dashboard.model();
    auto& clock = dashboard.platform().clock;
    auto& quickPanel = dashboard.quickPanel();
    // A callback that does nothing, for the tiles that require one but have no action to offer on
    // this page.
    const auto nothing = [] {};
    switch (content) {
    case Content::layouts:
        return {new DeskLayoutsView(model, quickPanel, true, &dashboard.history()), new DeskSessionsCard(dashboard),
            new SmartLayoutsView(model, quickPanel)};
    case Content::library: {
        auto* library = new DeskLibraryView(model, quickPanel, dashboard.desktopMusic());
        connect(library, &DeskLibraryView::edit, &dashboard, &Dashboard::arrange);
        connect(library, &DeskLibraryView::open, &dashboard, &Dashboard::select);
        // Choosing an item only records it on the dashboard. DashboardSheets follows that value
        // and opens the add sheet.
        connect(library, &DeskLibraryView::choose, &dashboard,
            [&dashboard](DeskLibraryItem item) { dashboard.setAdding(item); });
        return {library};
    }
    case Content::desk:
        return {new SetupMessageStrip(dashboard), new StarterBanner(dashboard),
            new MyDeskView(model, quickPanel, dashboard.desktopMusic(), dashboard.history(), dashboard,
                [&dashboard] { dashboard.showPage(DeskPage::library); })};
    case Content::audio:
        return {dashboard.audio()};
    case Content::power:
        return {dashboard.power()};
    case Content::network:
        return {dashboard.network()};
    case Content::storage:
        return {dashboard.storage()};
    case Content::music:
        return {dashboard.music()};
    // One section serves both cpu and gpu. Dashboard::performance asks the model which of them is
    // current, so the page has to be built while the model holds its module.
    case Content::performance:
        return {dashboard.performance()};
    case Content::calendar:
        return {new FocusDesk(model, clock, &quickPanel.pet()),
            panel(new CalendarTile(model.services(), clock, false, false, nothing))};
    case Content::cleanup:
        return {new CacheCleanupView(model.cacheCleanup())};
    case Content::reminders:
        return {panel(new RemindersTile(model.reminders(), false, false))};
    case Content::weather:
        return {panel(new WeatherTile(model.weather(), false, false))};
    case Content::timer:
        return {
            panel(new TimerTile(model, clock, false, false, nothing)), new FocusDesk(model, clock, &quickPanel.pet())};
    case Content::assistant:
        return {panel(new AssistantTile(model.assistant(), clock, false, false, nothing))};
    case Content::month:
        return {panel(new MonthTile(clock, false, false))};
    case Content::days:
        return {panel(new DaysLeftTile(clock, false, false))};
    }
    // Reached only by a value outside the enum; the page then shows its header alone.
    return {};
}

} // namespace vesk
