/*
 * Builds the header row once and then only updates it: the constructor creates the controls and
 * wires their clicks to the controller, and refresh reads the controller's state and sets symbols,
 * labels, sizes and visibility to match. Two controls, the focus button and the music look menu,
 * are created the first time a refresh needs them and inserted at slots remembered from
 * construction. Afterwards they are hidden rather than destroyed. Clicks change the controller,
 * not the row, so a new state shows here only at the next refresh.
 */
#include "app/notch/QuickPanelHeader.h"

#include "app/notch/NotchCommands.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelMetrics.h"
#include "app/notch/QuickPanelSurface.h"
#include "app/panel/FocusDeskButton.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "app/services/assistant/AssistantPanel.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/VeskModel.h"
#include "app/tools/camera/CameraMirror.h"
#include "shared/Text.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedText.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

namespace vesk {

namespace {

// Compared with the selected preset's id in refresh; the focus button shows for this preset alone.
const QString workPresetID = QStringLiteral("work");

// The title, left out entirely rather than cut when the row cannot give it its whole width.
class HeaderTitle : public QWidget {
public:
    HeaderTitle() : m_text({}, {15, QFont::DemiBold})
    {
        setObjectName(QStringLiteral("notch-panel-title"));
        // Preferred lets the layout squeeze the title below its size hint, and the zero minimum
        // width below lets it go all the way down, so the buttons keep their room in a narrow row.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        markAsHeading(*this);
    }
    QString text() const { return m_text.text(); }
    void set(const QString& text, double size)
    {
        // Refresh calls this each time, so an unchanged title returns before the text is measured
        // and laid out again.
        if (text == m_text.text() && size == m_text.style().size)
            return;
        m_text = FittedText(text, {size, QFont::DemiBold});
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    // The half point absorbs rounding between whole widget widths and fractional text widths. Text
    // 80.3 wide asks for 81; at 80 it still draws, since 80.5 covers it, and at 79 nothing is
    // drawn.
    bool fits() const { return width() + 0.5 >= m_text.width(); }
    QSize sizeHint() const override { return {int(std::ceil(m_text.width())), int(std::ceil(m_text.height()))}; }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!fits())
            return;
        QPainter painter(this);
        m_text.draw(
            painter, QRectF(rect()), Finish::text(ViewEnvironment::of(this).scheme), Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    FittedText m_text;
};

// The mark, shrunk about its centre in the music face.
class HeaderMark : public QWidget {
public:
    // The mark is a hidden child that never paints itself on screen. This widget renders it
    // through its own painter, which is what allows the scaling.
    HeaderMark() : m_mark(new VeskMark(this))
    {
        m_mark->hide();
        setSmall(false);
    }
    void setSmall(bool small)
    {
        // The widget's side and the drawing scale change together: 30 at full scale, or 23 at
        // 0.73. Changing one alone would clip the mark or leave a wide gap around it.
        m_scale = small ? 0.73 : 1;
        const int side = small ? 23 : 30;
        setFixedSize(side, side);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Read from the last call to the first: the mark's centre moves to the origin, is scaled
        // there, then moves to the widget's centre. Scaling without the two shifts would pull the
        // mark towards the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(m_scale, m_scale);
        painter.translate(-VeskMark::side / 2.0, -VeskMark::side / 2.0);
        // The hidden child is in no layout, so it is given its full size here before it is
        // rendered.
        m_mark->resize(VeskMark::side, VeskMark::side);
        m_mark->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }

private:
    double m_scale = 1;
    VeskMark* m_mark;
};

// Returns a button with no symbol or label yet; present fills those in at each refresh. It has no
// parent until a layout takes it.
ControlButton* symbolButton(const QString& identifier = {})
{
    auto* button = new ControlButton;
    if (!identifier.isEmpty())
        button->setObjectName(identifier);
    return button;
}

// Shows a header button's symbol, label and help at the header's size.
void present(ControlButton& button, const QString& symbol, const QString& label, const QString& help, bool small)
{
    button.setSymbol(symbol);
    button.setAccessibleName(label);
    button.setToolTip(help);
    button.setSmall(small);
}

} // namespace

// Returns a new menu that the caller must place in a widget tree. Both callbacks hold the
// controller weakly, so a menu that outlives it does nothing when used.
MusicAppearanceMenu* QuickPanelHeader::musicLookMenu(QuickPanelController& controller, PanelServices& services)
{
    const QPointer<QuickPanelController> c(&controller);
    return new MusicAppearanceMenu(
        services, MusicSurface::notch, std::nullopt, std::nullopt,
        [c] {
            if (c)
                c->placeRecordOnDisplay();
        },
        [c] {
            if (c)
                c->commands().pinWhileInteracting();
        });
}

QuickPanelHeader::QuickPanelHeader(
    QuickPanelController& controller, VeskModel& model, platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_model(&model), m_clock(clock)
{
    // Wraps a controller call as a click handler that checks the weak pointer at the time of the
    // click, so a press after the controller has gone is ignored.
    const auto act = [this](auto&& call) {
        return [this, call] {
            if (m_controller)
                call(*m_controller);
        };
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_row = layout;
    auto* mark = new HeaderMark;
    m_mark = mark;
    layout->addWidget(mark);
    auto* title = new HeaderTitle;
    m_title = title;
    // The stretch of 1 gives the title all the spare width, which pushes the buttons to the
    // trailing edge.
    layout->addWidget(title, 1);

    m_shortcuts = new QToolButton;
    m_shortcuts->setObjectName(QStringLiteral("notch-shortcuts"));
    m_shortcuts->setAccessibleName(QStringLiteral("App Shortcuts"));
    m_shortcuts->setToolTip(QStringLiteral("Open an app from this layout"));
    m_shortcuts->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu at once. The menu is parented
    // to the button because setMenu does not take ownership.
    m_shortcuts->setPopupMode(QToolButton::InstantPopup);
    m_shortcuts->setMenu(new QMenu(m_shortcuts));
    layout->addWidget(m_shortcuts);
    // Three widgets are in the row by now, so the focus button will go in at index 3, straight
    // after the shortcuts.
    m_focusSlot = layout->count();

    m_assistant = symbolButton(QStringLiteral("notch-ask-claude"));
    connect(m_assistant, &QAbstractButton::clicked, this,
        act([](QuickPanelController& p) { p.commands().openAssistant(); }));
    layout->addWidget(m_assistant);
    m_mirror = symbolButton(QStringLiteral("notch-mirror"));
    connect(m_mirror, &QAbstractButton::clicked, this,
        act([](QuickPanelController& p) { p.commands().toggleCameraMirror(); }));
    // Why the mirror did not open, at its button while the panel shows.
    connect(&controller.commands().cameraMirror(), &CameraMirror::couldNotOpen, m_mirror,
        [button = m_mirror](const QString& message) {
            // The tip opens at the middle of the button's lower edge: for a button 30 by 30, at
            // (15, 30). While the button is hidden the message is dropped. The button is the
            // connection's context, so the connection ends with it.
            if (button->isVisible())
                QToolTip::showText(button->mapToGlobal(QPoint(button->width() / 2, button->height())), message, button);
        });
    layout->addWidget(m_mirror);
    m_pocket = symbolButton(QStringLiteral("notch-pocket"));
    connect(
        m_pocket, &QAbstractButton::clicked, this, act([](QuickPanelController& p) { p.commands().togglePocket(); }));
    layout->addWidget(m_pocket);
    // Counted without the focus button, so this is 6, just after the pocket button. Refresh adds
    // one if the focus button exists by then. Adding a control before this point moves the slot by
    // itself.
    m_lookSlot = layout->count();
    m_pin = symbolButton(QStringLiteral("quick-panel-pin"));
    connect(m_pin, &QAbstractButton::clicked, this, act([](QuickPanelController& p) { p.commands().togglePin(); }));
    layout->addWidget(m_pin);
    m_dashboard = symbolButton();
    connect(
        m_dashboard, &QAbstractButton::clicked, this, act([](QuickPanelController& p) { p.open(Module::overview); }));
    layout->addWidget(m_dashboard);

    m_customize = new ControlButton;
    m_customize->setObjectName(QStringLiteral("customize-notch"));
    connect(m_customize, &QAbstractButton::clicked, this,
        act([](QuickPanelController& p) { p.commands().toggleEditor(); }));
    layout->addWidget(m_customize);

    m_close = new ControlButton;
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setObjectName(QStringLiteral("close-quick-panel"));
    m_close->setAccessibleName(QStringLiteral("Close Notch"));
    m_close->setToolTip(QStringLiteral("Close Notch"));
    // Escape presses this button, so the key and the click take the same path.
    m_close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_close, &QAbstractButton::clicked, this, act([](QuickPanelController& p) { p.placement().close(); }));
    layout->addWidget(m_close);
    // Shortcuts added or removed in the settings show while the panel stays open.
    connect(&controller.layouts().shortcuts(), &DeskShortcuts::itemsChanged, this, &QuickPanelHeader::refresh);
}

// Brings every control in line with the controller's present state. It can run at any time and as
// often as needed, since it sets each value outright and does not toggle.
void QuickPanelHeader::refresh()
{
    if (!m_controller || !m_model)
        return;
    QuickPanelController& c = *m_controller;
    const bool music = c.placement().showsMusicAndSound();
    const bool editing = c.placement().editingLayout();
    const bool pocket = c.placement().showingPocket();
    // The panel's height counts on it.
    if (music) {
        // Leaving the fixed height means resetting both limits, because setFixedHeight sets the
        // minimum and the maximum. Clearing only one would still hold the row at 32 from one side.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedHeight(int(QuickPanelMetrics::headerHeight));
    }
    // The members are plain QWidget pointers because these two classes exist only in this source
    // file. The casts hold as long as the constructor is the one place that sets them.
    static_cast<HeaderMark*>(m_mark)->setSmall(music);
    static_cast<HeaderTitle*>(m_title)->set(
        QuickPanelSurface::titleFor(pocket, editing, music, c.layouts().presets()), music ? 13 : 15);

    // The shortcuts, focus, assistant and mirror show only on the ordinary faces. While editing or
    // in the pocket the shortcut list is left empty, which also hides its button below.
    const bool tools = !editing && !pocket;
    const std::vector<AppShortcut> shortcuts =
        tools ? c.layouts().shortcuts().items(c.layouts().presets().selectedID) : std::vector<AppShortcut>();
    QMenu* menu = m_shortcuts->menu();
    menu->clear();
    // Each action holds its own copy of the shortcut, as the list is local to this call and the
    // menu stays. QMenu reads an ampersand in a label as a mnemonic marker, so names go through
    // literalMnemonics first.
    for (const AppShortcut& shortcut : shortcuts)
        menu->addAction(Text::literalMnemonics(shortcut.name), this, [this, shortcut] {
            if (m_controller)
                m_controller->layouts().shortcuts().launch(shortcut);
        });
    // The icon is a pixmap drawn in the current text colour, so it has to be made again whenever
    // the scheme may have changed.
    m_shortcuts->setIcon(
        Symbols::pixmap(QStringLiteral("square.grid.2x2"), 14, Finish::text(ViewEnvironment::of(this).scheme)));
    m_shortcuts->setVisible(!shortcuts.empty());

    const bool focus = tools && c.layouts().presets().selectedID == workPresetID;
    // Made on the first visit to the work layout and then kept, so switching layouts only shows or
    // hides it. Inserting it at 3 moves a look menu that is already there one place along, which
    // keeps the order right.
    if (focus && !m_focus) {
        m_focus = new FocusDeskButton(
            *m_model, m_clock,
            [controller = m_controller] {
                if (controller)
                    controller->commands().pinWhileInteracting();
            },
            QStringLiteral("Start focus"), true);
        m_row->insertWidget(m_focusSlot, m_focus);
    }
    if (m_focus)
        m_focus->setVisible(focus);

    present(
        *m_assistant, QStringLiteral("sparkles"), QStringLiteral("Ask Claude"), QStringLiteral("Ask Claude"), music);
    m_assistant->setVisible(tools);
    const bool mirrorOpen = c.commands().cameraMirror().isOpen();
    present(*m_mirror, mirrorOpen ? QStringLiteral("web.camera.fill") : QStringLiteral("web.camera"),
        QStringLiteral("Camera Mirror"), QStringLiteral("Camera Mirror: check how you look before a call"), music);
    m_mirror->setVisible(tools);

    present(*m_pocket, pocket ? QStringLiteral("arrow.left") : QStringLiteral("tray"),
        pocket ? QStringLiteral("Back to instruments") : QStringLiteral("Open Pocket"), QStringLiteral("Pocket"),
        music);
    m_pocket->setVisible(!editing);
    const bool look = !editing && music;
    if (look && !m_look) {
        m_look = musicLookMenu(c, m_model->services());
        // With a focus button in the row, even a hidden one, each later index is one higher: 7
        // instead of 6. Visibility does not matter, because hidden widgets keep their place in the
        // layout.
        m_row->insertWidget(m_focus ? m_lookSlot + 1 : m_lookSlot, m_look);
    }
    if (m_look)
        m_look->setVisible(look);
    const bool pinned = c.placement().isPinned();
    present(*m_pin, pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
        pinned ? QStringLiteral("Return to Hover") : QStringLiteral("Pin Notch"),
        pinned ? QStringLiteral("Return to Hover") : QStringLiteral("Keep the Notch open"), music);
    // Pinning is offered only where the panel sits at a notch and opens on hover, and not while
    // editing.
    m_pin->setVisible(!editing && c.placement().notch() && c.placement().opensOnHover());
    present(*m_dashboard, QStringLiteral("macwindow"), QStringLiteral("Open Dashboard"),
        QStringLiteral("Open Dashboard"), music);
    m_dashboard->setVisible(!editing);

    // While editing this is a prominent “Done” with no symbol; otherwise it is a symbol with no
    // text. Each branch clears what the other sets, so nothing is left over after a switch.
    m_customize->setText(editing ? QStringLiteral("Done") : QString());
    m_customize->setProminent(editing);
    m_customize->setSmall(music);
    m_customize->setSymbol(editing ? QString() : QStringLiteral("slider.horizontal.3"));
    m_customize->setAccessibleName(editing ? QStringLiteral("Done") : QStringLiteral("Customize Notch"));
    m_customize->setToolTip(editing ? QStringLiteral("Close module editor") : QStringLiteral("Customize Notch"));
    m_close->setSmall(music);
}

} // namespace vesk
