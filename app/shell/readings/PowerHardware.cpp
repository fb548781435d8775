/*
 * Reads the power sources into a Battery. read() takes the first description whose transport is
 * internal, fills the record from it, and turns to the smart battery registry where the
 * description lacks a capacity, and for the cycle count. The small helpers check the stored type
 * of each value before converting it, so a missing or oddly typed property leaves its field absent
 * instead of turning into a zero. The charging flag and source state decide the state text, which
 * time is read and whether that time is kept.
 */
#include "app/shell/readings/PowerHardware.h"

#include "shared/Measures.h"

#include <QMetaType>
#include <QVariant>

#include <limits>

namespace vesk::PowerHardware {

namespace key = platform::power::key;

namespace {

// Looks at the stored type because QVariant would also convert a string such as "80" or a bool to
// a number, and those must not count.
bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A whole number that fits the record's integers.
std::optional<int> wholeNumber(const QVariantMap& map, const QString& name)
{
    const QVariant value = map.value(name);
    if (!isWholeNumber(value))
        return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // The bounds are checked on the 64-bit value, before the cast below could cut it down to an
    // int.
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

// A registry property counts when it is any number; it is read as a whole number.
std::optional<int> registryNumber(const std::optional<QVariantMap>& entry, const QString& name)
{
    if (!entry)
        return std::nullopt;
    const QVariant value = entry->value(name);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. A value in range loses its fraction: 4321.7 is read as 4321.
        if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(number);
    }
    return wholeNumber(*entry, name);
}

std::optional<QString> text(const QVariantMap& map, const QString& name)
{
    const QVariant value = map.value(name);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<Battery> read(const platform::power::Power& power)
{
    const auto sources = power.powerSources();
    if (!sources)
        return std::nullopt;
    const platform::power::Description* found = nullptr;
    for (const auto& description : *sources) {
        if (!description || description->isEmpty())
            continue;
        if (text(*description, key::transportType) == platform::power::internalTransport) {
            found = &*description;
            break;
        }
    }
    if (!found)
        return std::nullopt;
    const auto& d = *found;

    Battery battery;
    const auto current = wholeNumber(d, key::currentCapacity);
    const auto max = wholeNumber(d, key::maxCapacity);
    // A maximum of at least 1 rules out division by zero. With 45 of 60 the fraction passed on is
    // 0.75.
    if (current && max && *max >= 1 && *current >= 0)
        battery.percent = Measures::percent(double(*current) / double(*max));

    const QVariant chargingValue = d.value(key::isCharging);
    // A charging value that is missing or not a bool counts as not charging.
    const bool charging = chargingValue.typeId() == QMetaType::Bool && chargingValue.toBool();
    const auto sourceState = text(d, key::powerSourceState);

    QString minutesKey;
    if (charging) {
        battery.state = QStringLiteral("Charging");
        minutesKey = key::timeToFullCharge;
    } else {
        minutesKey = key::timeToEmpty;
        if (sourceState == platform::power::acPower)
            battery.state = QStringLiteral("On adapter");
        else if (sourceState == platform::power::batteryPower)
            battery.state = onBattery;
        else
            battery.state = QStringLiteral("Source unknown");
    }
    // Zero and negative minutes leave the field absent.
    if (const auto minutes = wholeNumber(d, minutesKey); minutes && *minutes >= 1)
        battery.minutes = minutes;

    const auto registry = power.smartBattery();
    // The description's own figure wins; the registry is asked when it is absent or not a whole
    // number. The nominal capacity has a different key in each place.
    auto design = wholeNumber(d, key::designCapacity);
    if (!design)
        design = registryNumber(registry, key::designCapacity);
    auto nominal = wholeNumber(d, key::nominalCapacity);
    if (!nominal)
        nominal = registryNumber(registry, key::nominalChargeCapacity);
    // Health is nominal over design capacity: 4500 against 5000 gives 0.9. If either is missing or
    // below 1, health stays absent.
    if (design && nominal && *design >= 1 && *nominal >= 1)
        battery.health = Measures::percent(double(*nominal) / double(*design));

    if (const auto cycles = registryNumber(registry, key::cycleCount); cycles && *cycles >= 0)
        battery.cycles = cycles;

    battery.condition = text(d, key::healthCondition);
    if (!battery.condition)
        battery.condition = text(d, key::health);

    // A time is only meaningful while charging or running on the battery.
    if (!charging && sourceState != platform::power::batteryPower)
        battery.minutes.reset();
    return battery;
}

} // namespace vesk::PowerHardware
