/*
 * Formats battery, capacity and route values as InstrumentReadings: a main value, a detail line,
 * an optional fraction and notes. Absent input still gives a reading, with a dash as its value and
 * a detail that says what is missing.
 */
#include "app/shell/readings/SystemReadings.h"

#include "shared/Measures.h"

namespace vesk::SystemReadings {

namespace {
const QString dash = QStringLiteral("—");

QString signalNote(int signal)
{
    return QStringLiteral("Signal %1 dBm").arg(signal);
}
} // namespace

InstrumentReading power(const std::optional<Battery>& battery)
{
    if (!battery)
        return {dash, QStringLiteral("No internal battery reading"), std::nullopt, {}};
    InstrumentReading reading;
    // The percentage feeds both the text and the fraction: 80 gives "80%" and 0.8. Without it the
    // value is a dash, but state, health and cycles are still shown.
    reading.value = battery->percent ? QStringLiteral("%1%").arg(*battery->percent) : dash;
    reading.detail = battery->state;
    if (battery->percent)
        reading.fraction = *battery->percent / 100.0;
    if (battery->health)
        reading.notes.push_back(QStringLiteral("Estimated health %1%").arg(*battery->health));
    if (battery->cycles)
        reading.notes.push_back(QStringLiteral("%1 charge cycles").arg(*battery->cycles));
    return reading;
}

InstrumentReading storage(const std::optional<QString>& title, const std::optional<Capacity>& capacity)
{
    if (!capacity)
        return {dash, QStringLiteral("Capacity unavailable"), std::nullopt, {}};
    const double used = capacity->fraction();
    // A missing and an empty title are treated alike, since StartupDisk::read gives an empty name
    // for a volume without one.
    return {QStringLiteral("%1%").arg(Measures::percent(used)),
        Measures::bytes(capacity->free) + QStringLiteral(" available"), used,
        {title && !title->isEmpty() ? *title : QStringLiteral("Startup volume"),
            Measures::bytes(capacity->total) + QStringLiteral(" total")}};
}

InstrumentReading network(const std::optional<Route>& route, std::optional<int> signal)
{
    InstrumentReading reading;
    if (route) {
        reading.value = route->status;
        reading.detail = route->transport;
    } else {
        reading.value = dash;
        reading.detail = QStringLiteral("Checking route");
    }
    // The signal does not depend on the route, so its note can appear while the route is still
    // being checked. It comes before the interface note.
    if (signal)
        reading.notes.push_back(signalNote(*signal));
    if (route && route->interface)
        reading.notes.push_back(QStringLiteral("Interface ") + *route->interface);
    return reading;
}

} // namespace vesk::SystemReadings
