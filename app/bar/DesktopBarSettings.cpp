/*
 * Builds a fixed column of controls once, then keeps them in step with the controller. Data runs
 * in a loop: a control's signal calls a setter on the controller, the controller's change signals
 * call follow(), and follow() writes the controller's state back into the widgets. The constructor
 * creates the module rows before the first follow(), which puts them into the list layout and
 * fills in the notes. Lists of choices are shown in the order of the shared desktopBar arrays, so
 * a position in a control and a position in its array mean the same entry.
 */
#include "app/bar/DesktopBarSettings.h"

#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarScaleControl.h"
#include "shared/design/Divider.h"
#include "shared/design/Finish.h"
#include "shared/design/Fonts.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

// Shared by the mode and orientation pickers, so the two stay alike.
const SegmentedControl::Style segments{TextStyle{13}, 24, 20, 3, 3, 7, 5};

ColorScheme schemeOf(const QWidget* view)
{
    return ViewEnvironment::of(view).scheme;
}

// The text colour goes through the palette's WindowText role, which QLabel draws with, and is
// looked up through the parent's scheme when the caption is made. Word wrap lets a long note grow
// downwards inside the fixed-width sheet.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Fonts::font(11));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Finish::secondary(schemeOf(parent)));
    label->setPalette(p);
    return label;
}

// The module list's ground: a rounded rectangle in the hover fill.
class ModuleList final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(path, Finish::hover(schemeOf(this)));
    }
};

} // namespace

DesktopBarSettings::DesktopBarSettings(DesktopBarController& bar, QWidget* parent) : QWidget(parent), m_bar(bar)
{
    setObjectName(QStringLiteral("desktop-bar-settings"));
    // With the width fixed, wrapped captions can only change the sheet's height. The margins below
    // leave 448 - 22 - 22 = 404 for the content.
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    // 1: header
    auto* header = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("dock.rectangle"), 20, Finish::text(schemeOf(this))));
    auto* title = new QLabel(QStringLiteral("Desktop Bar"), this);
    title->setFont(Fonts::font(17, QFont::Bold));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("desktop-bar-done"));
    // Connects a signal to a signal: the sheet only announces that it is finished, and whoever
    // listens to dismiss() has to close it.
    connect(done, &QPushButton::clicked, this, &DesktopBarSettings::dismiss);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window scope lets Escape work whichever control in the sheet's window has the focus, as long
    // as that window is active.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &DesktopBarSettings::dismiss);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(done);
    column->addLayout(header);

    // 2: switch
    m_enabled = new QCheckBox(QStringLiteral("Show Desktop Bar"), this);
    m_enabled->setObjectName(QStringLiteral("desktop-bar-toggle"));
    // Listens to clicked, not toggled: setChecked() in follow() emits toggled but not clicked, so
    // showing the controller's state does not call the controller again.
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) { m_bar.setEnabled(on); });
    column->addWidget(m_enabled);

    // 3, 4: mode and its note
    const auto picker = [this](const QString& label, QWidget* control) {
        // The row has no parent until addLayout() takes it into the column. The stretch at the end
        // holds the label and its control to the left.
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, this));
        row->addWidget(control);
        row->addStretch(1);
        return row;
    };
    // Segment i is the title of desktopBar::modes[i]. The handler below and follow() both rely on
    // that shared order, so build the titles from the array and do not sort or filter them
    // separately.
    QStringList modes;
    for (const DesktopBarMode m : desktopBar::modes)
        modes << desktopBar::title(m);
    m_mode = new SegmentedControl(modes, segments, this);
    m_mode->setObjectName(QStringLiteral("desktop-bar-mode"));
    m_mode->setAccessibleName(QStringLiteral("Mode"));
    connect(m_mode, &SegmentedControl::chosen, this,
        [this](int i) { m_bar.setMode(desktopBar::modes[static_cast<std::size_t>(i)]); });
    column->addLayout(picker(QStringLiteral("Mode"), m_mode));
    // Starts empty because the text depends on the mode; follow() sets it.
    m_modeNote = caption(QString(), this);
    m_modeNote->setObjectName(QStringLiteral("desktop-bar-mode-note"));
    column->addWidget(m_modeNote);

    // 5: orientation
    QStringList orientations;
    for (const DesktopBarOrientation o : desktopBar::orientations)
        orientations << desktopBar::title(o);
    m_orientation = new SegmentedControl(orientations, segments, this);
    m_orientation->setObjectName(QStringLiteral("desktop-bar-orientation"));
    m_orientation->setAccessibleName(QStringLiteral("Orientation"));
    connect(m_orientation, &SegmentedControl::chosen, this,
        [this](int i) { m_bar.setOrientation(desktopBar::orientations[static_cast<std::size_t>(i)]); });
    column->addLayout(picker(QStringLiteral("Orientation"), m_orientation));

    // 6, 7: size and the grips' note
    column->addWidget(new DesktopBarScaleControl(
        bar, QStringLiteral("desktop-bar-size"), [] {}, this));
    column->addWidget(caption(
        QStringLiteral("Drag the dotted grip to move the bar anywhere. Drag its resize grip to change size."), this));

    // 8: display and alignment
    auto* places = new QHBoxLayout;
    m_display = new QComboBox(this);
    m_display->setObjectName(QStringLiteral("desktop-bar-display"));
    m_display->setAccessibleName(QStringLiteral("Display"));
    for (const DesktopBarDisplay d : desktopBar::displays)
        m_display->addItem(desktopBar::title(d));
    // QComboBox emits activated only when the user picks an entry, so setCurrentIndex() in
    // follow() does not come back here. It also fires when the same entry is picked again.
    connect(m_display, &QComboBox::activated, this,
        [this](int i) { m_bar.setDisplay(desktopBar::displays[static_cast<std::size_t>(i)]); });
    m_align = new QComboBox(this);
    m_align->setObjectName(QStringLiteral("desktop-bar-align"));
    m_align->setAccessibleName(QStringLiteral("Align"));
    for (const DesktopBarPlacement p : desktopBar::placements)
        m_align->addItem(desktopBar::title(p));
    connect(m_align, &QComboBox::activated, this,
        [this](int i) { m_bar.setPlacement(desktopBar::placements[static_cast<std::size_t>(i)]); });
    places->addWidget(new QLabel(QStringLiteral("Display"), this));
    // Both boxes have a stretch of 1 while their labels have none, so the spare width of the row
    // goes to the two boxes alike.
    places->addWidget(m_display, 1);
    places->addSpacing(12);
    places->addWidget(new QLabel(QStringLiteral("Align"), this));
    places->addWidget(m_align, 1);
    column->addLayout(places);

    // 9, 10: divider and the modules' header
    column->addWidget(new Divider(this));
    auto* modulesHeader = new QHBoxLayout;
    auto* instruments = new QLabel(QStringLiteral("Instruments"), this);
    instruments->setFont(Fonts::font(13, QFont::DemiBold));
    auto* pin = new QPushButton(QStringLiteral("Pin app…"), this);
    pin->setObjectName(QStringLiteral("desktop-bar-pin"));
    connect(pin, &QPushButton::clicked, this, [this] { m_bar.chooseApp(); });
    modulesHeader->addWidget(instruments);
    modulesHeader->addStretch(1);
    modulesHeader->addWidget(pin);
    column->addLayout(modulesHeader);

    // 11: the module list
    m_list = new ModuleList(this);
    m_list->setObjectName(QStringLiteral("desktop-bar-modules-list"));
    // The list and its layout have to exist before the loop below, because makeRow() parents its
    // rows to m_list.
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 4, 0, 4);
    m_listLayout->setSpacing(0);
    // One row is made for each module, whether or not the bar shows it. The rows are not in the
    // layout yet; follow() inserts them in order, and its m_rows.at() lookups depend on this loop
    // having covered the whole of desktopBarModule::all.
    for (const DesktopBarModule m : desktopBarModule::all)
        m_rows[m] = makeRow(m);
    column->addWidget(m_list);

    // 12, 13: the smart note and the issue
    m_smartNote = caption(
        QStringLiteral("Smart shows a nearby meeting, low battery, an active session or the current track."), this);
    m_smartNote->setObjectName(QStringLiteral("desktop-bar-smart-note"));
    column->addWidget(m_smartNote);
    m_issue = caption(QString(), this);
    m_issue->setObjectName(QStringLiteral("desktop-bar-issue"));
    column->addWidget(m_issue);

    connect(&bar, &DesktopBarController::configurationChanged, this, &DesktopBarSettings::follow);
    connect(&bar, &DesktopBarController::issueChanged, this, &DesktopBarSettings::follow);
    // Needed once by hand: until it runs, the list layout is empty and the controls show none of
    // the controller's state.
    follow();
}

// Creates the parts of a row that stay the same for its module: title, names and connections. The
// icon, the check mark, the arrows' visibility and the row's place in the list change with the
// configuration and are left to follow(). The row's widgets are owned by m_list through their
// parents, while Row only keeps plain pointers to them.
DesktopBarSettings::Row DesktopBarSettings::makeRow(DesktopBarModule module)
{
    Row row;
    row.widget = new QWidget(m_list);
    row.widget->setObjectName(QStringLiteral("desktop-bar-row-") + json::rawText(module));
    // A fixed height keeps the rows even, although the arrows are hidden for modules that are off.
    row.widget->setFixedHeight(32);
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(10, 0, 10, 0);
    row.symbol = new QLabel(row.widget);
    // Wider than the 16-point icon, so titles line up whatever the icon's shape.
    row.symbol->setFixedWidth(22);
    row.symbol->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(desktopBarModule::title(module), row.widget);
    title->setFont(Fonts::font(12));
    const QString name = desktopBarModule::title(module);
    // Captures by reference, which holds because the lambda is called only while makeRow() runs.
    const auto chevron = [&](const char* symbol, const QString& label, int offset) {
        auto* button = new QToolButton(row.widget);
        button->setAutoRaise(true);
        button->setIcon(QIcon(Symbols::pixmap(QString::fromLatin1(symbol), 12, Finish::text(schemeOf(this)))));
        button->setAccessibleName(label);
        button->setToolTip(label);
        // The sign of the offset picks the ending, so -1 gives "-up" and 1 gives "-down".
        button->setObjectName(QStringLiteral("desktop-bar-move-") + json::rawText(module)
            + (offset < 0 ? QStringLiteral("-up") : QStringLiteral("-down")));
        // This handler outlives makeRow(), so it takes the module and the offset by value;
        // references to them would dangle.
        connect(button, &QToolButton::clicked, this, [this, module, offset] { m_bar.move(module, offset); });
        return button;
    };
    // An offset of -1 moves the module towards the front of the order. The list draws that as up,
    // while the spoken label and the tooltip call it left.
    row.up = chevron("chevron.up", QStringLiteral("Move ") + name + QStringLiteral(" left"), -1);
    row.down = chevron("chevron.down", QStringLiteral("Move ") + name + QStringLiteral(" right"), 1);
    row.toggle = new QCheckBox(row.widget);
    row.toggle->setObjectName(QStringLiteral("bar-toggle-") + json::rawText(module));
    row.toggle->setAccessibleName(name);
    // Only the module is passed on, not the box's new state: the controller works out the result,
    // and follow() sets the box from it.
    connect(row.toggle, &QCheckBox::clicked, this, [this, module] { m_bar.toggle(module); });
    line->addWidget(row.symbol);
    line->addWidget(title);
    line->addStretch(1);
    line->addWidget(row.up);
    line->addWidget(row.down);
    line->addWidget(row.toggle);
    return row;
}

// Walks the layout instead of m_rows, because the map is sorted by module and knows nothing of the
// order on screen. Layout items without a widget are skipped.
std::vector<QWidget*> DesktopBarSettings::moduleRows() const
{
    std::vector<QWidget*> rows;
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (QWidget* w = m_listLayout->itemAt(i)->widget())
            rows.push_back(w);
    return rows;
}

// A module without a row makes at() throw std::out_of_range; the constructor creates one for each
// entry of desktopBarModule::all.
QWidget* DesktopBarSettings::moduleRow(DesktopBarModule module) const
{
    return m_rows.at(module).widget;
}

// Writes the whole state each time instead of working out what changed, so it can run after any
// signal and as often as needed. Rows are the exception: one that already stands in its place is
// not touched.
void DesktopBarSettings::follow()
{
    const ColorScheme scheme = schemeOf(this);
    m_enabled->setChecked(m_bar.enabled());
    // Gives the position of a value in its array, which is also its position in the control. A
    // value that is not in the array would give the array's size, one past the last entry.
    const auto index = [](const auto& all, auto value) {
        return static_cast<int>(std::find(all.begin(), all.end(), value) - all.begin());
    };
    m_mode->setSelected(index(desktopBar::modes, m_bar.mode()));
    m_modeNote->setText(m_bar.mode() == DesktopBarMode::dock
            ? QStringLiteral("Use the bar as your launcher. To reclaim the bottom edge, set your desktop’s panel to "
                             "hide automatically.")
            : QStringLiteral("Sits on the desktop and moves out of the way in full screen."));
    m_orientation->setSelected(index(desktopBar::orientations, m_bar.orientation()));
    m_display->setCurrentIndex(index(desktopBar::displays, m_bar.display()));
    m_align->setCurrentIndex(index(desktopBar::placements, m_bar.placement()));

    // The bar's modules in their order, then the others in their own order; rows are moved.
    const auto& on = m_bar.modules();
    // Works out the wanted order of rows. With the bar showing c, a and the full list being a, b,
    // c, the order becomes c, a, b. The searches keep a module from being added twice, so each one
    // has a single slot even if the controller's list repeated it.
    std::vector<DesktopBarModule> order;
    for (const DesktopBarModule m : on)
        if (std::find(order.begin(), order.end(), m) == order.end())
            order.push_back(m);
    for (const DesktopBarModule m : desktopBarModule::all)
        if (std::find(order.begin(), order.end(), m) == order.end())
            order.push_back(m);
    // After step i, slots 0 to i are final, since later steps insert only behind them. From a, b,
    // c to c, a, b, the first step moves c to slot 0 and the next two find their rows in place. On
    // the first call indexOf() gives -1 for rows not yet in the layout, so they are inserted here
    // too.
    for (std::size_t i = 0; i < order.size(); ++i) {
        Row& row = m_rows.at(order[i]);
        if (m_listLayout->indexOf(row.widget) != static_cast<int>(i)) {
            // Takes the row out of the layout only; the widget stays a child of m_list and keeps
            // its state.
            m_listLayout->removeWidget(row.widget);
            m_listLayout->insertWidget(static_cast<int>(i), row.widget);
        }
        const bool shown = std::find(on.begin(), on.end(), order[i]) != on.end();
        row.symbol->setPixmap(Symbols::pixmap(
            desktopBarModule::icon(order[i]), 16, shown ? Finish::text(scheme) : Finish::secondary(scheme)));
        row.up->setVisible(shown);
        row.down->setVisible(shown);
        // Testing shown first also guards front() and back(): a shown module means the list is not
        // empty. The first module cannot move up and the last cannot move down.
        row.up->setEnabled(shown && on.front() != order[i]);
        row.down->setEnabled(shown && on.back() != order[i]);
        row.toggle->setChecked(shown);
        // A module that is off can be switched on at any time. One that is on is locked if it is
        // the last, or if it is the apps module in dock mode. With apps and smart shown in dock
        // mode, smart can be switched off but apps cannot.
        row.toggle->setEnabled(!shown
            || !(on.size() == 1 || (order[i] == DesktopBarModule::apps && m_bar.mode() == DesktopBarMode::dock)));
    }
    m_smartNote->setVisible(std::find(on.begin(), on.end(), DesktopBarModule::smart) != on.end());
    // Without an issue the caption is hidden and emptied, so no old message is left behind in it.
    m_issue->setVisible(m_bar.issue().has_value());
    m_issue->setText(m_bar.issue().value_or(QString()));
}

void DesktopBarSettings::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Finish::surface(schemeOf(this)));
}

} // namespace vesk
