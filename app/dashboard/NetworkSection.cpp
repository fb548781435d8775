/*
 * Lays out the network instrument, the connection rows and the traffic graph once, then refills
 * them from the model. Changes of route, Wi-Fi or traffic all lead to refresh, which reads the
 * full state again and passes it to show. Since show sets every value from its arguments, nothing
 * from an earlier route lingers. Missing data becomes a fallback text in its row rather than
 * removing the row; only the Wi-Fi block is hidden as a whole.
 */
#include "app/dashboard/NetworkSection.h"

#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/SectionKit.h"
#include "app/shell/VeskModel.h"
#include "shared/Measures.h"
#include "shared/design/DetailRow.h"
#include "shared/design/InkText.h"
#include "shared/design/Panel.h"
#include "shared/design/SectionLabel.h"
#include "shared/design/TrafficGraph.h"

#include <QLocale>

#include <cmath>

namespace vesk {

namespace {

// Both the rows' text before the first refresh and the fallback for values that are absent.
const QString unavailable = QStringLiteral("Unavailable");

// A reading of -52 gives "-52 dBm"; an absent one gets the fallback without a unit.
QString decibels(std::optional<int> value)
{
    return value ? QString::number(*value) + QStringLiteral(" dBm") : unavailable;
}

DetailRow* detail(const QString& title, QVBoxLayout* column)
{
    auto* row = new DetailRow(title, unavailable);
    column->addWidget(row);
    return row;
}

QString legendName(const QString& rate, bool upload)
{
    return (upload ? QStringLiteral("Upload, ") : QStringLiteral("Download, ")) + rate;
}

// The accessible name is built from the text just set, so the two steps must keep this order. It
// puts the direction into words, which on screen only the arrow shows.
void setLegend(InkText& legend, std::optional<double> speed, bool upload)
{
    legend.setText(Measures::speed(speed));
    legend.setAccessibleName(legendName(legend.text(), upload));
}

} // namespace

NetworkSection::NetworkSection(VeskModel& model, QWidget* parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("dashboard-network"));
    auto* parts = SectionKit::column(16, this);

    auto* columns = SectionKit::row(16);
    auto* left = SectionKit::column(0);
    m_instrument = Dashboard::instrument(Module::network, model.reading(Module::network, true));
    left->addWidget(m_instrument);
    columns->addWidget(SectionKit::panel(left), 1, Qt::AlignTop);

    auto* connection = SectionKit::column(4);
    connection->addWidget(new SectionLabel(QStringLiteral("Connection")));
    connection->addSpacing(6);
    m_transport = detail(QStringLiteral("Connection type"), connection);
    m_interface = detail(QStringLiteral("Interface"), connection);
    // The Wi-Fi rows share one container, so a single setVisible in show hides them together with
    // their divider.
    m_wifi = new QWidget;
    // 4 points around the divider beyond the column's spacing.
    auto* wifi = SectionKit::column(4, m_wifi);
    wifi->setContentsMargins(0, 4, 0, 0);
    wifi->addWidget(new SectionKit::Divider);
    wifi->addSpacing(0);
    m_channel = detail(QStringLiteral("Channel"), wifi);
    m_signal = detail(QStringLiteral("Signal"), wifi);
    m_noise = detail(QStringLiteral("Noise"), wifi);
    m_linkRate = detail(QStringLiteral("Link rate"), wifi);
    connection->addWidget(m_wifi);
    connection->addStretch(1);
    columns->addWidget(SectionKit::panel(connection), 1, Qt::AlignTop);
    parts->addLayout(columns);

    auto* activity = SectionKit::column(11);
    auto* header = SectionKit::row(16);
    header->addWidget(new SectionLabel(QStringLiteral("Interface activity")));
    header->addStretch(1);
    // Both legends start without a speed; the refresh at the end of the constructor fills them in.
    m_down = trafficLegend(std::nullopt, false);
    m_down->setObjectName(QStringLiteral("network-download"));
    header->addWidget(m_down);
    m_up = trafficLegend(std::nullopt, true);
    m_up->setObjectName(QStringLiteral("network-upload"));
    header->addWidget(m_up);
    activity->addLayout(header);
    m_graph = new TrafficGraph({}, 78);
    activity->addWidget(m_graph);
    m_note = SectionKit::note(QString(), 11);
    m_note->setObjectName(QStringLiteral("network-note"));
    activity->addWidget(m_note);
    parts->addWidget(SectionKit::panel(activity));

    connect(&model, &VeskModel::routeChanged, this, &NetworkSection::refresh);
    connect(&model, &VeskModel::wifiChanged, this, &NetworkSection::refresh);
    connect(&model, &VeskModel::trafficChanged, this, &NetworkSection::refresh);
    refresh();
}

InkText* NetworkSection::trafficLegend(std::optional<double> speed, bool upload)
{
    auto* legend = new InkText(upload ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"), QString(),
        TextStyle{12, QFont::Medium}, upload ? InkText::Ink::secondary : InkText::Ink::primary);
    legend->setNumeric();
    setLegend(*legend, speed, upload);
    return legend;
}

std::optional<QString> NetworkSection::linkRate(std::optional<double> megabits)
{
    // The whole number must fit the 64-bit count the locale writes.
    if (!megabits || !std::isfinite(*megabits) || std::fabs(*megabits) >= 0x1p63)
        return std::nullopt;
    // Under the default rounding mode nearbyint sends ties to the even number: 866.5 becomes 866
    // and 867.5 becomes 868. In an English locale 1200.4 reads "1,200 Mbps".
    return QLocale().toString(qlonglong(std::nearbyint(*megabits))) + QStringLiteral(" Mbps");
}

DetailRow* NetworkSection::row(const QString& title) const
{
    for (DetailRow* row : {m_transport, m_interface, m_channel, m_signal, m_noise, m_linkRate})
        if (row->title() == title && row->isVisibleTo(this))
            return row;
    return nullptr;
}

QString NetworkSection::activityNote() const
{
    return m_note->text();
}

void NetworkSection::refresh()
{
    // Once the model is gone the last shown values stay.
    if (m_model)
        show(m_model->route(), m_model->wifi(), m_model->traffic(), m_model->reading(Module::network, true));
}

// Works from its arguments alone, so it can be called directly, but the next change in the model
// overwrites what it showed.
void NetworkSection::show(const std::optional<Route>& route, const std::optional<WiFiReading>& wifi,
    const std::vector<TrafficRate>& traffic, const InstrumentReading& reading)
{
    m_instrument->setReading(reading);

    // Two kinds of absence are kept apart: no route yet reads "Checking", while a route with an
    // empty transport reads "Unavailable".
    m_transport->setValue(
        route ? (route->transport.isEmpty() ? unavailable : route->transport) : QStringLiteral("Checking"));
    m_interface->setValue(route && route->interface ? *route->interface : unavailable);
    m_wifi->setVisible(route && route->wifi);
    // The Wi-Fi rows are filled even while hidden. Both the reading and each of its fields may be
    // missing, and either case ends in the fallback.
    m_channel->setValue(wifi && wifi->channel ? QString::number(*wifi->channel) : unavailable);
    m_signal->setValue(decibels(wifi ? wifi->rssi : std::nullopt));
    m_noise->setValue(decibels(wifi ? wifi->noise : std::nullopt));
    m_linkRate->setValue(linkRate(wifi ? wifi->linkRate : std::nullopt).value_or(unavailable));

    // The last sample counts as the current rate. With no samples the legends get no speed, since
    // back() on an empty vector is undefined.
    setLegend(*m_down, traffic.empty() ? std::nullopt : std::optional<double>(traffic.back().down), false);
    setLegend(*m_up, traffic.empty() ? std::nullopt : std::optional<double>(traffic.back().up), true);
    m_graph->setPoints(traffic);
    // Depends on the route's interface alone, not on whether samples exist, so the first text can
    // stand above a graph that is still empty.
    m_note->setText(
        route && route->interface ? QStringLiteral("Last 45 samples · includes other apps on this interface.")
                                  : QStringLiteral("Activity requires a single identifiable active interface."));
}

} // namespace vesk
