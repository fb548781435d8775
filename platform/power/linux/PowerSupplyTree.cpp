/*
 * Reads the kernel's power-supply folder into one property map per supply and derives power-source
 * descriptions, a smart-battery entry and a change fingerprint from those maps. Only supplies()
 * touches files; the three static functions work on the vector it returned, so one snapshot can
 * serve them all. A property that was missing or malformed travels on as empty text or an absent
 * number, and each derivation picks its own fallback for it.
 */
#include "platform/power/linux/PowerSupplyTree.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace platform::power {

namespace {

// Attribute files read when a supply has no uevent file.
const QStringList attributeFiles = {QStringLiteral("type"), QStringLiteral("status"), QStringLiteral("present"),
    QStringLiteral("scope"), QStringLiteral("online"), QStringLiteral("capacity"), QStringLiteral("health"),
    QStringLiteral("cycle_count"), QStringLiteral("energy_now"), QStringLiteral("energy_full"),
    QStringLiteral("energy_full_design"), QStringLiteral("charge_now"), QStringLiteral("charge_full"),
    QStringLiteral("charge_full_design"), QStringLiteral("power_now"), QStringLiteral("current_now"),
    QStringLiteral("time_to_empty_now"), QStringLiteral("time_to_full_now")};

// Matched exactly, case included. A supply of a type not listed here has no say in whether the
// machine counts as plugged in.
const QStringList adapterTypes = {QStringLiteral("Mains"), QStringLiteral("USB"), QStringLiteral("USB_C"),
    QStringLiteral("USB_PD"), QStringLiteral("USB_PD_DRP"), QStringLiteral("Wireless"), QStringLiteral("BrickID")};

// Absent only when the file cannot be opened. A file that opens but yields nothing gives an empty
// array, which callers treat as a value that was read.
std::optional<QByteArray> readSmall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Attribute files are a page at most; a larger one is not a power-supply file.
    return file.read(64 * 1024);
}

// The kernel gives this scope to supplies that power a peripheral, such as a wireless mouse,
// rather than the machine. A supply without SCOPE counts as the machine's own.
bool isDeviceScope(const PowerSupply& supply)
{
    return supply.text(QStringLiteral("SCOPE")) == u"Device";
}

// Not every driver reports PRESENT, so a missing or non-numeric value counts as present and only
// an explicit 0 hides the supply.
bool isPresent(const PowerSupply& supply)
{
    const auto present = supply.number(QStringLiteral("PRESENT"));
    return !present || *present != 0;
}

bool isInternalBattery(const PowerSupply& supply)
{
    return supply.text(QStringLiteral("TYPE")) == u"Battery" && !isDeviceScope(supply) && isPresent(supply);
}

bool isAdapter(const PowerSupply& supply)
{
    return adapterTypes.contains(supply.text(QStringLiteral("TYPE"))) && !isDeviceScope(supply);
}

// A positive figure, else absent.
std::optional<qint64> positive(std::optional<qint64> value)
{
    if (value && *value > 0)
        return value;
    return std::nullopt;
}

// Minutes until `remaining` is used up at `rate` (both in the same energy or charge unit).
std::optional<qint64> minutesAt(std::optional<qint64> remaining, std::optional<qint64> rate)
{
    // A zero rate would divide by zero, so it means no estimate. The sign of the rate is dropped
    // because some drivers report discharge as negative: 30000000 left at -15000000 gives 2 hours,
    // so 120 minutes.
    if (!remaining || *remaining < 0 || !rate || *rate == 0)
        return std::nullopt;
    return std::llround(double(*remaining) / double(std::llabs(*rate)) * 60.0);
}

std::optional<qint64> percentOf(std::optional<qint64> now, std::optional<qint64> full)
{
    if (!now || !full || *full <= 0 || *now < 0)
        return std::nullopt;
    // A battery can hold slightly more than its recorded full charge: 41000000 of 40000000 rounds
    // to 103 and is cut to 100.
    return std::min<qint64>(100, std::llround(double(*now) * 100.0 / double(*full)));
}

// Expects a present battery or UPS, which descriptions() has already checked. `adapterOnline` is
// absent when no adapter reported its state, which is different from false.
Description describe(const PowerSupply& battery, std::optional<bool> adapterOnline)
{
    Description d;
    const QString type = battery.text(QStringLiteral("TYPE"));
    // A peripheral's battery matches neither branch and gets no transport type, which keeps it
    // distinguishable from the internal one.
    if (type == u"Battery" && !isDeviceScope(battery))
        d.insert(key::transportType, internalTransport);
    else if (type == u"UPS")
        d.insert(key::transportType, QStringLiteral("USB"));

    // The kernel's own percentage wins, then the energy pair, then the charge pair; a pair is
    // never mixed across units. Without any figure both capacity keys stay out.
    auto percent = battery.number(QStringLiteral("CAPACITY"));
    if (!percent)
        percent =
            percentOf(battery.number(QStringLiteral("ENERGY_NOW")), battery.number(QStringLiteral("ENERGY_FULL")));
    if (!percent)
        percent =
            percentOf(battery.number(QStringLiteral("CHARGE_NOW")), battery.number(QStringLiteral("CHARGE_FULL")));
    if (percent) {
        d.insert(key::currentCapacity, *percent);
        d.insert(key::maxCapacity, 100);
    }

    const QString status = battery.text(QStringLiteral("STATUS"));
    const bool charging = status == u"Charging";
    d.insert(key::isCharging, charging);
    // An adapter's reading outranks the battery's status, so a battery that is discharging while
    // an adapter is online still reports AC power. Without a reading the status decides, and one
    // such as "Unknown" leaves the key out.
    if (adapterOnline)
        d.insert(key::powerSourceState, *adapterOnline ? acPower : batteryPower);
    else if (status == u"Discharging")
        d.insert(key::powerSourceState, batteryPower);
    else if (charging || status == u"Full" || status == u"Not charging")
        d.insert(key::powerSourceState, acPower);

    // One family is used for all three figures: energy goes with power and charge with current, so
    // that dividing amount by rate yields hours. Mixing them would give a meaningless time.
    const bool energy = battery.number(QStringLiteral("ENERGY_NOW")).has_value();
    const auto now = battery.number(energy ? QStringLiteral("ENERGY_NOW") : QStringLiteral("CHARGE_NOW"));
    const auto full = battery.number(energy ? QStringLiteral("ENERGY_FULL") : QStringLiteral("CHARGE_FULL"));
    const auto rate = battery.number(energy ? QStringLiteral("POWER_NOW") : QStringLiteral("CURRENT_NOW"));

    std::optional<qint64> toEmpty;
    // The kernel gives this time in seconds, and the division drops the remainder: 5399 becomes 89
    // minutes. Zero or less counts as no estimate and leads to the calculation from the rate.
    if (auto seconds = positive(battery.number(QStringLiteral("TIME_TO_EMPTY_NOW"))))
        toEmpty = *seconds / 60;
    else if (status == u"Discharging")
        toEmpty = minutesAt(now, rate);
    // The key is present in every description; -1 stands for no estimate.
    d.insert(key::timeToEmpty, toEmpty.value_or(-1));

    std::optional<qint64> toFull;
    // The fallback divides the missing charge by the rate: 50000000 full less 35000000 now at
    // 30000000 gives 30 minutes. If `now` exceeds `full` the difference is negative and
    // minutesAt() returns nothing.
    if (auto seconds = positive(battery.number(QStringLiteral("TIME_TO_FULL_NOW"))))
        toFull = *seconds / 60;
    else if (charging && now && full)
        toFull = minutesAt(*full - *now, rate);
    d.insert(key::timeToFullCharge, toFull.value_or(-1));

    const QString health = battery.text(QStringLiteral("HEALTH"));
    if (!health.isEmpty() && health != u"Unknown")
        d.insert(key::health, health);
    return d;
}

} // namespace

// A missing key and an empty value look the same to the caller, so comparisons with a known word
// simply fail for both.
QString PowerSupply::text(const QString& key) const
{
    const auto it = properties.find(key);
    return it == properties.end() ? QString() : it->second;
}

// The whole value must be an integer; empty text, trailing letters or a number beyond 64 bits read
// as absent, not as 0.
std::optional<qint64> PowerSupply::number(const QString& key) const
{
    const auto it = properties.find(key);
    if (it == properties.end())
        return std::nullopt;
    bool ok = false;
    const qint64 value = it->second.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Cleaning the path matters for the root "/", which would otherwise give
// "//sys/class/power_supply".
PowerSupplyTree::PowerSupplyTree(QString root)
    : m_classFolder(QDir::cleanPath(root + QStringLiteral("/sys/class/power_supply")))
{}

std::optional<std::vector<PowerSupply>> PowerSupplyTree::supplies() const
{
    QDir folder(m_classFolder);
    if (!folder.exists())
        return std::nullopt;
    std::vector<PowerSupply> result;
    // Sorting by name keeps the order steady between reads, on which both the choice of the first
    // battery and the comparison of fingerprints rely.
    const auto names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        PowerSupply supply{name, {}};
        const QString path = m_classFolder + u'/' + name;
        // The single attribute files are read only when uevent cannot be opened. A uevent that
        // opens but is empty leaves the map empty, and descriptions() turns that into an absent
        // entry.
        if (auto uevent = readSmall(path + QStringLiteral("/uevent"))) {
            for (const QByteArray& line : uevent->split('\n')) {
                const int eq = line.indexOf('=');
                if (eq <= 0 || !line.startsWith("POWER_SUPPLY_"))
                    continue;
                // 13 is the length of "POWER_SUPPLY_". In "POWER_SUPPLY_STATUS=Full" the sign is
                // at 19, so 6 characters are taken: "STATUS". Later equals signs stay in the
                // value.
                const QString key = QString::fromUtf8(line.mid(13, eq - 13));
                supply.properties[key] = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            }
        } else {
            // Upper-casing makes "energy_now" the same key that uevent would have given, so the
            // derivations need not know which source was read.
            for (const QString& attribute : attributeFiles)
                if (auto value = readSmall(path + u'/' + attribute))
                    supply.properties[attribute.toUpper()] = QString::fromUtf8(*value).trimmed();
        }
        result.push_back(std::move(supply));
    }
    return result;
}

std::vector<std::optional<Description>> PowerSupplyTree::descriptions(const std::vector<PowerSupply>& supplies)
{
    // All adapters are read before any battery is described, since an adapter may sort after the
    // battery. One online adapter is enough for true; false needs at least one that reported 0.
    std::optional<bool> adapterOnline;
    for (const auto& supply : supplies) {
        if (!isAdapter(supply))
            continue;
        if (auto online = supply.number(QStringLiteral("ONLINE")))
            adapterOnline = adapterOnline.value_or(false) || *online != 0;
    }
    std::vector<std::optional<Description>> result;
    for (const auto& supply : supplies) {
        // A supply that says nothing (an unreadable or empty uevent) is a source whose
        // description cannot be read.
        if (supply.properties.empty()) {
            result.push_back(std::nullopt);
            continue;
        }
        const QString type = supply.text(QStringLiteral("TYPE"));
        // Batteries of peripherals pass here, unlike in smartBattery(), which takes internal ones
        // only.
        if ((type != u"Battery" && type != u"UPS") || !isPresent(supply))
            continue;
        result.push_back(describe(supply, adapterOnline));
    }
    return result;
}

std::optional<QVariantMap> PowerSupplyTree::smartBattery(const std::vector<PowerSupply>& supplies)
{
    for (const auto& supply : supplies) {
        if (!isInternalBattery(supply))
            continue;
        QVariantMap entry;
        // Design and full-charge capacity come from one family, so their ratio is a health figure.
        const bool energy = supply.number(QStringLiteral("ENERGY_FULL_DESIGN")).has_value();
        const QString prefix = energy ? QStringLiteral("ENERGY_") : QStringLiteral("CHARGE_");
        // The kernel counts in millionths and the entry in thousandths: 50000000 becomes 50000.
        if (auto design = supply.number(prefix + QStringLiteral("FULL_DESIGN")))
            entry.insert(key::designCapacity, *design / 1000);
        if (auto full = supply.number(prefix + QStringLiteral("FULL")))
            entry.insert(key::nominalChargeCapacity, *full / 1000);
        if (auto cycles = supply.number(QStringLiteral("CYCLE_COUNT")))
            entry.insert(key::cycleCount, *cycles);
        // The first internal battery ends the search even if none of its figures could be read;
        // the entry is then empty but not absent.
        return entry;
    }
    return std::nullopt;
}

QString PowerSupplyTree::fingerprint(const std::vector<PowerSupply>& supplies)
{
    QString result;
    for (const auto& supply : supplies) {
        // Missing values keep their separators, so fields cannot shift into each other: an adapter
        // may give "AC:::1:;" and a battery "BAT0:Discharging:57::1;".
        result += supply.name + u':' + supply.text(QStringLiteral("STATUS")) + u':'
            + supply.text(QStringLiteral("CAPACITY")) + u':' + supply.text(QStringLiteral("ONLINE")) + u':'
            + supply.text(QStringLiteral("PRESENT")) + u';';
    }
    return result;
}

} // namespace platform::power
