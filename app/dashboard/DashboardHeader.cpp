/*
 * Turns the model's desk page and module into a title block and its controls. The constructor
 * builds every widget once, and refresh then only changes texts and shows or hides them, following
 * the static situation function, which needs no widget. Page and module changes run the full
 * refresh, while a change of desk editing touches the edit button alone. Clicks go to the
 * dashboard or its model, and the header changes when their signals come back.
 */
#include "app/dashboard/DashboardHeader.h"

#include "app/dashboard/Dashboard.h"
#include "app/dashboard/PlainButton.h"
#include "app/desk/DashboardSheet.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/InkText.h"
#include "shared/design/SymbolButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace vesk {

// Depends on its two arguments alone. For example, library with cpu gives the back button, the
// panel's title, no subtitle and Refresh; library with overview gives the page's own title, a
// subtitle and no controls.
DashboardHeader::Situation DashboardHeader::situation(DeskPage page, Module module)
{
    Situation shown;
    const bool section = page == DeskPage::library && module != Module::overview;
    shown.back = section;
    shown.title = section ? panelTitle(module) : vesk::title(page);
    if (module == Module::overview) {
        switch (page) {
        case DeskPage::desk:
            shown.subtitle = QStringLiteral("A space that feels like you.");
            break;
        case DeskPage::library:
            shown.subtitle = QStringLiteral("Find your favorites. Make room for them.");
            break;
        case DeskPage::layouts:
            shown.subtitle = QStringLiteral("Your favorite setups, ready when you are.");
            break;
        }
    }
    // The desk page is tested first, so it keeps the edit button and options whatever the module
    // is.
    if (page == DeskPage::desk)
        shown.trailing = Trailing::editAndOptions;
    else if (module == Module::overview)
        shown.trailing = Trailing::none;
    else
        shown.trailing = Trailing::refresh;
    return shown;
}

DashboardHeader::DashboardHeader(Dashboard& dashboard, QWidget* parent) : QWidget(parent), m_dashboard(dashboard)
{
    setObjectName(QStringLiteral("dashboard-header"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 4);
    stack->setSpacing(13);

    m_back = new PlainButton(
        QStringLiteral("chevron.left"), QStringLiteral("Library"), TextStyle{13}, InkText::Ink::secondary);
    m_back->setObjectName(QStringLiteral("library-back"));
    connect(m_back, &PlainButton::clicked, this, [this] { m_dashboard.showPage(DeskPage::library); });
    stack->addWidget(m_back, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    stack->addLayout(row);

    auto* block = new QVBoxLayout;
    block->setSpacing(7);
    m_title = new InkText({}, {}, TextStyle{34, QFont::DemiBold, Fonts::Design::standard, -1.2});
    m_title->setObjectName(QStringLiteral("section-title"));
    markAsHeading(*m_title);
    m_subtitle = new InkText({}, {}, TextStyle{13}, InkText::Ink::secondary);
    m_subtitle->setObjectName(QStringLiteral("section-subtitle"));
    block->addWidget(m_title);
    block->addWidget(m_subtitle);
    row->addLayout(block);
    row->addStretch(1);

    // Built without text, since refreshEditButton gives it its words, symbol and names. The click
    // asks for the editing state at that moment, so one connection serves both of the button's
    // jobs: ending the editing or going to the library.
    m_edit = new ControlButton({}, true);
    connect(m_edit, &ControlButton::clicked, this, [this] {
        if (m_dashboard.deskEditing())
            m_dashboard.setDeskEditing(false);
        else
            m_dashboard.showPage(DeskPage::library);
    });
    row->addWidget(m_edit, 0, Qt::AlignVCenter);

    m_options = new SymbolButton(QStringLiteral("ellipsis"), QStringLiteral("Desk options"), QSizeF(22, 20), 13);
    m_options->setObjectName(QStringLiteral("desk-options"));
    m_menu = makeOptions();
    // The point is the button's bottom left corner in screen coordinates, so the menu drops from
    // under it. popup returns at once and does not wait for a choice.
    connect(m_options, &SymbolButton::clicked, this,
        [this] { m_menu->popup(m_options->mapToGlobal(QPoint(0, m_options->height()))); });
    row->addWidget(m_options, 0, Qt::AlignVCenter);

    m_refresh = new ControlButton(QStringLiteral("Refresh"));
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    m_refresh->setObjectName(QStringLiteral("dashboard-refresh"));
    connect(m_refresh, &ControlButton::clicked, this, [this] { m_dashboard.startRefresh(); });
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);

    // The header is the receiver of these connections, so they end with it when its page is
    // replaced.
    connect(&dashboard.model(), &VeskModel::deskPageChanged, this, &DashboardHeader::refresh);
    connect(&dashboard.model(), &VeskModel::moduleChanged, this, &DashboardHeader::refresh);
    connect(&dashboard, &Dashboard::deskEditingChanged, this, &DashboardHeader::refreshEditButton);
    // Must come after every widget is made, as refresh uses them all without null checks.
    refresh();
}

QMenu* DashboardHeader::makeOptions()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("desk-options-menu"));
    auto* sizes = menu->addMenu(QStringLiteral("Window size"));
    const std::pair<const char*, Size> choices[] = {{"Compact", compact}, {"Regular", regular}, {"Large", large}};
    // Each action's lambda keeps its own copy of the size, because the array is gone by the time
    // the action is triggered.
    for (const auto& [name, size] : choices) {
        connect(sizes->addAction(QString::fromLatin1(name)), &QAction::triggered, this,
            [this, size = size] { DeskWindowPlacement::resize(size, m_dashboard.platform().screens); });
    }
    connect(menu->addAction(QStringLiteral("Save this desk…")), &QAction::triggered, this,
        [this] { m_dashboard.showPage(DeskPage::layouts); });
    auto* setup = menu->addAction(QStringLiteral("Choose a desk setup…"));
    // Availability is read once, when the menu is built, and not again each time it opens.
    setup->setEnabled(isAvailable(DashboardSheet::setup));
    connect(setup, &QAction::triggered, this, [this] { m_dashboard.model().setDashboardSheet(DashboardSheet::setup); });
    connect(menu->addAction(QStringLiteral("Open Pocket")), &QAction::triggered, this,
        [this] { m_dashboard.quickPanel().commands().showPocket(); });
    connect(menu->addAction(QStringLiteral("Refresh readings")), &QAction::triggered, this,
        [this] { m_dashboard.startRefresh(); });
    return menu;
}

void DashboardHeader::refresh()
{
    // Both values are read from the model here, so either signal can lead to this method without
    // carrying the new value.
    const Situation shown = situation(m_dashboard.model().deskPage(), m_dashboard.model().module());
    m_back->setVisible(shown.back);
    m_title->setText(shown.title);
    m_title->setAccessibleName(shown.title);
    m_subtitle->setText(shown.subtitle.value_or(QString()));
    // Hiding the empty subtitle also removes its line and the spacing above it, so the title does
    // not sit over a gap.
    m_subtitle->setVisible(shown.subtitle.has_value());
    m_edit->setVisible(shown.trailing == Trailing::editAndOptions);
    m_options->setVisible(shown.trailing == Trailing::editAndOptions);
    m_refresh->setVisible(shown.trailing == Trailing::refresh);
    refreshEditButton();
}

// The object name changes with the state, so a lookup by name finds this button only under the
// name of the current state. The accessible name is copied from the text and must be set after it.
void DashboardHeader::refreshEditButton()
{
    const bool editing = m_dashboard.deskEditing();
    m_edit->setText(editing ? QStringLiteral("Done") : QStringLiteral("Add to my desk"));
    m_edit->setSymbol(editing ? QString() : QStringLiteral("plus"));
    m_edit->setObjectName(editing ? QStringLiteral("desk-edit") : QStringLiteral("desk-add"));
    m_edit->setAccessibleName(m_edit->text());
    // The two texts differ in length, so the row has to ask for the button's size again.
    m_edit->updateGeometry();
}

} // namespace vesk
