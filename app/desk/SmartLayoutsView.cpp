/*
 * Builds the card once and then fills it from its sources: the rules, the presets, the output
 * layouts, the desk memory, and the model's audio device and finish. User input goes from a
 * control's signal through choose() or a lambda to the object that owns the setting; the display
 * comes back the other way, when a change signal runs refresh(). The audio row differs from the
 * other three: it edits the layout of the output in m_output, which refresh() keeps in step with
 * the current device.
 */
#include "app/desk/SmartLayoutsView.h"

#include "app/desk/AccentSymbol.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desk/SmartLayoutNoticeView.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/design/Divider.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr double cardRadius = 14;
constexpr int pickerWidth = 170;

// Enough lines for any width the card is given.
FittedLabel* note(const QString& text, double size, QWidget* parent)
{
    return new FittedLabel(text, TextStyle{size}, FittedLabel::Ink::secondary, 8, parent);
}

} // namespace

SmartLayoutsView::SmartLayoutsView(VeskModel& model, QuickPanelController& panel, QWidget* parent)
    : QWidget(parent), m_model(&model), m_panel(&panel)
{
    setObjectName(QStringLiteral("smart-layouts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(17);

    // 1: the header
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_headerSymbol = new AccentSymbol(QStringLiteral("sparkles"), 16, QFont::DemiBold, 0, this);
    m_headerSymbol->setInk(true);
    titleRow->addWidget(m_headerSymbol);
    titleRow->addWidget(
        new FittedLabel(QStringLiteral("Automatic layouts"), TextStyle{16, QFont::DemiBold}, 1, this), 1);
    titles->addLayout(titleRow);
    titles->addWidget(new FittedLabel(
        QStringLiteral("A desk that follows your day."), TextStyle{12}, FittedLabel::Ink::secondary, 1, this));
    header->addLayout(titles, 1);
    m_enabled = new QCheckBox(this);
    m_enabled->setObjectName(QStringLiteral("smart-layouts-enabled"));
    m_enabled->setAccessibleName(QStringLiteral("Automatic layouts"));
    header->addWidget(m_enabled, 0, Qt::AlignVCenter);
    column->addLayout(header);
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) {
        if (m_panel)
            m_panel->smartLayouts().setEnabled(on);
    });

    // 2: the banner
    column->addWidget(new SmartLayoutNoticeView(panel, this));

    // 3: the rules, or what turning them on does
    m_rules = new QWidget(this);
    auto* rules = new QVBoxLayout(m_rules);
    rules->setContentsMargins(0, 0, 0, 0);
    rules->setSpacing(12);
    // Rows are made in the order in which SmartLayoutChoice::choose() tries the rules, which the
    // overlap note calls "the first matching rule above"; moving a row without moving its
    // candidate would make that note false.
    m_focus = makeRow(QStringLiteral("timer"), QStringLiteral("During focus"),
        QStringLiteral("A Tallowmere focus session is running."), QStringLiteral("smart-rule-focus"));
    m_display = makeRow(QStringLiteral("display.2"), QStringLiteral("With a second display"),
        QStringLiteral("Two or more displays are available."), QStringLiteral("smart-rule-display"));
    // These texts are the ones for having no output; refresh() replaces them once a device is
    // known.
    m_audio = makeRow(QStringLiteral("speaker.wave.2"), QStringLiteral("Audio output"),
        QStringLiteral("Connect an output to choose its layout."), QStringLiteral("output-layout-rule"));
    m_battery = makeRow(QStringLiteral("battery.75percent"), QStringLiteral("On battery"),
        QStringLiteral("Your computer is unplugged from power."), QStringLiteral("smart-rule-battery"));
    bool first = true;
    for (const RuleRow* row : {&m_focus, &m_display, &m_audio, &m_battery}) {
        if (!std::exchange(first, false))
            rules->addWidget(new Divider(m_rules));
        rules->addWidget(row->row);
    }
    column->addWidget(m_rules);
    // activated reports a pick by the user and not a setCurrentIndex() call, so filling a picker
    // is not taken for a choice.
    connect(m_focus.picker, &QComboBox::activated, this, [this] { choose(m_focus, SmartLayoutSettings::Rule::focus); });
    connect(m_display.picker, &QComboBox::activated, this,
        [this] { choose(m_display, SmartLayoutSettings::Rule::externalDisplay); });
    // No rule is passed, as the audio layout is kept per output in the panel's layouts and not in
    // SmartLayoutPreferences.
    connect(m_audio.picker, &QComboBox::activated, this, [this] { choose(m_audio, std::nullopt); });
    connect(m_battery.picker, &QComboBox::activated, this,
        [this] { choose(m_battery, SmartLayoutSettings::Rule::battery); });

    m_overlap =
        note(QStringLiteral("When conditions overlap, the first matching rule above wins. When it ends, the next "
                            "matching layout takes over; with no match, your previous desk returns. Manual "
                            "edits take priority."),
            11, this);
    m_overlap->setObjectName(QStringLiteral("smart-layouts-overlap"));
    column->addWidget(m_overlap);
    m_offNote = note(QStringLiteral("Choose when a saved layout should appear. Turning this on enables your chosen "
                                    "rules; leaving a rule on None keeps it inactive."),
        12, this);
    m_offNote->setObjectName(QStringLiteral("smart-layouts-off-note"));
    column->addWidget(m_offNote);

    // 4: layout memory
    auto* group = new QVBoxLayout;
    group->setSpacing(0);
    m_memoryToggle = new QToolButton(this);
    m_memoryToggle->setObjectName(QStringLiteral("smart-layouts-memory"));
    m_memoryToggle->setText(QStringLiteral("Layout memory"));
    m_memoryToggle->setFont(Fonts::font(12));
    m_memoryToggle->setAutoRaise(true);
    m_memoryToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    group->addWidget(m_memoryToggle, 0, Qt::AlignLeft);
    m_memory = new QWidget(this);
    auto* memory = new QVBoxLayout(m_memory);
    memory->setContentsMargins(0, 9, 0, 0);
    memory->setSpacing(4);
    m_remember = new QCheckBox(QStringLiteral("Remember desktop for manual layout changes"), m_memory);
    m_remember->setObjectName(QStringLiteral("scene-remember-desktop"));
    m_remember->setFont(Fonts::font(12));
    memory->addWidget(m_remember);
    memory->addWidget(
        note(QStringLiteral("Automatic changes use the saved desk and restore your previous setup without "
                            "replacing your personal layouts."),
            11, m_memory));
    group->addWidget(m_memory);
    column->addLayout(group);
    connect(m_memoryToggle, &QToolButton::clicked, this, [this] { setAdvanced(!m_advanced); });
    connect(m_remember, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_panel)
            return;
        // This local copy keeps working if takeManualControl() leads to this view or the panel
        // being deleted; reading m_panel afterwards could touch a destroyed view.
        const QPointer<QuickPanelController> panel = m_panel;
        // Remembering changes what a layout switch does: a running automatic layout ends first.
        panel->takeManualControl();
        if (panel)
            panel->deskScenes().rememberDesktop(on);
    });

    // The sources below all run the same full refresh(), so no handler needs to know which widgets
    // its change affects.
    connect(&panel.smartLayouts(), &SmartLayoutSettings::preferencesChanged, this, &SmartLayoutsView::refresh);
    connect(&panel.layouts(), &NotchLayouts::presetsChanged, this, &SmartLayoutsView::refresh);
    connect(&panel.layouts(), &NotchLayouts::outputLayoutsChanged, this, &SmartLayoutsView::refresh);
    connect(&panel.deskScenes(), &DeskSceneLibrary::memoryChanged, this, &SmartLayoutsView::refresh);
    connect(&model, &VeskModel::audioChanged, this, &SmartLayoutsView::refresh);
    connect(&model, &VeskModel::finishChanged, this, &SmartLayoutsView::refresh);
    // Both calls use widgets made above, so they come last; they close the memory section and show
    // the first values, since no change signal has arrived yet.
    setAdvanced(false);
    refresh();
}

// Makes one rule row as a child of m_rules, which must therefore exist first. Qt parents own the
// widgets, so the returned struct holds plain pointers and can be copied. The picker starts
// without items, which fill() adds, and the id becomes its object name.
SmartLayoutsView::RuleRow SmartLayoutsView::makeRow(
    const QString& symbol, const QString& title, const QString& detail, const QString& id)
{
    RuleRow row;
    row.row = new QWidget(m_rules);
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(11);
    row.symbol = new AccentSymbol(symbol, 17, QFont::Light, 23, row.row);
    line->addWidget(row.symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    row.title = new FittedLabel(title, TextStyle{12, QFont::Medium}, 2, row.row);
    row.detail = new FittedLabel(detail, TextStyle{11}, FittedLabel::Ink::secondary, 2, row.row);
    texts->addWidget(row.title);
    texts->addWidget(row.detail);
    line->addLayout(texts, 1);
    row.picker = new QComboBox(row.row);
    row.picker->setObjectName(id);
    row.picker->setAccessibleName(title);
    row.picker->setFixedWidth(pickerWidth);
    row.picker->setFont(Fonts::font(12));
    line->addWidget(row.picker, 0, Qt::AlignVCenter);
    return row;
}

void SmartLayoutsView::fill(QComboBox& picker, const std::optional<QString>& selected)
{
    // Holds back the picker's signals for the whole call, including those of clear(), addItem()
    // and setCurrentIndex(), which can move the current index on the way.
    const QSignalBlocker quiet(picker);
    std::vector<std::pair<QString, QString>> options;
    for (const NotchPreset& preset : m_panel->layouts().presets().all())
        options.emplace_back(preset.name, preset.id);
    // The options change only when the layouts do; the picker keeps its items otherwise.
    bool same = picker.count() == int(options.size()) + 1;
    // Item 0 is None, so preset i sits at item i + 1: three presets need four items. Names and ids
    // are both compared, so a new name under the same id also rebuilds the list.
    for (int i = 0; same && i < int(options.size()); ++i)
        same = picker.itemText(i + 1) == options[i].first && picker.itemData(i + 1).toString() == options[i].second;
    if (!same) {
        picker.clear();
        // Added without data, so its currentData() is invalid, which choose() reads as clearing
        // the layout.
        picker.addItem(QStringLiteral("None"));
        for (const auto& [name, id] : options)
            picker.addItem(name, id);
    }
    // findData() gives -1 for an id that no preset has; max() turns that into item 0, so the row
    // shows None while the stored id stays as it is.
    picker.setCurrentIndex(selected ? std::max(0, picker.findData(*selected)) : 0);
}

// Writes the picker's current item to the place the row stands for: with a rule, to the settings;
// without one, to the output in m_output. With neither a rule nor an output, nothing is written.
void SmartLayoutsView::choose(const RuleRow& row, std::optional<SmartLayoutSettings::Rule> rule)
{
    if (!m_panel)
        return;
    const QVariant data = row.picker->currentData();
    // An invalid variant is the None item and becomes an empty optional; toString() alone would
    // give an empty string, which counts as a set layout and not a cleared one.
    const std::optional<QString> layout = data.isValid() ? std::optional(data.toString()) : std::nullopt;
    if (rule)
        m_panel->smartLayouts().assign(layout, *rule);
    else if (m_output)
        m_panel->layouts().setOutputLayout(layout, *m_output);
}

void SmartLayoutsView::setAdvanced(bool advanced)
{
    m_advanced = advanced;
    m_memoryToggle->setArrowType(advanced ? Qt::DownArrow : Qt::RightArrow);
    m_memory->setVisible(advanced);
}

// Copies the state of the sources into the widgets and may run any number of times. When the panel
// or the model is gone it returns at once, and the card keeps what it last showed.
void SmartLayoutsView::refresh()
{
    if (!m_panel || !m_model)
        return;
    const SmartLayoutPreferences& preferences = m_panel->smartLayouts().preferences();
    m_enabled->setChecked(preferences.enabled);
    m_rules->setVisible(preferences.enabled);
    m_overlap->setVisible(preferences.enabled);
    m_offNote->setVisible(!preferences.enabled);

    fill(*m_focus.picker, preferences.focus);
    fill(*m_display.picker, preferences.externalDisplay);
    fill(*m_battery.picker, preferences.battery);
    const auto device = m_model->audio().device();
    // Kept for choose(), so that a later pick goes to the output whose name and layout the row
    // shows, and to none after the output is gone.
    m_output = device ? std::optional(device->uid) : std::nullopt;
    if (device) {
        m_audio.title->setText(QStringLiteral("With ") + device->name);
        m_audio.detail->setText(QStringLiteral("Follows this audio output."));
        m_audio.picker->setAccessibleName(QStringLiteral("Layout for ") + device->name);
        fill(*m_audio.picker, m_panel->layouts().outputLayouts().preset(device->uid, m_panel->layouts().presets()));
    } else {
        m_audio.title->setText(QStringLiteral("Audio output"));
        m_audio.detail->setText(QStringLiteral("Connect an output to choose its layout."));
        m_audio.picker->setAccessibleName({});
    }
    // Without a device the picker is not filled and may still hold an old selection, so it is
    // hidden.
    m_audio.picker->setVisible(device.has_value());

    const VeskFinish finish = m_model->finish();
    for (AccentSymbol* symbol : {m_focus.symbol, m_display.symbol, m_audio.symbol, m_battery.symbol})
        symbol->setFinish(finish);
    m_remember->setChecked(m_panel->deskScenes().remembersDesktop());
}

void SmartLayoutsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    const QRectF card = QRectF(rect());
    // The fill comes before the border, which lies inside the same shape and would otherwise be
    // painted over.
    painter.fillPath(Shapes::continuousRoundedRect(card, cardRadius), Finish::surface(scheme));
    Shapes::strokeInsideRoundedRect(painter, card, cardRadius, Shapes::borderPen(Finish::line(scheme), 1));
}

} // namespace vesk
