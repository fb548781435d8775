#pragma once

#include "platform/power/Power.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace platform::power {

// One folder of <root>/sys/class/power_supply: its properties by their uevent names without the
// POWER_SUPPLY_ prefix ("TYPE", "STATUS", "CAPACITY", "ENERGY_FULL_DESIGN", ...).
struct PowerSupply {
    QString name;
    std::map<QString, QString> properties;

    QString text(const QString& key) const;
    std::optional<qint64> number(const QString& key) const;
};

// The kernel's power-supply class read from a root folder ("/" on the machine, a fixture in tests).
// Unreadable or malformed files read as missing properties.
class PowerSupplyTree {
public:
    explicit PowerSupplyTree(QString root);

    // Every supply, sorted by folder name; absent when the class folder cannot be listed.
    std::optional<std::vector<PowerSupply>> supplies() const;

    // The supplies turned into power-source descriptions (batteries and UPSes, in order).
    static std::vector<std::optional<Description>> descriptions(const std::vector<PowerSupply>& supplies);
    // The smart-battery entry of the first internal battery; absent without one.
    static std::optional<QVariantMap> smartBattery(const std::vector<PowerSupply>& supplies);
    // What a change notification should notice: states, charges and adapters, not the power draw.
    static QString fingerprint(const std::vector<PowerSupply>& supplies);

private:
    QString m_classFolder;
};

} // namespace platform::power
