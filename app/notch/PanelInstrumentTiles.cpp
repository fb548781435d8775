/*
 * Builds the content of one instrument tile and keeps it current from the model. The constructor
 * picks a build method by module, connects the signals that module depends on to refresh, and
 * calls refresh once to fill the views. Each refresh reads the model again and writes into the
 * same views, so the signals need to carry no data and may come in any order. Which view pointers
 * are set depends on the module, so a branch of refresh may touch only what the matching build
 * method created.
 */
#include "app/notch/PanelInstrumentTiles.h"

#include "app/shell/VeskModel.h"
#include "shared/design/Dial.h"
#include "shared/design/NumericText.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Symbols.h"
#include "shared/design/TrafficGraph.h"
#include "shared/design/ViewEnvironment.h"
#include "shared/Measures.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Shared by the speed row and the secondary labels, so speeds and captions keep one size.
constexpr double captionSize = 10;

// The newest down and up speeds with their arrows, at the two ends of a row.
class SpeedRow : public QWidget {
public:
    // Fixed, so the views below do not move when a speed is shrunk; paintEvent centres what it
    // draws in this height.
    SpeedRow() { setFixedHeight(14); }

    // Repaints only when one of the texts differs, since two different rates can format to the
    // same words.
    void setSpeeds(const QString& down, const QString& up)
    {
        if (down == m_down && up == m_up)
            return;
        m_down = down;
        m_up = up;
        // The speeds are painted rather than held in labels, so assistive tools learn them from
        // this name.
        setAccessibleName(QStringLiteral("Down %1, up %2").arg(m_down, m_up));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
        const double side = Symbols::side(captionSize);
        // Half the row less the arrow and a gap of 2: in a row 120 wide with a symbol side of 12,
        // each speed has 60 - 12 - 2 = 46.
        const double room = width() / 2.0 - side - 2;
        Symbols::draw(painter, QStringLiteral("arrow.down"), QRectF(0, (height() - side) / 2, side, side), ink);
        const NumericText down = fitted(m_down, room);
        down.draw(painter, QPointF(side + 2, baseline(down)), ink);
        const NumericText up = fitted(m_up, room);
        // The up speed ends at the right edge and its arrow is placed from the fitted width, so
        // the arrow stays beside the digits however long they are.
        up.draw(painter, QPointF(width() - up.width(), baseline(up)), ink);
        Symbols::draw(painter, QStringLiteral("arrow.up"),
            QRectF(width() - up.width() - side - 2, (height() - side) / 2, side, side), ink);
    }

private:
    // A speed with digits of one width, shrunk down to three quarters of its size when the half
    // row cannot hold it.
    static NumericText fitted(const QString& text, double room)
    {
        const NumericText natural(text, TextStyle{captionSize});
        // With 46 of room, a text 50 wide is scaled by 0.92; one 92 wide would need 0.5 and stops
        // at 0.75. A text that fits keeps the scale 1 and is returned as measured.
        const double scale = natural.width() > room ? std::max(0.75, room / natural.width()) : 1;
        return scale == 1 ? natural : NumericText(text, TextStyle{captionSize * scale});
    }
    // Centres the text box, then adds the ascent because the text is placed by its baseline: a row
    // of 14 with a text height of 12 and an ascent of 9 gives 1 + 9 = 10.
    double baseline(const NumericText& text) const { return (height() - text.height()) / 2 + text.ascent(); }

    QString m_down;
    QString m_up;
};

} // namespace

// The model is held by a guarded pointer, and the tile is the context of its connections, so they
// end with whichever of the two goes first.
PanelInstrumentTile::PanelInstrumentTile(VeskModel& model, Module module, bool compact, QWidget* parent)
    : QWidget(parent), m_model(&model), m_module(module), m_compact(compact)
{
    setObjectName(QStringLiteral("tile-content-%1").arg(rawText(module)));
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setAlignment(Qt::AlignHCenter);
    // Each reading updates the views built here; a view that has nothing to show hides. Views
    // made anew on every reading would each ask the display where the pointer is.
    const auto later = [this] { refresh(); };
    switch (module) {
    case Module::power:
        buildBattery();
        connect(&model, &VeskModel::batteryChanged, this, later);
        break;
    case Module::network:
        buildNetwork();
        // The route decides whether speeds and graph show at all, the traffic what they show, so
        // both signals are needed.
        connect(&model, &VeskModel::routeChanged, this, later);
        connect(&model, &VeskModel::trafficChanged, this, later);
        break;
    case Module::storage:
        buildStorage();
        // A change of the list or of the picked volume can each change which volume is shown.
        connect(&model, &VeskModel::volumesChanged, this, later);
        connect(&model, &VeskModel::pickedVolumeChanged, this, later);
        break;
    case Module::cpu:
    case Module::gpu:
        buildGauge();
        connect(&model, &VeskModel::performanceChanged, this, later);
        break;
    default:
        buildReading();
        connect(&model, &VeskModel::lastUpdateChanged, this, later);
        break;
    }
    // The labels for readings are still empty here; this pass fills them and hides the views with
    // nothing to show.
    refresh();
}

// Uses no state of the tile. The text and the dial come from the same clamped fraction, so they
// cannot disagree; the free space is not part of it, as refreshStorage writes that as a caption.
InstrumentReading PanelInstrumentTile::storageReading(const Volume& volume)
{
    // A volume reporting no size is read as empty rather than as a fraction of nothing.
    const double fraction = volume.capacity.total > 0 ? Measures::clamp(volume.capacity.fraction()) : 0;
    return {QStringLiteral("%1%").arg(Measures::percent(fraction)), volume.title, fraction, {}};
}

void PanelInstrumentTile::refresh()
{
    // Null once the model is destroyed; the views then keep their last reading.
    if (!m_model)
        return;
    switch (m_module) {
    case Module::power: {
        m_dial->setReading(m_model->reading(Module::power, true));
        const std::optional<Battery>& battery = m_model->battery();
        m_value->setText(battery ? battery->state : QStringLiteral("Battery unavailable"));
        // Without a count the label is hidden below, so an older count left in it is not seen.
        if (battery && battery->cycles)
            m_detail->setText(QStringLiteral("%1 charge cycles").arg(*battery->cycles));
        m_detail->setVisible(battery && battery->cycles);
        break;
    }
    case Module::network: {
        const InstrumentReading reading = m_model->reading(Module::network, true);
        m_value->setText(reading.value);
        m_detail->setText(reading.detail);
        const std::optional<Route>& route = m_model->route();
        const bool routed = route && route->interface;
        if (routed) {
            const std::vector<TrafficRate>& traffic = m_model->traffic();
            // With no samples yet both speeds stay without a value, and Measures::speed puts that
            // into words. The newest sample is the last in the list.
            std::optional<double> down, up;
            if (!traffic.empty()) {
                down = traffic.back().down;
                up = traffic.back().up;
            }
            // SpeedRow is local to this file, so the header can hold it only as a QWidget;
            // buildNetwork puts nothing else there, which makes the cast valid.
            static_cast<SpeedRow*>(m_speeds)->setSpeeds(Measures::speed(down), Measures::speed(up));
            m_graph->setPoints(traffic);
        }
        m_speeds->setVisible(routed);
        m_graph->setVisible(routed);
        break;
    }
    case Module::storage:
        refreshStorage();
        break;
    case Module::cpu:
    case Module::gpu: {
        const InstrumentReading reading = m_model->reading(m_module, true);
        m_dial->setReading(reading);
        // The value goes into the dial alone, because buildGauge makes no m_value.
        m_detail->setText(reading.detail);
        break;
    }
    default: {
        const InstrumentReading reading = m_model->reading(m_module, true);
        m_value->setText(reading.value);
        m_detail->setText(reading.detail);
        break;
    }
    }
}

void PanelInstrumentTile::buildBattery()
{
    m_stack->setSpacing(5);
    m_dial = new Dial(Module::power, m_model->reading(Module::power, true), dialSize());
    m_stack->addWidget(m_dial, 0, Qt::AlignHCenter);
    m_value = new FittedLabel(QString(), {11, QFont::DemiBold}, FittedLabel::Ink::primary, 2);
    m_value->setObjectName(QStringLiteral("battery-state"));
    m_stack->addWidget(m_value);
    m_detail = new FittedLabel(QString(), {captionSize}, FittedLabel::Ink::secondary);
    m_detail->setObjectName(QStringLiteral("battery-cycles"));
    m_stack->addWidget(m_detail, 0, Qt::AlignHCenter);
    // Takes the spare height, so the views above stay packed at the top.
    m_stack->addStretch(1);
}

// The speeds and the graph are made even without a route, so one that appears later needs no new
// views; refresh shows and hides the two together.
void PanelInstrumentTile::buildNetwork()
{
    m_stack->setSpacing(7);
    m_value = new FittedLabel(QString(), {15, QFont::DemiBold});
    m_stack->addWidget(m_value, 0, Qt::AlignHCenter);
    m_detail = new FittedLabel(QString(), {captionSize}, FittedLabel::Ink::secondary);
    m_stack->addWidget(m_detail, 0, Qt::AlignHCenter);
    m_speeds = new SpeedRow;
    m_speeds->setObjectName(QStringLiteral("network-speeds"));
    m_stack->addWidget(m_speeds);
    m_graph = new TrafficGraph({}, graphHeight());
    m_graph->setObjectName(QStringLiteral("network-graph"));
    m_stack->addWidget(m_graph);
    m_stack->addStretch(1);
}

// One column holds two states: the notice alone, or the dial, caption and picker. All of them are
// built here, and refreshStorage switches between them by visibility.
void PanelInstrumentTile::buildStorage()
{
    m_stack->setSpacing(5);
    m_value = new FittedLabel(QStringLiteral("Storage unavailable"), {captionSize}, FittedLabel::Ink::secondary);
    m_stack->addWidget(m_value, 0, Qt::AlignCenter);
    m_dial = new Dial(Module::storage, {}, dialSize());
    m_stack->addWidget(m_dial, 0, Qt::AlignHCenter);
    m_detail = new FittedLabel(QString(), {captionSize}, FittedLabel::Ink::secondary);
    m_detail->setObjectName(QStringLiteral("storage-free"));
    m_stack->addWidget(m_detail, 0, Qt::AlignHCenter);
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("quick-volume"));
    m_picker->setAccessibleName(QStringLiteral("Storage Volume"));
    // activated is emitted for a choice by the user and not for setCurrentIndex, so refreshStorage
    // can move the selection without picking a volume in the model.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_model && m_picker)
            m_model->selectVolume(m_picker->itemData(index).toUrl());
    });
    m_stack->addWidget(m_picker);
    // Pushes the volume's views up; without a volume the notice stands in the middle alone.
    m_end = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    // The layout owns the spacer from here on; m_end only keeps it within reach for changeSize.
    m_stack->addItem(m_end);
}

void PanelInstrumentTile::refreshStorage()
{
    const std::optional<Volume> volume = m_model->volume();
    m_value->setVisible(!volume);
    m_dial->setVisible(volume.has_value());
    m_detail->setVisible(volume.has_value());
    m_picker->setVisible(volume.has_value());
    m_end->changeSize(0, 0, QSizePolicy::Minimum, volume ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // A spacer does not tell its layout about a new size or policy, so without this the column
    // would keep its old geometry.
    m_stack->invalidate();
    if (!volume)
        return;
    m_dial->setReading(storageReading(*volume));
    m_detail->setText(QStringLiteral("%1 available").arg(Measures::bytes(volume->capacity.free)));
    QList<std::pair<QString, QUrl>> items;
    for (const Volume& v : m_model->volumes())
        items.append({v.title, v.url});
    // The picker's entries are read back and compared, so it is rebuilt only when a title, a URL
    // or the order has changed, not at every reading.
    QList<std::pair<QString, QUrl>> shown;
    for (int i = 0; i < m_picker->count(); ++i)
        shown.append({m_picker->itemText(i), m_picker->itemData(i).toUrl()});
    if (items != shown) {
        // Clearing and refilling moves the current index; the blocker keeps these passing steps
        // from being signalled.
        const QSignalBlocker quiet(m_picker);
        m_picker->clear();
        for (const auto& [title, url] : items)
            m_picker->addItem(title, url);
    }
    // findData gives -1 for a volume missing from the list, which would leave the picker blank;
    // the first entry is shown instead.
    m_picker->setCurrentIndex(std::max(0, m_picker->findData(volume->url)));
}

void PanelInstrumentTile::buildGauge()
{
    m_stack->setSpacing(7);
    m_dial = new Dial(m_module, m_model->reading(m_module, true), dialSize());
    m_stack->addWidget(m_dial, 0, Qt::AlignHCenter);
    m_detail = new FittedLabel(QString(), {captionSize}, FittedLabel::Ink::secondary, 2);
    m_stack->addWidget(m_detail);
    m_stack->addStretch(1);
}

void PanelInstrumentTile::buildReading()
{
    // Until the module has its own tile, its reading as text.
    m_stack->setSpacing(5);
    // Together with the equal stretch at the end this centres the text, where the battery, network
    // and gauge tiles pack theirs to the top.
    m_stack->addStretch(1);
    m_value = new FittedLabel(QString(), {15, QFont::DemiBold});
    m_stack->addWidget(m_value, 0, Qt::AlignHCenter);
    m_detail = new FittedLabel(QString(), {captionSize}, FittedLabel::Ink::secondary, 2);
    m_stack->addWidget(m_detail);
    m_stack->addStretch(1);
}

} // namespace vesk
