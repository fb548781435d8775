#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
namespace clock {
class Clock;
}
} // namespace platform

namespace platform::power {

// One power source as the power-source information describes it: a map from the keys below to
// texts, whole numbers and Booleans. A source leaves out what it does not know.
using Description = QVariantMap;

namespace key {
inline const QString transportType = QStringLiteral("Transport Type"); // "Internal" for the built-in battery
inline const QString currentCapacity = QStringLiteral("Current Capacity");
inline const QString maxCapacity = QStringLiteral("Max Capacity");
inline const QString isCharging = QStringLiteral("Is Charging");
inline const QString powerSourceState = QStringLiteral("Power Source State");  // "AC Power" or "Battery Power"
inline const QString timeToEmpty = QStringLiteral("Time to Empty");            // minutes, -1 while unknown
inline const QString timeToFullCharge = QStringLiteral("Time to Full Charge"); // minutes, -1 while unknown
inline const QString designCapacity = QStringLiteral("DesignCapacity");
inline const QString nominalCapacity = QStringLiteral("Nominal Capacity");
inline const QString healthCondition = QStringLiteral("BatteryHealthCondition");
inline const QString health = QStringLiteral("BatteryHealth");
// Keys of the smart-battery entry.
inline const QString nominalChargeCapacity = QStringLiteral("NominalChargeCapacity");
inline const QString cycleCount = QStringLiteral("CycleCount");
} // namespace key

inline const QString internalTransport = QStringLiteral("Internal");
inline const QString acPower = QStringLiteral("AC Power");
inline const QString batteryPower = QStringLiteral("Battery Power");

// Keeps change notifications coming while it lives.
class NotificationSource {
public:
    virtual ~NotificationSource() = default;
};

// The machine's power sources and its smart battery. Reads are synchronous, quick and safe on any
// thread; notifications arrive on the main thread.
class Power {
public:
    virtual ~Power() = default;

    // Every power source in the system's order, each absent when its description cannot be read;
    // absent as a whole when the information cannot be read at all.
    virtual std::optional<std::vector<std::optional<Description>>> powerSources() const = 0;
    // The smart-battery entry (DesignCapacity, NominalChargeCapacity, CycleCount as numbers);
    // absent when the machine has none.
    virtual std::optional<QVariantMap> smartBattery() const = 0;
    // Calls `changed` on the main thread after any power source changed, for as long as the
    // returned source lives; null when no notification can be set up.
    virtual std::unique_ptr<NotificationSource> notifications(std::function<void()> changed) = 0;
};

// The power backend the services select: simulated when TALLOWMERE_SIMULATE names "power".
std::unique_ptr<Power> makePower(const platform::Services& services, clock::Clock& clock);

} // namespace platform::power
