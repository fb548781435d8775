/*
 * Turns a body kind into a new widget tree for the open panel. make switches on the kind; for the
 * strip and the grid it calls tile for each module of the layout, which puts the view from
 * tileContent into a painted frame under a header. Content views are appended to the caller's list
 * as they are made. The trees are not kept here: the caller receives the root without a parent and
 * takes it over, and a changed layout needs a new call.
 */
#include "app/notch/QuickPanelBodies.h"

#include "app/notch/MusicAndSound.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/PanelInstrumentTiles.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelHeader.h"
#include "app/notch/QuickPanelMetrics.h"
#include "app/notch/SoundControls.h"
#include "app/panel/CalendarTile.h"
#include "app/panel/DaysLeftTile.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "app/panel/MonthTile.h"
#include "app/panel/MusicTile.h"
#include "app/services/assistant/AssistantTile.h"
#include "app/services/reminders/RemindersTile.h"
#include "app/services/weather/WeatherTile.h"
#include "app/shell/VeskModel.h"
#include "app/tools/pocket/PocketView.h"
#include "app/tools/timer/TimerTile.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/FittedText.h"
#include "shared/design/LayerCache.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace {

// One module tile: its rounded ground and border, the header and the content.
class TileFrame : public QWidget {
public:
    // The backdrop choice is fixed for the life of the frame, so another backdrop shows only in
    // tiles made after the change.
    TileFrame(Module module, bool compact, bool black) : m_black(black)
    {
        setObjectName(QStringLiteral("tile-%1").arg(rawText(module)));
        const int height = int(compact ? QuickPanelMetrics::compactHeight : 192);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // A reading repaints only its own view, but the frame under it is translucent and is painted
    // again beneath every such update: the frame is drawn once per size and scheme and copied.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const ColorScheme scheme = ViewEnvironment::of(this).scheme;
        // The cache is keyed by size and scheme; m_black can stay out of the key because it does
        // not change. The event's rectangle limits the copy to the part being updated.
        m_ground.paint(
            painter, size(), std::uint64_t(scheme), [&](QPainter& ground) { paintGround(ground, scheme); },
            event->rect());
    }

private:
    void paintGround(QPainter& painter, ColorScheme scheme) const
    {
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide lies half on each side of its path, so the inset keeps the border inside
        // the widget and on whole pixels: in a tile 200 wide the outline runs from 0.5 to 199.5
        // and the border covers 0 to 200.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = Shapes::continuousRoundedRect(r, 12);
        // On the black backdrop the tile uses the scheme's own colours; on any other, translucent
        // black and a faint white line let the backdrop show through.
        painter.fillPath(shape, m_black ? Finish::base(scheme) : QColor::fromRgbF(0, 0, 0, 0.34f));
        painter.strokePath(shape, QPen(m_black ? Finish::line(scheme) : QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    }

    bool m_black;
    LayerCache m_ground;
};

// A tile header: the module's symbol and panel title.
class TileHeader : public QWidget {
public:
    explicit TileHeader(Module module) : m_module(module)
    {
        setObjectName(QStringLiteral("quick-%1").arg(rawText(module)));
        // The title is painted, so assistive tools need this name, and the heading mark below, to
        // find the tile.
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
        // The title gets the width after the symbol and a gap of 4: with a symbol side of 14 in a
        // header 120 wide, that is 102.
        FittedText(panelTitle(m_module), {12, QFont::DemiBold})
            .draw(painter, QRectF(side + 4, 0, width() - side - 4, height()), ink, Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    Module m_module;
};

} // namespace

// The controller is held by a guarded pointer because callbacks given to the views can run after
// it is gone. The model, the clock and the record are plain references and must outlive the views
// built from them.
QuickPanelBodies::QuickPanelBodies(
    QuickPanelController& controller, VeskModel& model, platform::clock::Clock& clock, RecordHandle::Setup& record)
    : m_controller(&controller), m_model(model), m_clock(clock), m_record(record)
{}

// The controller must be alive during the call; only the later callbacks test for it. contents is
// only added to, so a caller that reuses the list has to clear it first.
QWidget* QuickPanelBodies::make(QuickPanelSurface::Body body, std::vector<QWidget*>& contents)
{
    QuickPanelController& c = *m_controller;
    const PanelLayout layout = c.layouts().layout();
    using Body = QuickPanelSurface::Body;
    switch (body) {
    case Body::editor:
        break;
    case Body::pocket:
        return new PocketView(c.pocket(), c.airDrop());
    case Body::musicAndSound: {
        // The first module of the layout decides which half leads. The test for an empty layout
        // must come first, since front on an empty vector is undefined.
        const bool soundFirst = !layout.modules().empty() && layout.modules().front() == Module::audio;
        // The callback copies the guarded pointer instead of capturing this, so the view can use
        // it after the bodies object is gone.
        auto* face = new MusicAndSound(m_model, m_clock, MusicSurface::notch, c.placement().expanded(), soundFirst,
            &m_record, [controller = m_controller] {
                if (controller)
                    controller->commands().pinWhileInteracting();
            });
        face->setObjectName(QStringLiteral("notch-music-sound"));
        // Only the music half is reported as content for this face.
        contents.push_back(face->music());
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
        QObject::connect(choose, &QAbstractButton::clicked, choose, [controller = m_controller] {
            if (controller)
                controller->commands().toggleEditor();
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
        // Lets the strip fill a viewport larger than its tiles need; a longer row keeps its
        // minimum width and scrolls.
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto* strip = new QWidget;
        strip->setAutoFillBackground(false);
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(QuickPanelMetrics::spacing));
        for (Module module : layout.modules()) {
            QWidget* t = tile(module, contents);
            // Replaces the expanding width from TileFrame: in the strip the tiles do not share the
            // width, so more modules make the row longer.
            t->setFixedWidth(int(QuickPanelMetrics::compactWidth));
            row->addWidget(t);
        }
        // The scroll area takes ownership of the strip here and turns its background filling on,
        // so the switch below has to come after this call.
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
        // The equal stretch gives the tiles one width: three tiles in 600 with a spacing of 12
        // would get (600 - 24) / 3 = 192 each.
        for (Module module : layout.modules())
            row->addWidget(tile(module, contents), 1);
        return grid;
    }
    }
    // The editor ends up here, so the caller gets an empty view for it rather than null.
    return new QWidget;
}

// Whether the tile is compact is read from the layout here and again in tileContent, so the layout
// must not change in between or frame and content would differ in size.
QWidget* QuickPanelBodies::tile(Module module, std::vector<QWidget*>& contents)
{
    const bool compact = m_controller->layouts().layout().usesCompactStrip();
    auto* frame = new TileFrame(module, compact, m_controller->backdrops().backdrop() == NotchBackdrop::black);
    auto* stack = new QVBoxLayout(frame);
    const int padding = compact ? 9 : 11;
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(compact ? 6 : 9);
    // Music has a menu beside its title, so its header is a row; the stretch on the title pushes
    // the menu to the right end.
    if (module == Module::music) {
        auto* head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(4);
        head->addWidget(new TileHeader(module), 1);
        head->addWidget(QuickPanelHeader::musicLookMenu(*m_controller, m_model.services()));
        stack->addLayout(head);
    } else {
        stack->addWidget(new TileHeader(module));
    }
    QWidget* content = tileContent(module);
    // The list receives the module's view itself, not the frame around it.
    contents.push_back(content);
    // The content takes what the header leaves: in a full tile 192 high that is 192 - 22 of
    // padding - 16 of header - 9 of spacing = 145.
    stack->addWidget(content, 1);
    return frame;
}

// One case per module; each later tile replaces its stand-in here.
QWidget* QuickPanelBodies::tileContent(Module module)
{
    QuickPanelController& c = *m_controller;
    const bool compact = c.layouts().layout().usesCompactStrip();
    // Passed to the calendar, music, timer and assistant tiles, which can call it long after this
    // method has returned; hence the copied guarded pointer.
    const auto engage = [controller = m_controller] {
        if (controller)
            controller->commands().pinWhileInteracting();
    };
    QWidget* content = nullptr;
    // Without a default case the compiler can warn about a module left out, for which content
    // would stay null.
    switch (module) {
    case Module::audio:
        content = new SoundControls(m_model, compact, false);
        break;
    case Module::power:
    case Module::network:
    case Module::storage:
    case Module::cpu:
    case Module::gpu:
        content = new PanelInstrumentTile(m_model, module, compact);
        break;
    case Module::calendar:
        content = new CalendarTile(m_model.services(), m_clock, true, compact, engage);
        break;
    case Module::month:
        content = new MonthTile(m_clock, true, compact);
        break;
    case Module::days:
        content = new DaysLeftTile(m_clock, true, compact);
        break;
    case Module::music:
        content =
            new MusicTile(m_model.services(), m_clock, compact ? MusicTile::Form::dense : MusicTile::Form::compact,
                MusicSurface::notch, c.placement().expanded(), &m_record, engage);
        break;
    case Module::reminders:
        content = new RemindersTile(m_model.reminders(), true, compact);
        break;
    case Module::weather:
        content = new WeatherTile(m_model.weather(), true, compact);
        break;
    case Module::timer:
        content = new TimerTile(m_model, m_clock, true, compact, engage);
        break;
    case Module::assistant:
        content = new AssistantTile(m_model.assistant(), m_clock, true, compact, engage, [controller = m_controller] {
            if (controller)
                controller->commands().openAssistant();
        });
        break;
    case Module::overview:
    case Module::cleanup:
        // An empty view holds the place, so contents still has one entry for each module of the
        // layout.
        content = new QWidget;
        break;
    }
    return content;
}

} // namespace vesk
