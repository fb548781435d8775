#pragma once

#include "app/shell/readings/Route.h"
#include "app/shell/readings/WiFiReading.h"
#include "shared/InstrumentReading.h"
#include "shared/TrafficRate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace vesk {

class DashboardInstrument;
class DetailRow;
class FittedLabel;
class InkText;
class TrafficGraph;
class VeskModel;

// The dashboard's network section: the route's instrument beside the connection's particulars
// (with the Wi-Fi rows on Wi-Fi routes), then the active interface's current rates and its recent
// traffic. No controls; it follows the model's route, Wi-Fi reading and traffic.
class NetworkSection final : public QWidget {
    Q_OBJECT

public:
    explicit NetworkSection(VeskModel& model, QWidget* parent = nullptr);

    // A legend of one rate: the rate's text with an arrow, down in the primary ink, up in the
    // secondary one; assistive tools read "Download, " or "Upload, " and the rate.
    static InkText* trafficLegend(std::optional<double> speed, bool upload);
    // A link rate in Mbit/s rounded to a whole number, ties to even, grouped as the locale groups
    // digits; none for a rate that is not finite or out of range.
    static std::optional<QString> linkRate(std::optional<double> megabits);

    // Shows a route, its Wi-Fi reading and traffic, and the instrument's reading of them; the
    // model's at every change.
    void show(const std::optional<Route>& route, const std::optional<WiFiReading>& wifi,
        const std::vector<TrafficRate>& traffic, const InstrumentReading& reading);

    DashboardInstrument* instrument() const { return m_instrument; }
    // The shown rows by title, for tests and assistive tools.
    DetailRow* row(const QString& title) const;
    InkText* downloadLegend() const { return m_down; }
    InkText* uploadLegend() const { return m_up; }
    TrafficGraph* graph() const { return m_graph; }
    QString activityNote() const;

private:
    void refresh();

    QPointer<VeskModel> m_model;
    DashboardInstrument* m_instrument = nullptr;
    DetailRow* m_transport = nullptr;
    DetailRow* m_interface = nullptr;
    QWidget* m_wifi = nullptr;
    DetailRow* m_channel = nullptr;
    DetailRow* m_signal = nullptr;
    DetailRow* m_noise = nullptr;
    DetailRow* m_linkRate = nullptr;
    InkText* m_down = nullptr;
    InkText* m_up = nullptr;
    TrafficGraph* m_graph = nullptr;
    FittedLabel* m_note = nullptr;
};

} // namespace vesk
