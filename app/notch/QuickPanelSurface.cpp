#include "app/notch/QuickPanelSurface.h"

#include "shared/design/Animation.h"

#include "app/notch/MusicAndSound.h"
#include "app/notch/NotchLayoutEditor.h"
#include "app/notch/PanelInstrumentTiles.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelMetrics.h"
#include "app/notch/SoundControls.h"
#include "app/panel/CalendarTile.h"
#include "app/panel/DaysLeftTile.h"
#include "app/panel/FocusDeskButton.h"
#include "app/panel/MonthTile.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "app/panel/MusicTile.h"
#include "app/services/AssistantTile.h"
#include "app/services/RemindersTile.h"
#include "app/services/WeatherTile.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/VeskModel.h"
#include "app/tools/CameraMirror.h"
#include "app/tools/DeskPocket.h"
#include "app/tools/PocketView.h"
#include "app/tools/TimerTile.h"
#include "shared/Text.h"
#include "shared/design/ClearLayout.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

const QString musicPresetID = QStringLiteral("music");
const QString workPresetID = QStringLiteral("work");

// The title, left out entirely rather than cut when the row cannot give it its whole width.
class HeaderTitle : public QWidget {
public:
    HeaderTitle() : m_text({}, {15, QFont::DemiBold})
    {
        setObjectName(QStringLiteral("notch-panel-title"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        markAsHeading(*this);
    }
    QString text() const { return m_text.text(); }
    void set(const QString& text, double size)
    {
        if (text == m_text.text() && size == m_text.style().size)
            return;
        m_text = FittedText(text, {size, QFont::DemiBold});
        setAccessibleName(text);
        updateGeometry();
        update();
    }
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
    HeaderMark() : m_mark(new VeskMark(this))
    {
        m_mark->hide();
        setSmall(false);
    }
    void setSmall(bool small)
    {
        m_scale = small ? 0.73 : 1;
        const int side = small ? 23 : 30;
        setFixedSize(side, side);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(m_scale, m_scale);
        painter.translate(-VeskMark::side / 2.0, -VeskMark::side / 2.0);
        m_mark->resize(VeskMark::side, VeskMark::side);
        m_mark->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }

private:
    double m_scale = 1;
    VeskMark* m_mark;
};

// One module tile: its rounded ground and border, the header and the content.
class TileFrame : public QWidget {
public:
    TileFrame(Module module, bool compact, bool black) : m_black(black)
    {
        setObjectName(QStringLiteral("tile-%1").arg(rawText(module)));
        const int height = int(compact ? QuickPanelMetrics::compactHeight : 192);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = ViewEnvironment::of(this).scheme;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = Shapes::continuousRoundedRect(r, 12);
        painter.fillPath(shape, m_black ? Finish::base(scheme) : QColor::fromRgbF(0, 0, 0, 0.34f));
        painter.strokePath(shape, QPen(m_black ? Finish::line(scheme) : QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    }

private:
    bool m_black;
};

// A tile header: the module's symbol and panel title.
class TileHeader : public QWidget {
public:
    explicit TileHeader(Module module) : m_module(module)
    {
        setObjectName(QStringLiteral("quick-%1").arg(rawText(module)));
        setAccessibleName(panelTitle(module));
        setFixedHeight(16);
        markAsHeading(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
        const double side = Symbols::side(12);
        Symbols::draw(painter, icon(m_module), QRectF(0, (height() - side) / 2, side, side), ink, QFont::DemiBold);
        FittedText(panelTitle(m_module), {12, QFont::DemiBold})
            .draw(painter, QRectF(side + 4, 0, width() - side - 4, height()), ink, Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    Module m_module;
};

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

// Takes a view out of the tree at once, so nothing finds it, and deletes it once the current event
// is handled: a press inside it may be what replaced it.
void retire(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

// The notch's music look menu, for the header in music mode and the music tile's header.
MusicAppearanceMenu* musicLookMenu(QuickPanelController& controller, PanelServices& services)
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

} // namespace

QuickPanelSurface::Body QuickPanelSurface::bodyFor(
    bool editing, bool pocket, bool musicAndSound, const PanelLayout& layout)
{
    if (editing)
        return Body::editor;
    if (pocket)
        return Body::pocket;
    if (musicAndSound)
        return Body::musicAndSound;
    if (layout.modules().empty())
        return Body::empty;
    return layout.usesCompactStrip() ? Body::compactStrip : Body::grid;
}

QuickPanelSurface::Frame QuickPanelSurface::frameFor(NotchBackdrop backdrop, bool notch, bool musicAndSound)
{
    const bool black = backdrop == NotchBackdrop::black;
    Frame frame{};
    frame.spacing = musicAndSound ? 8 : 10;
    frame.padding = musicAndSound ? 11 : 13;
    frame.innerRadius = notch ? 18 : 22;
    frame.inner = !black ? Frame::Inner::none : (musicAndSound ? Frame::Inner::graphite : Frame::Inner::surface);
    frame.innerBorder = !musicAndSound && !notch && black;
    frame.margin = notch ? 3 : 0;
    frame.outer = !black ? Frame::Outer::backdrop : (notch ? Frame::Outer::black : Frame::Outer::none);
    return frame;
}

QString QuickPanelSurface::titleFor(bool pocket, bool editing, bool musicAndSound, const NotchPresets& presets)
{
    if (pocket)
        return QStringLiteral("Pocket");
    if (editing)
        return QStringLiteral("Notch Modules");
    const std::optional<NotchPreset> selected = presets.selected();
    if (musicAndSound)
        return !selected || selected->id == musicPresetID ? QStringLiteral("Music + Sound") : selected->name;
    return selected ? selected->name : QStringLiteral("Tallowmere");
}

QuickPanelSurface::QuickPanelSurface(QuickPanelController& controller, VeskModel& model, platform::clock::Clock& clock,
    RecordHandle::Platform record, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_model(&model), m_clock(clock), m_record{record, &controller}
{
    setObjectName(QStringLiteral("vesk-quick-panel"));
    setAccessibleName(QStringLiteral("Notch"));
    m_stack = new QVBoxLayout(this);
    m_editor = new NotchLayoutEditor(controller.layouts(), clock, this);
    m_editor->hide();

    const auto later = [this] { scheduleRebuild(); };
    NotchPlacement& placement = controller.placement();
    for (auto signal : {&NotchPlacement::modeChanged, &NotchPlacement::notchChanged,
             &NotchPlacement::opensOnHoverChanged, &NotchPlacement::showingPocketChanged})
        connect(&placement, signal, this, later);
    for (auto signal : {&NotchLayouts::presetsChanged, &NotchLayouts::layoutChanged})
        connect(&controller.layouts(), signal, this, later);
    connect(&controller.backdrops(), &NotchBackdrops::backdropChanged, this, later);
    connect(&placement, &NotchPlacement::editingLayoutChanged, this, [this] {
        if (m_controller && !m_controller->placement().editingLayout())
            m_editor->reset();
        scheduleRebuild();
    });
    connect(&model, &VeskModel::finishChanged, this, later);
    connect(&model, &VeskModel::appearanceChanged, this, [this] {
        if (m_controller)
            m_controller->backdrops().applyPanelAppearance();
        scheduleRebuild();
    });
    connect(&controller.commands().cameraMirror(), &CameraMirror::isOpenChanged, this, later);
    connect(&placement, &NotchPlacement::modeChanged, this, [this] { followExpanded(); });
    followExpanded();
    rebuild();
}

QuickPanelSurface::~QuickPanelSurface() = default;

QuickPanelSurface::Frame QuickPanelSurface::frame() const
{
    if (!m_controller)
        return frameFor(NotchBackdrop::black, false, false);
    return frameFor(m_controller->backdrops().backdrop(), m_controller->placement().notch().has_value(),
        m_controller->placement().showsMusicAndSound());
}

void QuickPanelSurface::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildPending = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void QuickPanelSurface::rebuild()
{
    if (!m_controller || !m_model)
        return;
    const Frame f = frame();
    const double inset = f.padding + f.margin;
    m_stack->setContentsMargins(int(inset), int(inset), int(inset), int(inset));
    m_stack->setSpacing(int(f.spacing));
    QuickPanelController& c = *m_controller;
    m_body = bodyFor(c.placement().editingLayout(), c.placement().showingPocket(), c.placement().showsMusicAndSound(),
        c.layouts().layout());
    if (!m_header) {
        buildHeader();
        m_stack->addWidget(m_header);
    }
    updateHeader();
    updateBody();
    update();
}

void QuickPanelSurface::buildHeader()
{
    const auto act = [this](auto&& call) {
        return [this, call] {
            if (m_controller)
                call(*m_controller);
        };
    };
    m_header = new QWidget;
    auto* layout = new QHBoxLayout(m_header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_headerRow = layout;
    auto* mark = new HeaderMark;
    m_mark = mark;
    layout->addWidget(mark);
    auto* title = new HeaderTitle;
    m_title = title;
    layout->addWidget(title, 1);

    m_shortcuts = new QToolButton;
    m_shortcuts->setObjectName(QStringLiteral("notch-shortcuts"));
    m_shortcuts->setAccessibleName(QStringLiteral("App Shortcuts"));
    m_shortcuts->setToolTip(QStringLiteral("Open an app from this layout"));
    m_shortcuts->setAutoRaise(true);
    m_shortcuts->setPopupMode(QToolButton::InstantPopup);
    m_shortcuts->setMenu(new QMenu(m_shortcuts));
    layout->addWidget(m_shortcuts);
    m_focusSlot = layout->count();

    m_assistant = symbolButton(QStringLiteral("notch-ask-claude"));
    connect(m_assistant, &QAbstractButton::clicked, this,
        act([](QuickPanelController& p) { p.commands().openAssistant(); }));
    layout->addWidget(m_assistant);
    m_mirror = symbolButton(QStringLiteral("notch-mirror"));
    connect(m_mirror, &QAbstractButton::clicked, this,
        act([](QuickPanelController& p) { p.commands().toggleCameraMirror(); }));
    // Disabled until its window is built.
    m_mirror->setEnabled(CameraMirror::available);
    layout->addWidget(m_mirror);
    m_pocket = symbolButton(QStringLiteral("notch-pocket"));
    connect(
        m_pocket, &QAbstractButton::clicked, this, act([](QuickPanelController& p) { p.commands().togglePocket(); }));
    layout->addWidget(m_pocket);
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
    m_close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_close, &QAbstractButton::clicked, this, act([](QuickPanelController& p) { p.placement().close(); }));
    layout->addWidget(m_close);
}

void QuickPanelSurface::updateHeader()
{
    QuickPanelController& c = *m_controller;
    const bool music = c.placement().showsMusicAndSound();
    const bool editing = c.placement().editingLayout();
    const bool pocket = c.placement().showingPocket();
    // The panel's height counts on it.
    if (music) {
        m_header->setMinimumHeight(0);
        m_header->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_header->setFixedHeight(int(QuickPanelMetrics::headerHeight));
    }
    static_cast<HeaderMark*>(m_mark)->setSmall(music);
    static_cast<HeaderTitle*>(m_title)->set(titleFor(pocket, editing, music, c.layouts().presets()), music ? 13 : 15);

    const bool tools = !editing && !pocket;
    const std::vector<AppShortcut> shortcuts =
        tools ? c.layouts().shortcuts().items(c.layouts().presets().selectedID) : std::vector<AppShortcut>();
    QMenu* menu = m_shortcuts->menu();
    menu->clear();
    for (const AppShortcut& shortcut : shortcuts)
        menu->addAction(Text::literalMnemonics(shortcut.name), this, [this, shortcut] {
            if (m_controller)
                m_controller->layouts().shortcuts().launch(shortcut);
        });
    m_shortcuts->setIcon(
        Symbols::pixmap(QStringLiteral("square.grid.2x2"), 14, Finish::text(ViewEnvironment::of(this).scheme)));
    m_shortcuts->setVisible(!shortcuts.empty());

    const bool focus = tools && c.layouts().presets().selectedID == workPresetID;
    if (focus && !m_focus) {
        m_focus = new FocusDeskButton(
            *m_model, m_clock,
            [controller = m_controller] {
                if (controller)
                    controller->commands().pinWhileInteracting();
            },
            QStringLiteral("Start focus"), true);
        m_headerRow->insertWidget(m_focusSlot, m_focus);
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
        m_headerRow->insertWidget(m_focus ? m_lookSlot + 1 : m_lookSlot, m_look);
    }
    if (m_look)
        m_look->setVisible(look);
    const bool pinned = c.placement().isPinned();
    present(*m_pin, pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
        pinned ? QStringLiteral("Return to Hover") : QStringLiteral("Pin Notch"),
        pinned ? QStringLiteral("Return to Hover") : QStringLiteral("Keep the Notch open"), music);
    m_pin->setVisible(!editing && c.placement().notch() && c.placement().opensOnHover());
    present(*m_dashboard, QStringLiteral("macwindow"), QStringLiteral("Open Dashboard"),
        QStringLiteral("Open Dashboard"), music);
    m_dashboard->setVisible(!editing);

    m_customize->setText(editing ? QStringLiteral("Done") : QString());
    m_customize->setProminent(editing);
    m_customize->setSmall(music);
    m_customize->setSymbol(editing ? QString() : QStringLiteral("slider.horizontal.3"));
    m_customize->setAccessibleName(editing ? QStringLiteral("Done") : QStringLiteral("Customize Notch"));
    m_customize->setToolTip(editing ? QStringLiteral("Close module editor") : QStringLiteral("Customize Notch"));
    m_close->setSmall(music);
}

void QuickPanelSurface::updateBody()
{
    QuickPanelController& c = *m_controller;
    const PanelLayout layout = c.layouts().layout();
    const BodyKey key{
        m_body, layout.modules(), layout.usesCompactStrip(), c.backdrops().backdrop() == NotchBackdrop::black};
    if (key != m_bodyKey) {
        m_bodyKey = key;
        if (m_bodyView != m_editor)
            retire(m_bodyView);
        m_stack->removeWidget(m_editor);
        m_editor->hide();
        m_contents.clear();
        m_bodyView = bodyView();
        m_stack->addWidget(m_bodyView, 1);
        m_bodyView->show();
    }
    for (QWidget* content : m_contents)
        if (auto* music = qobject_cast<MusicTile*>(content))
            music->setWindowVisible(c.placement().expanded());
}

QWidget* QuickPanelSurface::bodyView()
{
    QuickPanelController& c = *m_controller;
    const PanelLayout layout = c.layouts().layout();
    switch (m_body) {
    case Body::editor:
        return m_editor;
    case Body::pocket:
        return new PocketView(c.pocket());
    case Body::musicAndSound: {
        const bool soundFirst = !layout.modules().empty() && layout.modules().front() == Module::audio;
        auto* face = new MusicAndSound(*m_model, m_clock, MusicSurface::notch, c.placement().expanded(), soundFirst,
            &m_record, [controller = m_controller] {
                if (controller)
                    controller->commands().pinWhileInteracting();
            });
        face->setObjectName(QStringLiteral("notch-music-sound"));
        m_contents.push_back(face->music());
        return face;
    }
    case Body::empty: {
        auto* prompt = new QWidget;
        auto* stack = new QVBoxLayout(prompt);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(10);
        stack->addWidget(new FittedLabel(QStringLiteral("Your notch is empty"), {13, QFont::DemiBold}));
        auto* choose = new ControlButton(QStringLiteral("Choose Modules"), true, false);
        choose->setObjectName(QStringLiteral("choose-modules"));
        connect(choose, &QAbstractButton::clicked, this, [this] {
            if (m_controller)
                m_controller->commands().toggleEditor();
        });
        stack->addWidget(choose, 0, Qt::AlignLeft);
        stack->addStretch(1);
        return prompt;
    }
    case Body::compactStrip: {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("notch-compact-strip"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto* strip = new QWidget;
        strip->setAutoFillBackground(false);
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(QuickPanelMetrics::spacing));
        for (Module module : layout.modules()) {
            QWidget* t = tile(module);
            t->setFixedWidth(int(QuickPanelMetrics::compactWidth));
            row->addWidget(t);
        }
        scroll->setWidget(strip);
        // The scroll area fills its content by default; the panel's own ground shows through here.
        strip->setAutoFillBackground(false);
        return scroll;
    }
    case Body::grid: {
        auto* grid = new QWidget;
        auto* row = new QHBoxLayout(grid);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(QuickPanelMetrics::spacing));
        for (Module module : layout.modules())
            row->addWidget(tile(module), 1);
        return grid;
    }
    }
    return new QWidget;
}

QWidget* QuickPanelSurface::tile(Module module)
{
    const bool compact = m_controller->layouts().layout().usesCompactStrip();
    auto* frame = new TileFrame(module, compact, m_controller->backdrops().backdrop() == NotchBackdrop::black);
    auto* stack = new QVBoxLayout(frame);
    const int padding = compact ? 9 : 11;
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(compact ? 6 : 9);
    if (module == Module::music) {
        auto* head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(4);
        head->addWidget(new TileHeader(module), 1);
        head->addWidget(musicLookMenu(*m_controller, m_model->services()));
        stack->addLayout(head);
    } else {
        stack->addWidget(new TileHeader(module));
    }
    QWidget* content = tileContent(module);
    stack->addWidget(content, 1);
    return frame;
}

// One case per module; each later tile replaces its stand-in here.
QWidget* QuickPanelSurface::tileContent(Module module)
{
    QuickPanelController& c = *m_controller;
    const bool compact = c.layouts().layout().usesCompactStrip();
    const auto engage = [controller = m_controller] {
        if (controller)
            controller->commands().pinWhileInteracting();
    };
    QWidget* content = nullptr;
    switch (module) {
    case Module::audio:
        content = new SoundControls(*m_model, compact, false);
        break;
    case Module::power:
    case Module::network:
    case Module::storage:
    case Module::cpu:
    case Module::gpu:
        content = new PanelInstrumentTile(*m_model, module, compact);
        break;
    case Module::calendar:
        content = new CalendarTile(m_model->services(), m_clock, true, compact, engage);
        break;
    case Module::month:
        content = new MonthTile(m_clock, true, compact);
        break;
    case Module::days:
        content = new DaysLeftTile(m_clock, true, compact);
        break;
    case Module::music:
        content =
            new MusicTile(m_model->services(), m_clock, compact ? MusicTile::Form::dense : MusicTile::Form::compact,
                MusicSurface::notch, c.placement().expanded(), &m_record, engage);
        break;
    case Module::reminders:
        content = new RemindersTile(m_model->reminders(), true, compact);
        break;
    case Module::weather:
        content = new WeatherTile(m_model->weather(), true, compact);
        break;
    case Module::timer:
        content = new TimerTile(*m_model, m_clock, true, compact, engage);
        break;
    case Module::assistant:
        content = new AssistantTile(m_model->assistant(), m_clock, true, compact, engage, [controller = m_controller] {
            if (controller)
                controller->commands().openAssistant();
        });
        break;
    case Module::overview:
    case Module::cleanup:
        content = new QWidget;
        break;
    }
    m_contents.push_back(content);
    return content;
}

void QuickPanelSurface::paintEvent(QPaintEvent*)
{
    if (!m_controller || size().isEmpty())
        return;
    QPainter painter(this);
    const Environment environment = ViewEnvironment::of(this);
    const Frame f = frame();
    // The copy stays sharp only when it lands pixel for pixel; any other transform paints directly.
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) {
        paintGround(painter, f, environment.scheme, environment.finish);
        return;
    }
    const std::optional<QImage>& picture = m_controller->backdrops().backdropPicture();
    const GroundKey key{size(), device.m11(), f, environment.scheme, environment.finish,
        m_controller->backdrops().backdrop(), m_controller->backdrops().backdropTint(),
        picture ? picture->cacheKey() : 0};
    if (key != m_groundKey) {
        m_ground = QPixmap((QSizeF(size()) * key.pixelRatio).toSize());
        m_ground.setDevicePixelRatio(key.pixelRatio);
        m_ground.fill(Qt::transparent);
        QPainter ground(&m_ground);
        paintGround(ground, key.frame, key.scheme, key.finish);
        m_groundKey = key;
    }
    painter.drawPixmap(QPointF(0, 0), m_ground);
}

void QuickPanelSurface::paintGround(QPainter& painter, const Frame& f, ColorScheme scheme, VeskFinish finish) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    const QPainterPath outerShape = Shapes::continuousRoundedRect(outer, outerRadius);
    switch (f.outer) {
    case Frame::Outer::none:
        break;
    case Frame::Outer::black:
        painter.fillPath(outerShape, Qt::black);
        break;
    case Frame::Outer::backdrop:
        painter.save();
        painter.setClipPath(outerShape);
        NotchBackdropLayer::paint(painter, outer, m_controller->backdrops().backdrop(),
            m_controller->backdrops().backdropTint(), m_controller->backdrops().backdropPicture());
        painter.restore();
        break;
    }
    const QRectF inner = outer.adjusted(f.margin, f.margin, -f.margin, -f.margin);
    switch (f.inner) {
    case Frame::Inner::none:
        break;
    case Frame::Inner::surface:
        painter.fillPath(Shapes::continuousRoundedRect(inner, f.innerRadius), Finish::surface(scheme));
        break;
    case Frame::Inner::graphite:
        GraphitePanelSurface::paint(painter, inner, f.innerRadius, chassis(finish));
        break;
    }
    if (f.innerBorder)
        painter.strokePath(Shapes::continuousRoundedRect(inner.adjusted(0.5, 0.5, -0.5, -0.5), outerRadius),
            QPen(Finish::line(scheme), 1));
}

} // namespace vesk
