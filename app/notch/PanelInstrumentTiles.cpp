#include "app/notch/PanelInstrumentTiles.h"

#include "app/shell/VeskModel.h"
#include "shared/design/ClearLayout.h"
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
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr double captionSize = 10;

// The newest down and up speeds with their arrows, at the two ends of a row.
class SpeedRow : public QWidget {
public:
    SpeedRow(QString down, QString up) : m_down(std::move(down)), m_up(std::move(up))
    {
        setFixedHeight(14);
        setAccessibleName(QStringLiteral("Down %1, up %2").arg(m_down, m_up));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
        const double side = Symbols::side(captionSize);
        const double room = width() / 2.0 - side - 2;
        Symbols::draw(painter, QStringLiteral("arrow.down"), QRectF(0, (height() - side) / 2, side, side), ink);
        const NumericText down = fitted(m_down, room);
        down.draw(painter, QPointF(side + 2, baseline(down)), ink);
        const NumericText up = fitted(m_up, room);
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
        const double scale = natural.width() > room ? std::max(0.75, room / natural.width()) : 1;
        return scale == 1 ? natural : NumericText(text, TextStyle{captionSize * scale});
    }
    double baseline(const NumericText& text) const { return (height() - text.height()) / 2 + text.ascent(); }

private:
    QString m_down;
    QString m_up;
};

} // namespace

PanelInstrumentTile::PanelInstrumentTile(VeskModel& model, Module module, bool compact, QWidget* parent)
    : QWidget(parent), m_model(&model), m_module(module), m_compact(compact)
{
    setObjectName(QStringLiteral("tile-content-%1").arg(rawText(module)));
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setAlignment(Qt::AlignHCenter);
    const auto later = [this] { rebuild(); };
    switch (module) {
    case Module::power:
        connect(&model, &VeskModel::batteryChanged, this, later);
        break;
    case Module::network:
        connect(&model, &VeskModel::routeChanged, this, later);
        connect(&model, &VeskModel::trafficChanged, this, later);
        break;
    case Module::storage:
        connect(&model, &VeskModel::volumesChanged, this, later);
        connect(&model, &VeskModel::pickedVolumeChanged, this, later);
        break;
    case Module::cpu:
    case Module::gpu:
        connect(&model, &VeskModel::performanceChanged, this, later);
        break;
    default:
        connect(&model, &VeskModel::lastUpdateChanged, this, later);
        break;
    }
    rebuild();
}

InstrumentReading PanelInstrumentTile::storageReading(const Volume& volume)
{
    // A volume reporting no size is read as empty rather than as a fraction of nothing.
    const double fraction = volume.capacity.total > 0 ? Measures::clamp(volume.capacity.fraction()) : 0;
    return {QStringLiteral("%1%").arg(Measures::percent(fraction)), volume.title, fraction, {}};
}

void PanelInstrumentTile::rebuild()
{
    if (!m_model)
        return;
    clearLayout(*m_stack);
    m_picker = nullptr;
    switch (m_module) {
    case Module::power:
        battery();
        break;
    case Module::network:
        network();
        break;
    case Module::storage:
        storage();
        break;
    case Module::cpu:
    case Module::gpu:
        gauge();
        break;
    default:
        reading();
        break;
    }
}

void PanelInstrumentTile::battery()
{
    m_stack->setSpacing(5);
    m_stack->addWidget(new Dial(Module::power, m_model->reading(Module::power, true), dialSize()), 0, Qt::AlignHCenter);
    const std::optional<Battery>& battery = m_model->battery();
    auto* state = new FittedLabel(battery ? battery->state : QStringLiteral("Battery unavailable"),
        {11, QFont::DemiBold}, FittedLabel::Ink::primary, 2);
    state->setObjectName(QStringLiteral("battery-state"));
    m_stack->addWidget(state);
    if (battery && battery->cycles) {
        auto* cycles = new FittedLabel(
            QStringLiteral("%1 charge cycles").arg(*battery->cycles), {captionSize}, FittedLabel::Ink::secondary);
        cycles->setObjectName(QStringLiteral("battery-cycles"));
        m_stack->addWidget(cycles, 0, Qt::AlignHCenter);
    }
    m_stack->addStretch(1);
}

void PanelInstrumentTile::network()
{
    m_stack->setSpacing(7);
    const InstrumentReading reading = m_model->reading(Module::network, true);
    m_stack->addWidget(new FittedLabel(reading.value, {15, QFont::DemiBold}), 0, Qt::AlignHCenter);
    m_stack->addWidget(
        new FittedLabel(reading.detail, {captionSize}, FittedLabel::Ink::secondary), 0, Qt::AlignHCenter);
    const std::optional<Route>& route = m_model->route();
    if (route && route->interface) {
        const std::vector<TrafficRate>& traffic = m_model->traffic();
        std::optional<double> down, up;
        if (!traffic.empty()) {
            down = traffic.back().down;
            up = traffic.back().up;
        }
        auto* speeds = new SpeedRow(Measures::speed(down), Measures::speed(up));
        speeds->setObjectName(QStringLiteral("network-speeds"));
        m_stack->addWidget(speeds);
        auto* graph = new TrafficGraph(traffic, graphHeight());
        graph->setObjectName(QStringLiteral("network-graph"));
        m_stack->addWidget(graph);
    }
    m_stack->addStretch(1);
}

void PanelInstrumentTile::storage()
{
    m_stack->setSpacing(5);
    const std::optional<Volume> volume = m_model->volume();
    if (!volume) {
        m_stack->addWidget(
            new FittedLabel(QStringLiteral("Storage unavailable"), {captionSize}, FittedLabel::Ink::secondary), 0,
            Qt::AlignCenter);
        return;
    }
    m_stack->addWidget(new Dial(Module::storage, storageReading(*volume), dialSize()), 0, Qt::AlignHCenter);
    auto* free = new FittedLabel(QStringLiteral("%1 available").arg(Measures::bytes(volume->capacity.free)),
        {captionSize}, FittedLabel::Ink::secondary);
    free->setObjectName(QStringLiteral("storage-free"));
    m_stack->addWidget(free, 0, Qt::AlignHCenter);
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("quick-volume"));
    m_picker->setAccessibleName(QStringLiteral("Storage Volume"));
    for (const Volume& v : m_model->volumes())
        m_picker->addItem(v.title, v.url);
    m_picker->setCurrentIndex(std::max(0, m_picker->findData(volume->url)));
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_model && m_picker)
            m_model->selectVolume(m_picker->itemData(index).toUrl());
    });
    m_stack->addWidget(m_picker);
    m_stack->addStretch(1);
}

void PanelInstrumentTile::gauge()
{
    m_stack->setSpacing(7);
    const InstrumentReading reading = m_model->reading(m_module, true);
    m_stack->addWidget(new Dial(m_module, reading, dialSize()), 0, Qt::AlignHCenter);
    m_stack->addWidget(new FittedLabel(reading.detail, {captionSize}, FittedLabel::Ink::secondary, 2));
    m_stack->addStretch(1);
}

void PanelInstrumentTile::reading()
{
    // Until the module has its own tile, its reading as text.
    m_stack->setSpacing(5);
    const InstrumentReading reading = m_model->reading(m_module, true);
    m_stack->addStretch(1);
    m_stack->addWidget(new FittedLabel(reading.value, {15, QFont::DemiBold}), 0, Qt::AlignHCenter);
    m_stack->addWidget(new FittedLabel(reading.detail, {captionSize}, FittedLabel::Ink::secondary, 2));
    m_stack->addStretch(1);
}

} // namespace vesk
