/*
 * Builds and runs the page where desk layouts are applied, saved, renamed, deleted, imported and
 * exported. The constructor lays out the widgets and wires the controls, then refresh brings them
 * in line with the panel's presets, the current finish and the colour scheme. User actions change
 * the panel's layouts or its desk scene library, and the presetsChanged signal leads back to
 * refresh, which reuses, adds or drops cards through m_cardsByID. Dialogs open without blocking,
 * so their handlers run later and hold copies of the ids or bytes they need.
 */
#include "app/desk/DeskLayoutsView.h"

#include "app/desk/DeskLayoutDocument.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/Text.h"
#include "shared/VeskError.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

ColorScheme schemeOf(const QWidget* view)
{
    return ViewEnvironment::of(view).scheme;
}

// Sets the ink under the three roles that labels, text fields and buttons draw their text with,
// and leaves the rest of the widget's palette as it was.
void setInk(QWidget& widget, const QColor& ink)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::ButtonText, ink);
    widget.setPalette(palette);
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent)
{
    auto* line = new QLabel(text, parent);
    line->setFont(font);
    // Layout names typed by the user pass through such labels, so Qt must not detect markup in
    // them and render it as rich text.
    line->setTextFormat(Qt::PlainText);
    return line;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* line = label(text, Fonts::font(16, QFont::DemiBold), parent);
    markAsHeading(*line);
    return line;
}

// A saved layout gets the group symbol whatever its id, because that test comes first; a
// ready-made one whose id is neither work nor laptop falls through to the disc.
QString symbolFor(const QString& id, bool saved)
{
    if (saved)
        return QStringLiteral("rectangle.3.group");
    if (id == QLatin1String("work"))
        return QStringLiteral("calendar");
    if (id == QLatin1String("laptop"))
        return QStringLiteral("laptopcomputer");
    return QStringLiteral("opticaldisc");
}

QString moduleTitles(const std::vector<Module>& modules)
{
    QStringList titles;
    for (const Module module : modules)
        titles.push_back(panelTitle(module));
    return titles.join(QStringLiteral(" · "));
}

} // namespace

// One layout: its symbol, name and modules, and its button; a saved layout has its Options menu.
class DeskLayoutCard final : public QWidget {
public:
    // The options button and its three actions are made for saved layouts only and stay null on
    // ready-made cards, so code that uses them must check first. The name and module labels start
    // without text until show fills them.
    DeskLayoutCard(bool saved, QWidget* parent) : QWidget(parent), m_saved(saved)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(14);
        auto* icons = new QHBoxLayout;
        m_symbol = new QLabel(this);
        m_check = new QLabel(this);
        icons->addWidget(m_symbol);
        icons->addStretch(1);
        icons->addWidget(m_check);
        column->addLayout(icons);
        m_name = label({}, Fonts::font(17, QFont::DemiBold), this);
        column->addWidget(m_name);
        m_modules = label({}, Fonts::font(12), this);
        m_modules->setWordWrap(true);
        m_modules->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The fixed height keeps the buttons of neighbouring cards level, however many lines their
        // module titles wrap to.
        m_modules->setFixedHeight(30);
        column->addWidget(m_modules);
        auto* buttons = new QHBoxLayout;
        use = new ControlButton(QStringLiteral("Use layout"), false, true, this);
        buttons->addWidget(use);
        buttons->addStretch(1);
        if (saved) {
            options = new QToolButton(this);
            options->setObjectName(QStringLiteral("desk-layout-options"));
            options->setPopupMode(QToolButton::InstantPopup);
            options->setAutoRaise(true);
            options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
            // The menu belongs to the options button and so to the card: deleting the card also
            // deletes the menu whose action may still be running.
            auto* menu = new QMenu(options);
            update = menu->addAction(QStringLiteral("Update from current desk"));
            rename = menu->addAction(QStringLiteral("Rename…"));
            remove = menu->addAction(QStringLiteral("Delete…"));
            options->setMenu(menu);
            buttons->addWidget(options);
        }
        column->addLayout(buttons);
    }

    // Copies the preset and the colours into the card, so paintEvent needs neither the model nor
    // the panel. This overload hides QWidget::show, so callers make a card visible with
    // setVisible.
    void show(const NotchPreset& preset, bool selected, VeskFinish finish, ColorScheme scheme)
    {
        m_preset = preset;
        m_selected = selected;
        m_accent = accent(finish, scheme);
        m_line = Finish::line(scheme);
        m_surface = Finish::surface(scheme);
        m_symbol->setPixmap(Symbols::pixmap(symbolFor(preset.id, m_saved), Symbols::side(23), m_accent, QFont::Light));
        m_check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), Symbols::side(15), m_accent));
        m_check->setVisible(selected);
        m_name->setText(preset.name);
        m_modules->setText(moduleTitles(preset.modules));
        setInk(*m_name, Finish::text(scheme));
        setInk(*m_modules, Finish::secondary(scheme));
        use->setText(selected ? QStringLiteral("Apply again") : QStringLiteral("Use layout"));
        use->setObjectName(QStringLiteral("desk-use-") + preset.id);
        if (options) {
            options->setIcon(QIcon(Symbols::pixmap(QStringLiteral("ellipsis"), 16, Finish::secondary(scheme))));
            options->setAccessibleName(QStringLiteral("Options for ") + preset.name);
        }
        // The class name is needed here, as the action called update hides QWidget::update inside
        // this class.
        QWidget::update();
    }

    const NotchPreset& preset() const { return m_preset; }
    bool selected() const { return m_selected; }

    ControlButton* use = nullptr;
    QToolButton* options = nullptr;
    QAction* update = nullptr;
    QAction* rename = nullptr;
    QAction* remove = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel comes off each side so that the one-pixel outline fills whole pixels: on a
        // card 200 wide the box runs from 0.5 to 199.5, and its left edge covers 0 to 1.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 14, 14);
        painter.fillPath(shape, m_surface);
        QColor edge = m_selected ? m_accent : m_line;
        if (m_selected)
            edge.setAlphaF(0.6f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(shape);
    }

private:
    const bool m_saved;
    NotchPreset m_preset;
    bool m_selected = false;
    QColor m_accent;
    QColor m_line;
    QColor m_surface;
    QLabel* m_symbol = nullptr;
    QLabel* m_check = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_modules = nullptr;
};

// The model and the panel are held by reference and must outlive the view; the history is held by
// a QPointer and may be null or go away earlier.
DeskLayoutsView::DeskLayoutsView(
    VeskModel& model, QuickPanelController& panel, bool embedded, DeskEditHistory* history, QWidget* parent)
    : QWidget(parent), m_model(model), m_panel(panel), m_embedded(embedded), m_history(history)
{
    setObjectName(QStringLiteral("desk-layouts"));
    setAccessibleName(QStringLiteral("Layouts"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(18);
    if (embedded) {
        column->setContentsMargins(0, 0, 0, 0);
    } else {
        // With a width of 640 and an inset of 24 on either side, 592 is left for the content.
        column->setContentsMargins(sheetInset, sheetInset, sheetInset, sheetInset);
        setFixedWidth(sheetWidth);
    }

    // 1: the header.
    auto* header = new QHBoxLayout;
    if (embedded) {
        QLabel* line =
            label(QStringLiteral("Save the desk you’ve made, or try a ready-made setup."), Fonts::font(13), this);
        // Labels in this list get the secondary ink from applyColors, which runs at the end of
        // each refresh.
        m_secondaryLabels.push_back(line);
        header->addWidget(line, 0, Qt::AlignVCenter);
    } else {
        auto* titles = new QVBoxLayout;
        titles->setSpacing(5);
        QFont big = Fonts::font(25, QFont::DemiBold);
        big.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
        titles->addWidget(label(QStringLiteral("Layouts"), big, this));
        QLabel* line = label(QStringLiteral("Your whole desk, remembered."), Fonts::font(13), this);
        m_secondaryLabels.push_back(line);
        titles->addWidget(line);
        header->addLayout(titles);
    }
    header->addStretch(1);
    m_saveButton = new ControlButton(QStringLiteral("Save current desk"), true, false, this);
    m_saveButton->setSymbol(QStringLiteral("plus"));
    m_saveButton->setObjectName(QStringLiteral("desk-save-layout"));
    connect(m_saveButton, &QAbstractButton::clicked, this, &DeskLayoutsView::openSaveForm);
    header->addWidget(m_saveButton, 0, Qt::AlignVCenter);
    if (!embedded) {
        auto* done = new ControlButton(QStringLiteral("Done"), false, false, this);
        done->setObjectName(QStringLiteral("desk-layouts-done"));
        // Passes the click on as this view's own signal; the view does not close itself but leaves
        // that to whoever listens.
        connect(done, &QAbstractButton::clicked, this, &DeskLayoutsView::dismiss);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Escape acts only while the focus is in this view or its children, so it does not dismiss
        // the sheet from elsewhere in the same window.
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, &DeskLayoutsView::dismiss);
        header->addWidget(done, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    // 2: the cards.
    m_cards = new QWidget(this);
    m_cards->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(m_cards);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(18);
    sections->addWidget(heading(QStringLiteral("Ready to use"), m_cards));
    auto* builtIn = new QWidget(m_cards);
    m_builtIn = new QGridLayout(builtIn);
    m_builtIn->setContentsMargins(0, 0, 0, 0);
    m_builtIn->setHorizontalSpacing(12);
    m_builtIn->setVerticalSpacing(12);
    int column3 = 0;
    // Ready-made cards share row 0 and take equal columns 0, 1, 2 and so on. They are made once,
    // here; refresh looks them up with at, which would throw if one were missing.
    for (const NotchPreset& preset : NotchPreset::builtIn()) {
        m_builtIn->addWidget(card(preset, false), 0, column3);
        m_builtIn->setColumnStretch(column3++, 1);
    }
    sections->addWidget(builtIn);
    m_savedHeading = heading(QStringLiteral("Your layouts"), m_cards);
    m_savedHeading->setContentsMargins(0, 6, 0, 0);
    sections->addWidget(m_savedHeading);
    m_savedGrid = new QWidget(m_cards);
    m_saved = new QGridLayout(m_savedGrid);
    m_saved->setContentsMargins(0, 0, 0, 0);
    m_saved->setHorizontalSpacing(12);
    m_saved->setVerticalSpacing(12);
    m_saved->setColumnStretch(0, 1);
    m_saved->setColumnStretch(1, 1);
    sections->addWidget(m_savedGrid);
    m_empty = new QWidget(m_cards);
    m_empty->setObjectName(QStringLiteral("desk-layouts-empty"));
    auto* emptyRow = new QHBoxLayout(m_empty);
    emptyRow->setContentsMargins(0, 10, 0, 10);
    m_emptySymbol = new QLabel(m_empty);
    QLabel* emptyText =
        label(QStringLiteral("Make yourself at home, then save your first layout here."), Fonts::font(13), m_empty);
    m_secondaryLabels.push_back(emptyText);
    emptyRow->addWidget(m_emptySymbol);
    emptyRow->addWidget(emptyText, 1);
    sections->addWidget(m_empty);
    if (embedded) {
        column->addWidget(m_cards);
    } else {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("desk-layouts-scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // setWidget takes ownership of the cards and turns their automatic background fill on,
        // which is why the fill is switched off again afterwards and not only when the widget is
        // made.
        m_scroll->setWidget(m_cards);
        // The page's ground shows through the scroller, which would fill it in the palette's own.
        m_cards->setAutoFillBackground(false);
        m_scroll->viewport()->setAutoFillBackground(false);
        column->addWidget(m_scroll);
    }

    // 3: the rename row.
    m_renameRow = new QWidget(this);
    auto* renameLine = new QHBoxLayout(m_renameRow);
    renameLine->setContentsMargins(0, 0, 0, 0);
    m_renameField = new QLineEdit(m_renameRow);
    m_renameField->setObjectName(QStringLiteral("desk-rename-field"));
    m_renameField->setPlaceholderText(QStringLiteral("Layout name"));
    auto* cancelRename = new ControlButton(QStringLiteral("Cancel"), false, false, m_renameRow);
    m_renameButton = new ControlButton(QStringLiteral("Rename"), false, false, m_renameRow);
    m_renameButton->setObjectName(QStringLiteral("desk-rename-confirm"));
    renameLine->addWidget(m_renameField, 1);
    renameLine->addWidget(cancelRename);
    renameLine->addWidget(m_renameButton);
    m_renameRow->hide();
    connect(m_renameField, &QLineEdit::textChanged, this, &DeskLayoutsView::refresh);
    // Return gets to rename even while the button is disabled, so rename has to test the name
    // itself.
    connect(m_renameField, &QLineEdit::returnPressed, this, &DeskLayoutsView::rename);
    connect(m_renameButton, &QAbstractButton::clicked, this, &DeskLayoutsView::rename);
    connect(cancelRename, &QAbstractButton::clicked, this, [this] {
        m_renaming.reset();
        refresh();
    });
    column->addWidget(m_renameRow);

    // 4: the file row.
    auto* files = new QHBoxLayout;
    auto* importing = new QPushButton(QStringLiteral("Import layout…"), this);
    importing->setObjectName(QStringLiteral("desk-import-layout"));
    importing->setFlat(true);
    auto* exporting = new QPushButton(QStringLiteral("Export current desk…"), this);
    exporting->setObjectName(QStringLiteral("desk-export-layout"));
    exporting->setFlat(true);
    connect(importing, &QAbstractButton::clicked, this, &DeskLayoutsView::chooseImport);
    connect(exporting, &QAbstractButton::clicked, this, &DeskLayoutsView::exportCurrent);
    files->addWidget(importing);
    files->addWidget(exporting);
    files->addStretch(1);
    column->addLayout(files);

    // 5: the message line.
    m_messageLine = new QLabel(this);
    m_messageLine->setObjectName(QStringLiteral("desk-message"));
    m_messageLine->setTextFormat(Qt::PlainText);
    m_messageLine->setWordWrap(true);
    m_messageLine->setFont(Fonts::font(11));
    m_messageLine->hide();
    m_secondaryLabels.push_back(m_messageLine);
    column->addWidget(m_messageLine);
    // On the embedded page the stretch takes the spare height, so the rows stay together at the
    // top.
    if (embedded)
        column->addStretch(1);

    // The save form, a popup under its button.
    m_saveForm = new QFrame(this, Qt::Popup);
    m_saveForm->setObjectName(QStringLiteral("desk-save-form"));
    m_saveForm->setFixedWidth(320);
    m_saveForm->setAutoFillBackground(true);
    auto* form = new QVBoxLayout(m_saveForm);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(14);
    form->addWidget(label(QStringLiteral("Save your desk"), Fonts::font(13, QFont::DemiBold), m_saveForm));
    QLabel* note = label(
        QStringLiteral("Remembers your player, bar, notch, pet, dials and appearance."), Fonts::font(12), m_saveForm);
    note->setWordWrap(true);
    m_secondaryLabels.push_back(note);
    form->addWidget(note);
    m_nameField = new QLineEdit(m_saveForm);
    m_nameField->setObjectName(QStringLiteral("desk-layout-name"));
    m_nameField->setPlaceholderText(QStringLiteral("Layout name"));
    form->addWidget(m_nameField);
    auto* formButtons = new QHBoxLayout;
    auto* cancel = new ControlButton(QStringLiteral("Cancel"), false, false, m_saveForm);
    cancel->setObjectName(QStringLiteral("desk-layout-cancel"));
    m_confirm = new ControlButton(QStringLiteral("Save"), true, false, m_saveForm);
    m_confirm->setObjectName(QStringLiteral("desk-layout-confirm"));
    formButtons->addWidget(cancel);
    formButtons->addStretch(1);
    formButtons->addWidget(m_confirm);
    form->addLayout(formButtons);
    connect(m_nameField, &QLineEdit::textChanged, this, &DeskLayoutsView::refresh);
    connect(m_nameField, &QLineEdit::returnPressed, this, &DeskLayoutsView::save);
    connect(m_confirm, &QAbstractButton::clicked, this, &DeskLayoutsView::save);
    connect(cancel, &QAbstractButton::clicked, m_saveForm, &QWidget::hide);

    connect(&m_panel.layouts(), &NotchLayouts::presetsChanged, this, &DeskLayoutsView::refresh);
    connect(&m_model, &VeskModel::finishChanged, this, &DeskLayoutsView::refresh);
    // Comes last because refresh touches widgets from all the sections made above.
    refresh();
}

// Child widgets are deleted by their Qt parent, so the raw pointers among the members need no
// delete.
DeskLayoutsView::~DeskLayoutsView() = default;

// Makes a card and registers it under the preset's id, but leaves its place in a grid to the
// caller. The menu actions are connected for saved cards only, as the others have none.
DeskLayoutCard* DeskLayoutsView::card(const NotchPreset& preset, bool saved)
{
    auto* made = new DeskLayoutCard(saved, m_cards);
    const QString id = preset.id;
    // Each control acts on the layout the card shows when it is used.
    connect(made->use, &QAbstractButton::clicked, this, [this, made] { use(made->preset()); });
    if (saved) {
        connect(made->update, &QAction::triggered, this, [this, made] {
            m_panel.deskScenes().updateLayoutFromCurrent(made->preset().id);
            setMessage(QStringLiteral("Layout updated."));
        });
        connect(made->rename, &QAction::triggered, this, [this, made] { startRenaming(made->preset()); });
        connect(made->remove, &QAction::triggered, this, [this, made] { confirmDelete(made->preset()); });
    }
    m_cardsByID[id] = made;
    return made;
}

// Matches cards to layouts by id, places the saved ones, then sets what is visible and enabled. It
// needs the widgets the constructor makes, and can be repeated freely since it derives its result
// from the current presets and field texts.
void DeskLayoutsView::refresh()
{
    const NotchPresets& presets = m_panel.layouts().presets();
    const ColorScheme scheme = schemeOf(this);
    const VeskFinish finish = m_model.finish();
    for (const NotchPreset& preset : NotchPreset::builtIn())
        m_cardsByID.at(preset.id)->show(preset, presets.selectedID == preset.id, finish, scheme);

    // Saved cards stay while their layout does; new ones are made, gone ones dropped.
    std::map<QString, DeskLayoutCard*> kept;
    // The ready-made cards go into the new map first, or the loop that drops cards would take them
    // for gone.
    for (const NotchPreset& preset : NotchPreset::builtIn())
        kept[preset.id] = m_cardsByID.at(preset.id);
    for (const NotchPreset& preset : presets.custom) {
        const auto found = m_cardsByID.find(preset.id);
        // card also writes to m_cardsByID; that does not disturb this loop, which walks the
        // presets and not the map.
        kept[preset.id] = found != m_cardsByID.end() ? found->second : card(preset, true);
    }
    for (const auto& [id, shown] : m_cardsByID)
        if (!kept.contains(id)) {
            // Its own menu may be what removed it: it goes once the event is over.
            shown->hide();
            m_saved->removeWidget(shown);
            // The card lives on until the event loop deletes it; with both names cleared, a search
            // by object name no longer finds it.
            shown->setObjectName({});
            shown->use->setObjectName({});
            shown->deleteLater();
        }
    m_cardsByID = std::move(kept);
    // Saved cards go two to a row in list order, so index 3 lands in row 1, column 1. Each is
    // taken out and placed again because a removal shifts the later ones: when the first goes, the
    // second moves from column 1 to column 0.
    for (std::size_t i = 0; i < presets.custom.size(); ++i) {
        const NotchPreset& preset = presets.custom[i];
        DeskLayoutCard* shown = m_cardsByID.at(preset.id);
        m_saved->removeWidget(shown);
        m_saved->addWidget(shown, int(i / 2), int(i % 2));
        shown->show(preset, presets.selectedID == preset.id, finish, scheme);
        shown->setVisible(true);
    }
    const bool any = !presets.custom.empty();
    m_savedHeading->setVisible(any);
    m_savedGrid->setVisible(any);
    m_empty->setVisible(!any);
    m_emptySymbol->setPixmap(
        Symbols::pixmap(QStringLiteral("rectangle.3.group"), Symbols::side(13), Finish::secondary(scheme)));

    m_confirm->setEnabled(presets.canSaveName(m_nameField->text()));
    // A layout can vanish while its name is being edited, for instance through Delete in its menu,
    // and the edit then ends. This comes before the row and its button are set, as both depend on
    // m_renaming.
    if (m_renaming && std::ranges::none_of(presets.custom, [&](const NotchPreset& p) { return p.id == *m_renaming; }))
        m_renaming.reset();
    m_renameRow->setVisible(m_renaming.has_value());
    m_renameButton->setEnabled(m_renaming && presets.canSaveName(m_renameField->text(), m_renaming));
    // Only the stand-alone sheet has a scroller. It is as tall as its cards up to 390: cards
    // needing 250 get 250, while cards needing 600 get 390 and scroll.
    if (m_scroll) {
        m_cards->adjustSize();
        m_scroll->setFixedHeight(std::min(cardsHeight, m_cards->sizeHint().height()));
    }
    applyColors();
}

void DeskLayoutsView::applyColors()
{
    const ColorScheme scheme = schemeOf(this);
    setInk(*this, Finish::text(scheme));
    for (QLabel* line : m_secondaryLabels)
        setInk(*line, Finish::secondary(scheme));
    // By default Qt does not hand a palette down to a child that is a window, so the popup gets
    // its ground and ink here.
    QPalette ground = m_saveForm->palette();
    ground.setColor(QPalette::Window, Finish::surface(scheme));
    ground.setColor(QPalette::WindowText, Finish::text(scheme));
    m_saveForm->setPalette(ground);
    update();
}

void DeskLayoutsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag keeps this to one connection; without it each showing would add another, and one
    // change would run refresh several times. If no environment is found, the next showing tries
    // again.
    if (!m_followsEnvironment) {
        if (auto* environment = ViewEnvironment::find(this)) {
            connect(environment, &ViewEnvironment::changed, this, &DeskLayoutsView::refresh);
            m_followsEnvironment = true;
        }
    }
    // Picks up a scheme that changed before the view began to follow its environment.
    refresh();
}

void DeskLayoutsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Finish::base(schemeOf(this)));
}

// The line starts hidden and appears with the first message; after that each message replaces the
// last.
void DeskLayoutsView::setMessage(const QString& text)
{
    m_message = text;
    m_messageLine->setText(text);
    m_messageLine->show();
}

void DeskLayoutsView::openSaveForm()
{
    m_nameField->clear();
    m_renameField->clear();
    // Clearing a field that is already empty emits no textChanged, so refresh is called outright
    // to set the Save button.
    refresh();
    // The 320 is the form's fixed width, so the right edges line up: under a button 150 wide, the
    // form starts 170 to the left of the button and 6 below it.
    const QPoint below = m_saveButton->mapToGlobal(QPoint(m_saveButton->width() - 320, m_saveButton->height() + 6));
    m_saveForm->move(below);
    m_saveForm->show();
    m_nameField->setFocus();
}

void DeskLayoutsView::save()
{
    const QString name = m_nameField->text();
    // Return in the name field arrives here even while Save is disabled. A refused name leaves the
    // form open with its text.
    if (!m_panel.layouts().presets().canSaveName(name))
        return;
    DeskSceneLibrary& library = m_panel.deskScenes();
    // With remembering off the desk on screen becomes the baseline and this layout's desk first, so
    // turning remembering on never replaces the desk that is being saved.
    if (!library.remembersDesktop())
        library.captureCurrent();
    m_panel.layouts().savePreset(name);
    library.captureCurrent();
    m_nameField->clear();
    m_saveForm->hide();
    setMessage(QStringLiteral("Layout saved. Find it here or in the tray menu."));
}

void DeskLayoutsView::use(const NotchPreset& preset)
{
    // The reference points into the card, whose copy of the preset is overwritten by refresh, so
    // the id and name are copied before the layouts change.
    const QString id = preset.id;
    const QString name = preset.name;
    QPointer<QuickPanelController> panel = &m_panel;
    // Captures a guarded panel pointer and the id, and nothing of the view or the card, so it does
    // not depend on either still existing. Once the panel is gone it does nothing.
    const auto change = [panel, id] {
        if (!panel)
            return;
        panel->deskScenes().rememberDesktop(true);
        panel->layouts().selectPreset(id);
    };
    if (m_history)
        m_history->perform(m_panel, change);
    else
        change();
    setMessage(name + QStringLiteral(" layout applied."));
}

void DeskLayoutsView::startRenaming(const NotchPreset& preset)
{
    // Set before the texts, because setText runs refresh through textChanged and that refresh must
    // already know which layout is being renamed. The later call to refresh covers fields that
    // held this name already.
    m_renaming = preset.id;
    m_renameField->setText(preset.name);
    m_nameField->setText(preset.name);
    refresh();
    m_renameField->setFocus();
}

void DeskLayoutsView::rename()
{
    if (!m_renaming)
        return;
    const QString id = *m_renaming;
    if (!m_panel.layouts().presets().canSaveName(m_renameField->text(), id))
        return;
    // The edit ends before the presets change, so a refresh set off by renamePreset finds no
    // rename in progress and hides the row. The id was copied above because this reset empties
    // m_renaming.
    m_renaming.reset();
    m_panel.layouts().renamePreset(id, m_renameField->text());
    refresh();
}

void DeskLayoutsView::confirmDelete(const NotchPreset& preset)
{
    // Closing an earlier question ends it without Delete having been clicked, so its layout stays.
    // The box deletes itself on closing, and the QPointer then becomes null.
    if (m_deleting)
        m_deleting->close();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete layout?"),
        QStringLiteral("Delete layout?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("desk-delete-confirmation"));
    box->setInformativeText(QStringLiteral("This removes the saved layout from this computer."));
    QPushButton* remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return and Escape both lead to Cancel at first, so deleting takes a deliberate choice of the
    // other button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The answer comes after this method has returned, when the card behind the reference may have
    // changed or gone, so the handler keeps its own id.
    const QString id = preset.id;
    connect(box, &QMessageBox::finished, this, [this, box, remove, id] {
        if (box->clickedButton() == remove)
            m_panel.layouts().removePreset(id);
    });
    m_deleting = box;
    box->open();
}

// The dialog opens without blocking; a chosen path goes on to importFrom, while cancelling emits
// no fileSelected and changes nothing.
void DeskLayoutsView::chooseImport()
{
    auto* dialog = new QFileDialog(window(), QStringLiteral("Import layout"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(fileFilter);
    dialog->setDirectory(QDir::homePath());
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog belongs to the window and may outlive this view. The connection ends with the
    // view, and the QPointer guards the call as well.
    QPointer self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self)
            self->importFrom(path);
    });
    dialog->open();
}

// The success message is set only once both the read and the import have returned; a VeskError
// from either shows its own text instead. Other exception types are not caught here.
void DeskLayoutsView::importFrom(const QString& path)
{
    try {
        const DeskLayoutDocument document = DeskLayoutDocument::read(path);
        m_panel.deskScenes().importFile(document.data);
        setMessage(QStringLiteral("Layout imported and applied."));
    } catch (const VeskError& error) {
        setMessage(error.message());
    }
}

// The desk is encoded before the dialog opens, so the file holds the desk as it was when the
// export began, and an encoding failure is reported before a path is asked for. With nothing to
// export, it returns without dialog or message.
void DeskLayoutsView::exportCurrent()
{
    const auto file = m_panel.deskScenes().exported();
    if (!file)
        return;
    QByteArray bytes;
    try {
        bytes = encodePretty(*file);
    } catch (const VeskError& error) {
        setMessage(error.message());
        return;
    }
    auto* dialog = new QFileDialog(window(), QStringLiteral("Export current desk"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(fileFilter);
    // A name typed without an ending gets this one, so Desk becomes Desk.json.
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(proposedFileName);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self, bytes](const QString& path) {
        if (self)
            self->exportTo(path, bytes);
    });
    dialog->open();
}

void DeskLayoutsView::exportTo(const QString& path, const QByteArray& bytes)
{
    try {
        DeskLayoutDocument{bytes}.write(path);
        setMessage(QStringLiteral("Layout exported."));
    } catch (const VeskError& error) {
        setMessage(error.message());
    }
}

} // namespace vesk
