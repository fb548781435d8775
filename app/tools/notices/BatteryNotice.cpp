/*
 * Compares two battery readings and builds a notice when the power source changed or the charge
 * fell past a threshold. notice() classifies the change, and activity() picks the title, gauge and
 * tone from that result. The two are tied by the symbol and the opening of the text, so changing
 * either in notice() can send activity() down another branch.
 */
#include "app/tools/notices/BatteryNotice.h"

namespace vesk::BatteryNotice {

namespace {
const QString onBattery = QStringLiteral("On battery");
const QString charging = QStringLiteral("Charging");
const QString plugSymbol = QStringLiteral("bolt.fill");
const QString lowSymbol = QStringLiteral("battery.25percent");

// A reading without a state counts as not on battery.
bool isOnBattery(const Reading& reading)
{
    return reading.state == onBattery;
}
} // namespace

std::optional<std::pair<QString, QString>> notice(const Reading& previous, const Reading& current)
{
    if (!current.percent)
        return std::nullopt;
    const QString n = QString::number(*current.percent);
    // Needs an earlier state, so a first reading is no change of source. This comes before the
    // thresholds: unplugging at 15 gives "Battery 15%", not a low warning.
    if (previous.state && isOnBattery(previous) != isOnBattery(current)) {
        if (isOnBattery(current))
            return std::pair{QStringLiteral("battery.75percent"), QStringLiteral("Battery ") + n + u'%'};
        return std::pair{plugSymbol, QStringLiteral("Charging ") + n + u'%'};
    }
    if (!isOnBattery(current) || !previous.percent)
        return std::nullopt;
    const int now = *current.percent;
    const int before = *previous.percent;
    // Fires only on crossing: 21 to 20 and 11 to 10 give a notice, 20 to 19 does not, and 25 to 8
    // gives just one.
    if ((now <= 10 && before >= 11) || (now <= 20 && before >= 21))
        return std::pair{lowSymbol, QStringLiteral("Low battery ") + n + u'%'};
    return std::nullopt;
}

std::optional<NotchActivity> activity(const Reading& previous, const Reading& current)
{
    const auto classified = notice(previous, current);
    if (!classified)
        return std::nullopt;
    // notice() gives a result only when the charge is present, so this cannot be empty.
    const int n = *current.percent;
    const QString percent = QString::number(n) + u'%';
    if (classified->first == plugSymbol) {
        // Plugged in: say "Charging" only when the battery charges; an adapter that holds the
        // charge (a charge limit, a full battery) is shown as the state it is.
        const bool isCharging = current.state == charging;
        const QString title = isCharging || !current.state ? charging : *current.state;
        return NotchActivity{
            plugSymbol, title, percent, NotchActivity::Gauge::battery(n, isCharging), NotchActivity::Tone::good};
    }
    if (classified->second.startsWith(QStringLiteral("Low"))) {
        return NotchActivity{lowSymbol, QStringLiteral("Low battery"), percent + QStringLiteral(" left · plug in soon"),
            NotchActivity::Gauge::battery(n, false), NotchActivity::toneForCharge(n)};
    }
    return NotchActivity{QStringLiteral("powerplug"), onBattery, percent, NotchActivity::Gauge::battery(n, false),
        NotchActivity::toneForCharge(n)};
}

} // namespace vesk::BatteryNotice
