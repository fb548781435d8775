/*
 * Builds the navigation column at the dashboard's side and keeps two parts of it current: which
 * page entry is selected and whether the launcher button names a key. Clicks go outward to the
 * dashboard, its launcher or the model and change nothing here directly. The result comes back
 * through signals connected at the end of the constructor, which lead to the two refresh methods.
 * Both are also called once there, so the first state is right before a signal arrives.
 */
#include "app/dashboard/DashboardSidebar.h"

#include "app/dashboard/Dashboard.h"
#include "app/dashboard/PlainButton.h"
#include "app/dashboard/SidebarItem.h"
#include "app/shell/VeskModel.h"
#include "app/tools/launcher/LauncherController.h"
#include "shared/Json.h"
#include "shared/design/Accessibility.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

QString identifierOf(DeskPage page)
{
    // My Desk keeps the overview's identifier.
    return page == DeskPage::desk ? QStringLiteral("module-overview") : QStringLiteral("sidebar-") + rawText(page);
}

// The button has no parent until the caller adds it to the column, whose layout then hands it to
// the sidebar.
PlainButton* footButton(const QString& symbol, const QString& title, const QString& identifier)
{
    auto* button = new PlainButton(symbol, title, TextStyle{13, QFont::Medium}, InkText::Ink::primary, {10, 7, 10, 7});
    button->setObjectName(identifier);
    return button;
}

} // namespace

// The dashboard is held by reference and used on later signals and clicks, so it must outlive the
// sidebar.
DashboardSidebar::DashboardSidebar(Dashboard& dashboard, QWidget* parent) : QWidget(parent), m_dashboard(dashboard)
{
    setObjectName(QStringLiteral("dashboard-sidebar"));
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, topPadding, 14, 22);
    column->setSpacing(7);

    auto* brand = new QWidget;
    brand->setObjectName(QStringLiteral("dashboard-brand"));
    // The row gets one accessible name, and its mark and text are hidden from assistive tools
    // below, so the brand isn't announced in pieces.
    brand->setAccessibleName(QStringLiteral("Tallowmere"));
    auto* brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(8, 0, 0, 24);
    brandRow->setSpacing(10);
    auto* mark = new VeskMark;
    auto* name = new InkText({}, QStringLiteral("Tallowmere"), TextStyle{14, QFont::DemiBold});
    hideFromAccessibility(*mark);
    hideFromAccessibility(*name);
    brandRow->addWidget(mark, 0, Qt::AlignVCenter);
    brandRow->addWidget(name, 0, Qt::AlignVCenter);
    brandRow->addStretch(1);
    column->addWidget(brand);

    for (DeskPage page : allDeskPages) {
        auto* item = new SidebarItem(title(page), icon(page), identifierOf(page));
        // Only asks for the page: the entry is marked as selected once the model reports its new
        // desk page.
        connect(item, &SidebarItem::clicked, this, [this, page] { m_dashboard.showPage(page); });
        m_items[page] = item;
        column->addWidget(item);
    }
    // Takes up the spare height, which keeps the three buttons added after it at the bottom.
    column->addStretch(1);

    m_launcher =
        footButton(QStringLiteral("magnifyingglass"), QStringLiteral("Launcher"), QStringLiteral("dashboard-launcher"));
    connect(m_launcher, &PlainButton::clicked, this, [this] { m_dashboard.launcher().show(LauncherPage::search); });
    column->addWidget(m_launcher);

    auto* discover = footButton(
        QStringLiteral("questionmark.circle"), QStringLiteral("Help & tips"), QStringLiteral("dashboard-discover"));
    connect(discover, &PlainButton::clicked, this,
        [this] { m_dashboard.model().setDashboardSheet(DashboardSheet::discover); });
    column->addWidget(discover);

    auto* settings =
        footButton(QStringLiteral("gearshape"), QStringLiteral("Settings"), QStringLiteral("dashboard-settings"));
    connect(settings, &PlainButton::clicked, this, [this] { m_dashboard.openSettings(VeskSettingsTab::general); });
    column->addWidget(settings);

    connect(&dashboard.model(), &VeskModel::deskPageChanged, this, &DashboardSidebar::refreshSelection);
    connect(&dashboard.launcher(), &LauncherController::hotKeyEnabledChanged, this, &DashboardSidebar::refreshLauncher);
    connect(&dashboard.launcher(), &LauncherController::hotKeyFailedChanged, this, &DashboardSidebar::refreshLauncher);
    refreshSelection();
    refreshLauncher();
}

void DashboardSidebar::refreshSelection()
{
    const DeskPage current = m_dashboard.model().deskPage();
    // Sets every entry, not just the new one, so the entry selected before is cleared in the same
    // pass.
    for (const auto& [page, item] : m_items)
        item->setSelected(page == current);
}

void DashboardSidebar::refreshLauncher()
{
    // The launcher opens from here even when its key is off or taken; only a key that works is named.
    const LauncherController& launcher = m_dashboard.launcher();
    m_launcher->setHint(launcher.hotKeyOffered() ? LauncherController::hotKeyName : QString());
}

void DashboardSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Finish::rail(ViewEnvironment::of(this).scheme));
}

} // namespace vesk
