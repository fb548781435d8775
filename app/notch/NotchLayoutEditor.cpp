/*
 * Builds the panel where a user arranges the notch's modules and manages named layouts, and throws
 * the whole widget tree away and builds it again whenever something changes. Clicks change either
 * the shared layouts or the editor's own form state (a name being typed, a preset awaiting
 * deletion). Both end in a scheduled rebuild, which reads that state afresh, so handlers leave the
 * other widgets alone. Requests are merged into one posted call, or kept as a stale mark while the
 * editor is hidden. The naming form and the delete question never show together, because opening
 * either one clears the other.
 */
#include "app/notch/NotchLayoutEditor.h"

#include "app/notch/NotchPresetPicker.h"
#include "app/notch/NotchLayouts.h"
#include "platform/executor/Executor.h"
#include "shared/NotchPresets.h"
#include "shared/Text.h"
#include "shared/design/ControlButton.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedText.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/VeskCursor.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Stands in for a preset's name on the menu button when no preset is selected.
const QString manualTitle = QStringLiteral("Manual Layout");

// The scheme and pixel ratio come from `view`, since the new label has no parent yet to take them
// from.
QLabel* symbolLabel(const QString& name, int width, const QWidget& view)
{
    auto* label = new QLabel;
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    const auto ink = Finish::text(ViewEnvironment::of(&view).scheme);
    label->setPixmap(Symbols::pixmap(name, Symbols::side(13), ink, QFont::Normal, view.devicePixelRatioF()));
    label->setAccessibleName(QString());
    return label;
}

// A plain button whose symbol sits in a label frame `frame` points wide.
ControlButton* symbolButton(const QString& symbol, double frame)
{
    auto* button = new ControlButton;
    button->setSymbol(symbol);
    button->setLabelWidth(frame);
    return button;
}

// The layout menu's face: the layouts symbol, the selected layout's name and a chevron on the
// plain button's ground, as tall as the buttons beside it; the name gives way first when the row
// is short. The menu drops below it.
class LayoutMenuButton final : public QToolButton {
public:
    // InstantPopup opens the menu on press, without a default action. WA_Hover makes Qt repaint
    // when the pointer enters or leaves, which the painting relies on because it picks the ground
    // by underMouse().
    LayoutMenuButton()
    {
        setPopupMode(QToolButton::InstantPopup);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

    // The preferred width fits the whole name, while the minimum leaves no room for it at all.
    // Between the two the row's layout may squeeze the button, and only the name shrinks; the
    // symbol, gaps and chevron keep their size.
    QSize sizeHint() const override { return sized(label().width()); }
    QSize minimumSizeHint() const override { return sized(0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        const QColor ink = Finish::text(environment.scheme);
        // Floating-point bounds matter here: QRectF::right() is left plus width, where
        // QRect::right() is one less and would put the chevron a point too far left.
        const QRectF bounds = rect();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Disabled is tested first, so a disabled button is drawn at 0.43 whatever its pressed
        // state.
        painter.setOpacity(!isEnabled() ? 0.43 : isDown() ? 0.72 : 1.0);
        painter.fillPath(Shapes::continuousRoundedRect(bounds, ControlButton::cornerRadius),
            underMouse() && isEnabled() ? Finish::line(environment.scheme) : Finish::hover(environment.scheme));
        Shapes::strokeInsideRoundedRect(
            painter, bounds, ControlButton::cornerRadius, Shapes::borderPen(Finish::line(environment.scheme), 1));

        const double symbol = Symbols::side(textSize);
        const double chevron = Symbols::side(chevronSize);
        double x = padding;
        Symbols::draw(painter, QStringLiteral("rectangle.3.group"),
            QRectF(x, bounds.center().y() - symbol / 2, symbol, symbol), ink);
        x += symbol + gap;
        // What is left for the name once the fixed parts are taken off, using the same sum as
        // sized(). At the preferred width this is at least the label's own width; below the
        // minimum it would turn negative, so it is cut to 0 when drawn.
        const double room = bounds.width() - x - gap - chevron - padding;
        label().draw(painter, QRectF(x, bounds.top(), std::max(0.0, room), bounds.height()), ink, Qt::AlignLeft);
        Symbols::draw(painter, QStringLiteral("chevron.down"),
            QRectF(bounds.right() - padding - chevron, bounds.center().y() - chevron / 2, chevron, chevron), ink,
            QFont::DemiBold);
    }

private:
    static constexpr double textSize = 13;
    static constexpr double chevronSize = 9;
    static constexpr double padding = 10;
    static constexpr double gap = 5;
    // The plain button's vertical padding, so the two stand equally tall in the row.
    static constexpr double verticalPadding = 8;

    FittedText label() const { return FittedText(text(), TextStyle{textSize, QFont::Normal}); }

    // Paddings and gaps add 10 + 5 + 5 + 10 = 30 points to the symbol, name and chevron. Both
    // sizes are rounded up, so a fractional label width never costs the name its last part. Any
    // change to the order or spacing in paintEvent must be made here too.
    QSize sized(double labelWidth) const
    {
        const double symbol = Symbols::side(textSize);
        const double width = padding + symbol + gap + labelWidth + gap + Symbols::side(chevronSize) + padding;
        const double height =
            std::max(FittedText(text(), TextStyle{textSize, QFont::DemiBold}).height(), symbol) + 2 * verticalPadding;
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }
};

} // namespace

NotchLayoutEditor::NotchLayoutEditor(
    NotchLayouts& layouts, platform::clock::Clock& clock, platform::executor::Executor& executor, QWidget* parent)
    : QWidget(parent), m_layouts(&layouts), m_clock(clock), m_executor(executor)
{
    setObjectName(QStringLiteral("notch-layout-editor"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Rebuilt after the change rather than inside it: the button that caused it is still in use.
    connect(&layouts, &NotchLayouts::presetsChanged, this, &NotchLayoutEditor::scheduleRebuild);
    // Called directly because none of the editor's own widgets exist yet, so none can be in the
    // middle of a signal.
    rebuild();
}

// Drops an open naming form or delete question. If the editor is hidden, the rebuild waits for the
// next show, which then starts with the plain rows.
void NotchLayoutEditor::reset()
{
    m_nameEdit.reset();
    m_presetToRemove.reset();
    scheduleRebuild();
}

void NotchLayoutEditor::setVisible(bool visible)
{
    // Hidden, the editor only notes that the layouts changed; it catches up before it shows.
    if (visible && std::exchange(m_stale, false))
        rebuild();
    QWidget::setVisible(visible);
}

// isHidden() is true only when the editor itself is hidden or was not shown yet. If just an
// ancestor is hidden, the rebuild is still posted.
void NotchLayoutEditor::scheduleRebuild()
{
    if (isHidden()) {
        m_stale = true;
        return;
    }
    // Several requests before the posted call runs give one rebuild. Deleting a preset, for
    // example, can ask once through the layouts' signal and once from the button's handler. The
    // call reads the state when it runs, so changes made after the first request are still
    // included.
    if (std::exchange(m_rebuildPending, true))
        return;
    m_executor.post(this, [this] {
        // Cleared before rebuilding, so a request made during the rebuild is posted anew and not
        // swallowed.
        m_rebuildPending = false;
        rebuild();
    });
}

void NotchLayoutEditor::rebuild()
{
    // Read before the old content is deleted, since the scroll bar goes with it.
    const int scrolled = m_rows ? m_rows->verticalScrollBar()->value() : 0;
    // Only ever run from the event loop, never inside a signal of the widgets it replaces.
    delete m_content;
    m_rows = nullptr;
    m_content = new QWidget(this);
    m_layout->addWidget(m_content);
    // The old Save button died with the content, so the pointer must not outlive it. It is set
    // again only if the naming form is built.
    m_saveButton = nullptr;
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(9);
    // Without layouts the editor stays an empty widget, and the builders below may use m_layouts
    // unchecked.
    if (!m_layouts)
        return;

    stack->addWidget(presetBar());
    if (m_nameEdit)
        stack->addWidget(presetNameEditor(*m_nameEdit));
    else if (m_presetToRemove)
        stack->addWidget(deleteConfirmation(*m_presetToRemove));

    m_rows = new QScrollArea;
    m_rows->setObjectName(QStringLiteral("notch-editor-rows"));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setWidgetResizable(true);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(7);
    // The layout's modules in order, then every other panel module in offer order.
    const auto modules = m_layouts->layout().modules();
    // The count covers only modules in the layout, because the last one's down button is judged by
    // it. Modules outside the layout get no position and so no move buttons.
    const int count = static_cast<int>(modules.size());
    for (int i = 0; i < count; ++i)
        rows->addWidget(editorRow(modules[i], i, count));
    for (const Module module : modules::panelModules) {
        if (std::ranges::find(modules, module) == modules.end())
            rows->addWidget(editorRow(module, std::nullopt, count));
    }
    rows->addStretch();
    m_rows->setWidget(list);
    stack->addWidget(m_rows, 1);
    // A child added to a parent that is already visible starts hidden, and layouts skip hidden
    // widgets, so this must come before the layouts are activated.
    m_content->show();
    // The new list is laid out before the old offset is restored: set earlier, the offset is cut to
    // the empty list's range and the rows jump under the pointer that pressed a row's button.
    m_layout->activate();
    stack->activate();
    // The list is at least as tall as the viewport, so a short one gives a range of 0 and does not
    // scroll. With a 200-point viewport and a 320-point list the range is 0 to 120 and an old
    // offset of 90 is kept; if the list shrinks to 260, the range ends at 60 and the offset is cut
    // to 60.
    list->resize(m_rows->viewport()->width(), std::max(list->sizeHint().height(), m_rows->viewport()->height()));
    m_rows->verticalScrollBar()->setRange(0, std::max(0, list->height() - m_rows->viewport()->height()));
    m_rows->verticalScrollBar()->setValue(scrolled);
}

// Like the other builders, returns a widget without a parent. Adding it to the stack hands it to
// m_content, whose deletion at the next rebuild frees it along with its buttons and menu.
QWidget* NotchLayoutEditor::presetBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    const auto& presets = m_layouts->presets();
    const auto selected = presets.selected();
    auto* picker = new LayoutMenuButton;
    picker->setObjectName(QStringLiteral("notch-preset-picker"));
    picker->setToolTip(QStringLiteral("Switch or manage layouts"));
    picker->setText(selected ? selected->name : manualTitle);
    auto* menu = new QMenu(picker);
    new NotchPresetPicker(*m_layouts, *menu);
    // After the picker, which refills the whole menu each time it opens.
    auto manage = [this, menu] {
        // With no custom presets there is nothing to manage, so neither the separator nor the
        // submenu is added.
        if (!m_layouts || m_layouts->presets().custom.empty())
            return;
        menu->addSeparator();
        auto* layouts = menu->addMenu(QStringLiteral("Manage layouts"));
        const auto current = m_layouts->layout();
        for (const auto& preset : m_layouts->presets().custom) {
            // Qt reads an ampersand in a menu title as a shortcut mark, so the user's text goes
            // through literalMnemonics first.
            auto* entry = layouts->addMenu(Text::literalMnemonics(preset.name));
            // The preset is captured by value, so the action does not depend on the list being
            // iterated here staying unchanged until it is chosen.
            connect(entry->addAction(QStringLiteral("Rename…")), &QAction::triggered, this, [this, preset] {
                startNaming({PresetNameEdit::Kind::rename, preset.id}, preset.name);
            });
            auto* update = entry->addAction(QStringLiteral("Update from Current Layout"));
            // Greyed out when the preset already holds the current modules in the current layout,
            // as an update would then change nothing.
            update->setEnabled(PanelLayout(preset.modules) != current);
            connect(update, &QAction::triggered, this, [this, id = preset.id] {
                if (m_layouts)
                    m_layouts->updatePreset(id);
            });
            connect(entry->addAction(QStringLiteral("Delete…")), &QAction::triggered, this,
                [this, preset] { confirmRemoval(preset); });
        }
    };
    // Run once now so the entries are there before the first opening. The connection below is made
    // after the picker is constructed, and Qt calls slots in connection order, so anything the
    // picker connected to the same signal in its constructor runs first.
    manage();
    connect(menu, &QMenu::aboutToShow, this, manage);
    picker->setMenu(menu);
    row->addWidget(picker);

    row->addSpacing(4);
    row->addStretch();
    auto* save = new ControlButton(QStringLiteral("Save layout…"));
    save->setObjectName(QStringLiteral("notch-save-preset"));
    connect(save, &QAbstractButton::clicked, this, [this] {
        startNaming({PresetNameEdit::Kind::save, {}}, QString());
    });
    row->addWidget(save);
    return bar;
}

QWidget* NotchLayoutEditor::presetNameEditor(const PresetNameEdit& edit)
{
    auto* editor = new QWidget;
    auto* row = new QHBoxLayout(editor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // The typed text lives in the editor, not the field, so a rebuild caused by something else,
    // such as moving a module while naming, brings back what was typed.
    auto* field = new QLineEdit(m_presetName);
    field->setObjectName(QStringLiteral("notch-preset-name"));
    field->setPlaceholderText(QStringLiteral("Layout name"));
    veskCursor(*field, m_clock, VeskCursorStyle::text);
    row->addWidget(field, 1);

    auto* cancel = new ControlButton(QStringLiteral("Cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        m_nameEdit.reset();
        scheduleRebuild();
    });
    row->addWidget(cancel);

    auto* save = new ControlButton(QStringLiteral("Save"), true, false);
    save->setObjectName(QStringLiteral("notch-confirm-preset"));
    save->setEnabled(canSaveName());
    m_saveButton = save;
    // The lambda keeps its own copy of `edit`. The parameter refers to the value inside
    // m_nameEdit, which saveName() clears while the form is still on screen.
    connect(save, &QAbstractButton::clicked, this, [this, edit] { saveName(edit); });
    row->addWidget(save);

    // The Save button follows every keystroke; Return saves only a name that may be saved.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_presetName = text;
        if (m_saveButton)
            m_saveButton->setEnabled(canSaveName());
    });
    connect(field, &QLineEdit::returnPressed, this, [this, edit] {
        if (canSaveName())
            saveName(edit);
    });
    // Qt's queue, not the Executor's: the focus must follow the show events Qt posts for the field.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    return editor;
}

QWidget* NotchLayoutEditor::deleteConfirmation(const NotchPreset& preset)
{
    auto* confirmation = new QWidget;
    auto* row = new QHBoxLayout(confirmation);
    row->setContentsMargins(0, 0, 0, 0);

    auto* question = new QLabel(QStringLiteral("Delete ") + preset.name + QStringLiteral("?"));
    question->setObjectName(QStringLiteral("notch-delete-question"));
    question->setFont(Fonts::font(12, QFont::Medium));
    row->addWidget(question);
    row->addStretch();

    auto* cancel = new ControlButton(QStringLiteral("Cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        m_presetToRemove.reset();
        scheduleRebuild();
    });
    row->addWidget(cancel);

    auto* remove = new ControlButton(QStringLiteral("Delete"), true, false);
    // Only the id is kept, by value: `preset` refers to the contents of m_presetToRemove, which
    // this handler resets.
    connect(remove, &QAbstractButton::clicked, this, [this, id = preset.id] {
        if (m_layouts)
            m_layouts->removePreset(id);
        m_presetToRemove.reset();
        scheduleRebuild();
    });
    row->addWidget(remove);
    return confirmation;
}

// A module in the layout has a position and gets move buttons and a minus; one outside has none
// and gets only a plus.
QWidget* NotchLayoutEditor::editorRow(Module module, std::optional<int> position, int count)
{
    auto* frame = new RoundedGround(RoundedGround::Role::base, 8);
    frame->setObjectName(QStringLiteral("notch-row-") + rawText(module));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(8);

    row->addWidget(symbolLabel(icon(module), 17, *this));
    auto* title = new QLabel(panelTitle(module));
    title->setFont(Fonts::font(13, QFont::Medium));
    row->addWidget(title);
    row->addStretch();

    if (position) {
        // The ends are disabled: with a count of 3, position 0 cannot move earlier and position 2
        // cannot move later. A lone module has both buttons disabled.
        row->addWidget(move(module, -1, *position == 0));
        row->addWidget(move(module, 1, *position == count - 1));
    }
    const bool inLayout = position.has_value();
    auto* toggle = symbolButton(inLayout ? QStringLiteral("minus") : QStringLiteral("plus"), 11);
    toggle->setObjectName(QStringLiteral("notch-toggle-") + rawText(module));
    toggle->setAccessibleName((inLayout ? QStringLiteral("Remove ") : QStringLiteral("Add ")) + panelTitle(module));
    // Only the layouts are changed here; the rows follow through presetsChanged and the scheduled
    // rebuild, after this button's click has finished.
    connect(toggle, &QAbstractButton::clicked, this, [this, module] {
        if (m_layouts)
            m_layouts->toggleModule(module);
    });
    row->addWidget(toggle);
    return frame;
}

// `offset` is -1 for earlier or 1 for later, and its sign also picks the arrow and the spoken
// name.
QAbstractButton* NotchLayoutEditor::move(Module module, int offset, bool disabled)
{
    auto* button = symbolButton(offset < 0 ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"), 8);
    button->setAccessibleName(QStringLiteral("Move ") + panelTitle(module)
        + (offset < 0 ? QStringLiteral(" earlier") : QStringLiteral(" later")));
    button->setEnabled(!disabled);
    connect(button, &QAbstractButton::clicked, this, [this, module, offset] {
        if (m_layouts)
            m_layouts->moveModule(module, offset);
    });
    return button;
}

bool NotchLayoutEditor::canSaveName() const
{
    if (!m_layouts || !m_nameEdit)
        return false;
    // A rename passes its own id as the exception, so the preset is not compared with itself; a
    // new layout has no exception.
    const std::optional<QString> except =
        m_nameEdit->kind == PresetNameEdit::Kind::rename ? std::optional(m_nameEdit->id) : std::nullopt;
    return m_layouts->presets().canSaveName(m_presetName, except);
}

void NotchLayoutEditor::saveName(const PresetNameEdit& edit)
{
    if (m_layouts) {
        if (edit.kind == PresetNameEdit::Kind::rename)
            m_layouts->renamePreset(edit.id, m_presetName);
        else
            m_layouts->savePreset(m_presetName);
    }
    // Closing the form only clears the state. The field and buttons stay alive until the posted
    // rebuild, which matters because this runs inside one of their signals.
    m_nameEdit.reset();
    scheduleRebuild();
}

// For a rename `name` is the present name, for a new layout it is empty. It is stored before the
// rebuild, which fills the field from it and sets the Save button's state.
void NotchLayoutEditor::startNaming(PresetNameEdit edit, const QString& name)
{
    m_presetToRemove.reset();
    m_presetName = name;
    m_nameEdit = std::move(edit);
    scheduleRebuild();
}

// Keeps a copy of the preset, so the question can still show its name on every rebuild until it is
// answered or replaced.
void NotchLayoutEditor::confirmRemoval(const NotchPreset& preset)
{
    m_nameEdit.reset();
    m_presetToRemove = preset;
    scheduleRebuild();
}

} // namespace vesk
