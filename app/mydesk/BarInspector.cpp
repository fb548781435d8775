/*
 * Builds its controls once and afterwards only copies the bar controller's state into them. A
 * click or choice runs a change on the controller through the desk's `perform`; the controller's
 * `configurationChanged` then leads to `follow`, which sets selections, row order and enabled
 * states again. The controls therefore keep no configuration of their own. Each instrument has one
 * row for the inspector's whole life, and `follow` moves, shows or hides it as the bar's list
 * changes.
 */
#include "app/mydesk/BarInspector.h"

#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarOptions.h"
#include "app/bar/DesktopBarScaleControl.h"
#include "app/desk/DashboardSheet.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/Json.h"
#include "shared/design/Fonts.h"
#include <QLabel>
#include "shared/design/InkText.h"
#include "shared/design/SegmentedControl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {} // namespace

BarInspector::BarInspector(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("desk-bar-inspector"));
    DesktopBarController& bar = desk.panel().desktopBar();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    QStringList orientations;
    for (const DesktopBarOrientation each : desktopBar::orientations)
        orientations << desktopBar::title(each);
    m_orientation = new SegmentedControl(orientations, deskKit::segments);
    m_orientation->setObjectName(QStringLiteral("desk-bar-orientation"));
    m_orientation->setAccessibleName(QStringLiteral("Orientation"));
    // The segment index is used directly as an index into `desktopBar::orientations`, which works
    // because the titles were added in that array's order. Filtering or sorting the titles alone
    // would make a click choose the wrong orientation. The mode and display controls rest on the
    // same pairing.
    connect(m_orientation, &SegmentedControl::chosen, this, [this](int index) {
        const DesktopBarOrientation orientation = desktopBar::orientations[std::size_t(index)];
        m_desk.perform([this, orientation] { m_desk.panel().desktopBar().setOrientation(orientation); });
    });
    column->addWidget(deskKit::field(QStringLiteral("Orientation"), m_orientation, this));

    // The control changes the size itself; the step is recorded as a drag begins and before a key.
    m_size = new DesktopBarScaleControl(
        bar, QStringLiteral("desk-bar-size"), [this] { m_desk.perform([] {}); }, this);
    column->addWidget(m_size);

    auto* instruments = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(instruments);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    m_rowsLayout->addWidget(
        deskKit::label(QStringLiteral("Instruments"), Fonts::font(12, QFont::Medium), true, instruments));
    // Rows exist for all modules from the start, so `follow` can look up whatever the bar lists
    // without creating widgets. The spacing and the Add button come after them and stay below
    // however the rows are reordered.
    for (const DesktopBarModule module : desktopBarModule::all)
        makeRow(module);
    m_rowsLayout->addSpacing(4);
    m_add = new QToolButton(instruments);
    m_add->setObjectName(QStringLiteral("desk-bar-add"));
    m_add->setText(QStringLiteral("Add instrument"));
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_add);
    // The menu also holds an action for each module, and `follow` shows those the bar lacks. That
    // is why a plain `toggle` serves as adding here: a visible action belongs to an absent
    // instrument.
    for (const DesktopBarModule module : desktopBarModule::all) {
        QAction* action = m_addMenu->addAction(desktopBarModule::title(module));
        action->setData(rawText(module));
        connect(action, &QAction::triggered, this,
            [this, module] { m_desk.perform([this, module] { m_desk.panel().desktopBar().toggle(module); }); });
    }
    // `setMenu` does not take ownership; the menu is deleted with the button because the button
    // was given as its parent.
    m_add->setMenu(m_addMenu);
    m_rowsLayout->addWidget(m_add, 0, Qt::AlignLeft);
    column->addWidget(instruments);

    m_more = new DeskDisclosure(QStringLiteral("More options"), this);
    // Whether the section is open is kept by the desk, not here: the toggle goes to `setAdvanced`,
    // and `advancedChanged` brings the value back through `follow`.
    connect(m_more, &DeskDisclosure::toggled, &desk, &MyDeskView::setAdvanced);
    QStringList modes;
    for (const DesktopBarMode each : desktopBar::modes)
        modes << desktopBar::title(each);
    m_mode = new SegmentedControl(modes, deskKit::segments);
    m_mode->setObjectName(QStringLiteral("desk-bar-mode"));
    m_mode->setAccessibleName(QStringLiteral("Mode"));
    connect(m_mode, &SegmentedControl::chosen, this, [this](int index) {
        const DesktopBarMode mode = desktopBar::modes[std::size_t(index)];
        m_desk.perform([this, mode] { m_desk.panel().desktopBar().setMode(mode); });
    });
    m_more->content().addWidget(deskKit::field(QStringLiteral("Mode"), m_mode, m_more));
    m_display = new QComboBox;
    m_display->setObjectName(QStringLiteral("desk-bar-display"));
    m_display->setAccessibleName(QStringLiteral("Display"));
    for (const DesktopBarDisplay each : desktopBar::displays)
        m_display->addItem(desktopBar::title(each));
    // `activated` fires for a user's choice but not for `setCurrentIndex`, so `follow` can set the
    // box without starting another desk change.
    connect(m_display, &QComboBox::activated, this, [this](int index) {
        const DesktopBarDisplay display = desktopBar::displays[std::size_t(index)];
        m_desk.perform([this, display] { m_desk.panel().desktopBar().setDisplay(display); });
    });
    m_more->content().addWidget(deskKit::field(QStringLiteral("Display"), m_display, m_more));
    m_behavior = new DeskLinkButton(QStringLiteral("Apps & bar behavior…"), m_more);
    m_behavior->setObjectName(QStringLiteral("desk-bar-behavior"));
    connect(
        m_behavior, &QAbstractButton::clicked, this, [this] { m_desk.model().setDashboardSheet(DashboardSheet::bar); });
    m_more->content().addWidget(m_behavior, 0, Qt::AlignLeft);
    column->addWidget(m_more);

    connect(&bar, &DesktopBarController::configurationChanged, this, &BarInspector::follow);
    connect(&desk, &MyDeskView::advancedChanged, this, &BarInspector::follow);
    // No signal has arrived yet, so this first call gives the controls their values and brings out
    // the rows, which `makeRow` leaves hidden.
    follow();
}

void BarInspector::makeRow(DesktopBarModule module)
{
    const QString raw = rawText(module);
    const QString title = desktopBarModule::title(module);
    Row row;
    row.row = new QWidget(this);
    row.row->setObjectName(QStringLiteral("desk-bar-row-") + raw);
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new InkText(desktopBarModule::icon(module), title, TextStyle{13}, InkText::Ink::primary, row.row));
    line->addStretch(1);
    line->addSpacing(8);
    row.remove = new DeskSquareButton(QStringLiteral("minus"),
        QStringLiteral("Remove ") + title + QStringLiteral(" from bar"), 28, 11, true, row.row);
    row.remove->setObjectName(QStringLiteral("desk-bar-remove-") + raw);
    row.earlier = new DeskSquareButton(QStringLiteral("chevron.up"),
        QStringLiteral("Move ") + title + QStringLiteral(" earlier"), 28, 11, true, row.row);
    row.earlier->setObjectName(QStringLiteral("desk-bar-earlier-") + raw);
    row.later = new DeskSquareButton(QStringLiteral("chevron.down"),
        QStringLiteral("Move ") + title + QStringLiteral(" later"), 28, 11, true, row.row);
    row.later->setObjectName(QStringLiteral("desk-bar-later-") + raw);
    line->addWidget(row.remove);
    line->addWidget(row.earlier);
    line->addWidget(row.later);
    // The handlers below copy `edit`, so it may outlive this method. It captures just `this` and
    // asks the panel for the bar when the change runs.
    const auto edit = [this](std::function<void(DesktopBarController&)> change) {
        m_desk.perform([this, change] { change(m_desk.panel().desktopBar()); });
    };
    connect(row.remove, &QAbstractButton::clicked, this,
        [edit, module] { edit([module](DesktopBarController& bar) { bar.toggle(module); }); });
    connect(row.earlier, &QAbstractButton::clicked, this,
        [edit, module] { edit([module](DesktopBarController& bar) { bar.move(module, -1); }); });
    connect(row.later, &QAbstractButton::clicked, this,
        [edit, module] { edit([module](DesktopBarController& bar) { bar.move(module, 1); }); });
    row.row->hide();
    // The map is ordered by enum value, not by the bar's order, so its iteration order must not be
    // used for display.
    m_rows[module] = row;
}

// Copies the bar's and the desk's state into the controls. It can run repeatedly, as it rebuilds
// the row order from nothing each time.
void BarInspector::follow()
{
    const DesktopBarController& bar = m_desk.panel().desktopBar();
    m_orientation->setSelected(deskKit::indexOf(desktopBar::orientations, bar.orientation()));
    m_mode->setSelected(deskKit::indexOf(desktopBar::modes, bar.mode()));
    m_display->setCurrentIndex(deskKit::indexOf(desktopBar::displays, bar.display()));
    m_more->setExpanded(m_desk.advanced());

    const auto& modules = bar.modules();
    // The rows in the bar's order, right under the heading; the others hidden at the end.
    for (auto& [module, row] : m_rows)
        m_rowsLayout->removeWidget(row.row);
    // Index 0 is the "Instruments" heading, so rows start at 1. With two of five instruments in
    // the bar, those two take 1 and 2, the hidden ones 3 to 5, and the Add button's spacing moves
    // to 6.
    int at = 1;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const Row& row = m_rows.at(modules[i]);
        m_rowsLayout->insertWidget(at++, row.row);
        row.row->show();
        // The last instrument can't be removed, nor can the apps while the bar is a dock. With
        // apps and one other in dock mode, only the other's remove button is enabled.
        row.remove->setEnabled(
            modules.size() >= 2 && !(bar.mode() == DesktopBarMode::dock && modules[i] == DesktopBarModule::apps));
        // The ends of the list have nowhere to go: the first row can't move earlier, the last
        // can't move later, and a single row can do neither.
        row.earlier->setEnabled(i > 0);
        row.later->setEnabled(i + 1 < modules.size());
    }
    for (auto& [module, row] : m_rows)
        if (std::find(modules.begin(), modules.end(), module) == modules.end()) {
            m_rowsLayout->insertWidget(at++, row.row);
            row.row->hide();
        }
    for (QAction* action : m_addMenu->actions()) {
        // The module is read back from the raw text stored on the action; a text that matches no
        // module gives no value and hides the action.
        const auto module = fromRawText<DesktopBarModule>(action->data().toString());
        action->setVisible(module && std::find(modules.begin(), modules.end(), *module) == modules.end());
    }
}

} // namespace vesk
