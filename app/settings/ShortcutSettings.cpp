/*
 * Shows the app shortcuts of one notch layout and lets the user remove or add some. m_layout names
 * the layout shown, with no value standing for the manual one, and every removal and addition goes
 * to the DeskShortcuts store with it. The rows are not changed directly: the store's signals run
 * syncShortcuts and syncMessage, which read its state again. Requests from elsewhere to show a
 * layout come through the controller and are taken up by takeRequest.
 */
#include "app/settings/ShortcutSettings.h"

#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/settings/DeskShortcuts.h"
#include "app/settings/SettingsPalette.h"
#include "app/settings/ShortcutPicker.h"
#include "platform/executor/Executor.h"
#include "platform/workspace/Workspace.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"
#include "shared/design/InkText.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/SectionLabel.h"
#include "shared/design/SymbolButton.h"
#include "shared/design/ViewEnvironment.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <set>

namespace vesk {

namespace {

constexpr double groupRadius = 8;

QLabel* plainLabel(const QString& text, double size)
{
    auto* label = new QLabel(text);
    // Names and messages are shown as they are, even when they contain something that looks like
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(size));
    return label;
}

// The ground takes over the layout, and with it the widgets the layout holds; the caller has only
// the ground left to place.
RoundedGround* group(QLayout* content)
{
    auto* ground = new RoundedGround(RoundedGround::Role::surface, groupRadius);
    content->setContentsMargins(12, 10, 12, 10);
    ground->setLayout(content);
    return ground;
}

} // namespace

ShortcutRow::ShortcutRow(QWidget* parent)
    : QWidget(parent),
      m_icon(new QLabel),
      m_name(plainLabel(QString(), 13)),
      m_remove(new SymbolButton(QStringLiteral("minus.circle"), QString(), QSizeF(22, 22), 14))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    m_icon->setFixedSize(iconSide, iconSide);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // A long name gives way rather than widening the window.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setMinimumWidth(0);
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(m_shortcut); });
}

// Rows are reused, so everything that depends on the shortcut is set anew here, including the
// icon's visibility, which the previous shortcut may have switched off.
void ShortcutRow::set(const AppShortcut& shortcut, const platform::workspace::Workspace& workspace)
{
    m_shortcut = shortcut;
    const QString shown = shortcut.shownName();
    m_name->setText(shown);
    m_remove->setAccessibleName(QStringLiteral("Remove ") + shown);
    m_remove->setToolTip(QStringLiteral("Remove ") + shown);
    QIcon icon;
    // A leading slash marks a file path and anything else a theme name: "/opt/app/icon.png" is
    // read from disk, while "text-editor" is looked up in the icon theme.
    if (const auto named = workspace.applicationIcon(shortcut.id))
        icon = named->startsWith(u'/') ? QIcon(*named) : QIcon::fromTheme(*named);
    // The pixel ratio gives a sharp picture on dense screens: at a ratio of 2 the icon is asked
    // for at twice iconSide each way.
    const QPixmap image = icon.isNull() ? QPixmap() : icon.pixmap(QSize(iconSide, iconSide), devicePixelRatioF());
    m_icon->setPixmap(image);
    // A hidden label takes no room in the row, so the name moves to the left edge instead of
    // following a gap.
    m_icon->setVisible(!image.isNull());
}

bool ShortcutRow::hasIcon() const
{
    // Asks isHidden rather than isVisible, so the answer is right even while the row's window is
    // not on screen.
    return !m_icon->isHidden() && !m_icon->pixmap().isNull();
}

ShortcutSettings::ShortcutSettings(QuickPanelController& controller, const platform::workspace::Workspace& workspace,
    platform::executor::Executor& executor, QWidget* parent)
    : QWidget(parent),
      m_controller(&controller),
      m_workspace(workspace),
      m_executor(executor),
      m_layouts(new QComboBox),
      m_hint(new InkText(QStringLiteral("square.grid.2x2"),
          QStringLiteral("Choose apps to open from this notch layout."), TextStyle{13}, InkText::Ink::secondary)),
      m_rowsColumn(new QVBoxLayout),
      m_add(new ControlButton(QStringLiteral("Add application…"))),
      m_message(plainLabel(QString(), 10))
{
    setObjectName(QStringLiteral("shortcut-settings"));
    setAutoFillBackground(true);
    followSettingsPalette(*this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);

    auto* picking = new QHBoxLayout;
    auto* pickerLabel = plainLabel(QStringLiteral("Notch layout"), 13);
    picking->addWidget(pickerLabel);
    picking->addStretch(1);
    m_layouts->setObjectName(QStringLiteral("shortcut-layout"));
    m_layouts->setAccessibleName(QStringLiteral("Notch layout"));
    m_layouts->setFont(Fonts::font(13));
    m_layouts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pickerLabel->setBuddy(m_layouts);
    picking->addWidget(m_layouts);
    column->addWidget(group(picking));
    // activated is sent for the user's choice only, so the index that syncLayouts sets does not
    // come back here.
    connect(m_layouts, &QComboBox::activated, this, [this](int index) {
        // The manual entry carries no data, and its invalid variant becomes the empty optional.
        const QVariant id = m_layouts->itemData(index);
        showLayout(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });

    column->addSpacing(10);
    auto* heading = new SectionLabel(QStringLiteral("App shortcuts"));
    column->addWidget(heading);

    auto* shortcuts = new QVBoxLayout;
    shortcuts->setSpacing(8);
    shortcuts->addWidget(m_hint);
    m_rowsColumn->setSpacing(4);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    shortcuts->addLayout(m_rowsColumn);
    m_add->setObjectName(QStringLiteral("shortcut-add"));
    m_add->setSmall(true);
    auto* adding = new QHBoxLayout;
    adding->addWidget(m_add);
    adding->addStretch(1);
    shortcuts->addLayout(adding);
    m_message->setObjectName(QStringLiteral("shortcut-message"));
    m_message->setWordWrap(true);
    shortcuts->addWidget(m_message);
    column->addWidget(group(shortcuts));
    column->addStretch(1);
    connect(m_add, &QAbstractButton::clicked, this, &ShortcutSettings::presentPicker);

    DeskShortcuts& store = controller.layouts().shortcuts();
    connect(&store, &DeskShortcuts::itemsChanged, this, &ShortcutSettings::syncShortcuts);
    connect(&store, &DeskShortcuts::messageChanged, this, &ShortcutSettings::syncMessage);
    connect(&controller.layouts(), &NotchLayouts::presetsChanged, this, &ShortcutSettings::syncLayouts);
    // The desk session sheet may ask for a layout while the tab is already showing.
    connect(&controller, &QuickPanelController::shortcutSettingsSceneChanged, this, [this] {
        // While the tab is hidden the request stays with the controller, and showEvent takes it up
        // later.
        if (isVisible())
            takeRequest(false);
    });
    // The signals report later changes only, so the first state is read here.
    syncLayouts();
    syncShortcuts();
    syncMessage();
}

ShortcutSettings::~ShortcutSettings()
{
    // As a child the picker would be deleted by QWidget's destructor anyway, but only after this
    // class's own members had gone.
    delete m_picker.data();
}

void ShortcutSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window brought back from the taskbar is no return to the tab.
    if (!event->spontaneous())
        takeRequest(true);
}

// Shows the requested layout, if there is one, and uses the request up. Without a request, a tab
// that has just appeared goes to the selected preset, while one already showing keeps the layout
// the user is looking at.
void ShortcutSettings::takeRequest(bool appearing)
{
    if (!m_controller)
        return;
    // Held as a copy, because the controller's value is cleared below.
    const std::optional<QString> request = m_controller->shortcutSettingsScene();
    if (request)
        showLayout(request);
    else if (appearing)
        showLayout(m_controller->layouts().presets().selectedID);
    // Clearing can raise the controller's signal again. The nested call then finds no request and,
    // not being an appearance, changes nothing.
    if (request)
        m_controller->setShortcutSettingsScene(std::nullopt);
}

void ShortcutSettings::showLayout(const std::optional<QString>& layout)
{
    m_layout = layout;
    syncLayouts();
    syncShortcuts();
}

// Matches the picker's entries to the presets by changing them in place. Entry 0 is the manual
// layout and preset i - 1 sits at entry i, so three presets make four entries.
void ShortcutSettings::syncLayouts()
{
    if (!m_controller)
        return;
    const auto presets = m_controller->layouts().presets().all();
    const int count = int(presets.size()) + 1;
    // Adding the first item or removing the current one moves the combo box's index, which would
    // otherwise be announced halfway through.
    QSignalBlocker quiet(m_layouts);
    while (m_layouts->count() > count)
        m_layouts->removeItem(m_layouts->count() - 1);
    while (m_layouts->count() < count)
        m_layouts->addItem(QString());
    m_layouts->setItemText(0, manualTitle);
    m_layouts->setItemData(0, QVariant());
    for (int i = 1; i < count; ++i) {
        m_layouts->setItemText(i, presets[std::size_t(i - 1)].name);
        m_layouts->setItemData(i, presets[std::size_t(i - 1)].id);
    }
    // A layout deleted while shown leaves the picker without a selection.
    m_layouts->setCurrentIndex(m_layout ? m_layouts->findData(*m_layout) : 0);
}

// Fits the rows to the items of the shown layout. Rows are added when there are too few but never
// deleted: going from five items to three fills rows 0 to 2 and hides rows 3 and 4 for later use.
void ShortcutSettings::syncShortcuts()
{
    if (!m_controller)
        return;
    const auto items = m_controller->layouts().shortcuts().items(m_layout);
    m_hint->setVisible(items.empty());
    while (m_rows.size() < items.size()) {
        auto* row = new ShortcutRow;
        m_rowsColumn->addWidget(row);
        connect(row, &ShortcutRow::removeRequested, this, [this](const AppShortcut& shortcut) {
            // m_layout is read at the press, not when the row is made, since the same row serves
            // whichever layout is shown.
            if (m_controller)
                m_controller->layouts().shortcuts().remove(shortcut, m_layout);
        });
        m_rows.push_back(row);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i < items.size())
            m_rows[i]->set(items[i], m_workspace);
        m_rows[i]->setVisible(i < items.size());
    }
    // A full layout cannot open the picker; removing an item brings the button back through
    // itemsChanged.
    m_add->setEnabled(items.size() < DeskShortcuts::limit);
}

void ShortcutSettings::syncMessage()
{
    if (!m_controller)
        return;
    const auto& message = m_controller->layouts().shortcuts().message();
    m_message->setText(message.value_or(QString()));
    // Without a message the label is hidden, so it leaves no empty line under the button.
    m_message->setVisible(message.has_value());
}

void ShortcutSettings::presentPicker()
{
    if (!m_controller)
        return;
    // One sheet at a time: a second press brings the open one forward.
    if (m_picker) {
        m_picker->raise();
        return;
    }
    // The ids are those of the moment the sheet opens; it uses them to mark the apps that cannot
    // be picked again.
    std::set<QString> existing;
    for (const auto& shortcut : m_controller->layouts().shortcuts().items(m_layout))
        existing.insert(shortcut.id);
    auto* picker = new ShortcutPicker(std::move(existing), m_workspace, m_executor, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker = picker;
    connect(picker, &ShortcutPicker::chosen, this, [this](const AppShortcut& app) {
        // The app is added before the sheet closes, because the reference leads to a copy held by
        // the sheet's row.
        if (m_controller)
            m_controller->layouts().shortcuts().add(app, m_layout);
        closePicker();
    });
    connect(picker, &ShortcutPicker::browseRequested, this, [this] {
        closePicker();
        // The file dialog opens once the sheet has gone, with the layout shown by then.
        m_executor.post(this, [this] {
            if (m_controller)
                m_controller->layouts().shortcuts().choose(m_layout, window());
        });
    });
    // open() returns at once, so the outcome arrives through the connections above and they must
    // be made first.
    picker->open();
}

// Ending the dialog hides it, which also stops a load still under way, and WA_DeleteOnClose then
// has it deleted. With no sheet open this does nothing.
void ShortcutSettings::closePicker()
{
    if (m_picker)
        m_picker->done(QDialog::Accepted);
}

} // namespace vesk
