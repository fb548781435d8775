/*
 * Checks how the descriptions of a machine's power sources become one Battery value. Hand-made
 * maps go through a simulated power source first, and the last case runs the same reader over
 * Linux fixture folders. PowerHardware::read picks an internal source, takes charge, state and
 * minutes from its description, and can add health and cycles from a separate smart battery map.
 * An empty result means no internal battery; a battery with unreadable figures is still returned,
 * with those fields empty.
 */
#include "app/shell/readings/PowerHardware.h"
#include "platform/clock/ManualClock.h"
#include "platform/power/SimulatedPower.h"
#include "platform/power/linux/LinuxPower.h"

#include <gtest/gtest.h>

namespace key = platform::power::key;
using platform::power::Description;
using platform::power::SimulatedPower;
using vesk::Battery;

namespace {

// Builds a source that passes as the built-in battery. Entries in extra go in last and so would
// replace the transport type if they named it.
Description internal(QVariantMap extra)
{
    Description d{{key::transportType, QStringLiteral("Internal")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

// Runs the reader on a fresh simulation, so no case sees another's values. Empty sources mean no
// list at all, unlike an empty list; smart defaults to no registry rather than an empty one.
std::optional<Battery> readWith(
    std::optional<std::vector<std::optional<Description>>> sources, std::optional<QVariantMap> smart = {})
{
    SimulatedPower power;
    power.setSources(std::move(sources));
    power.setSmartBattery(std::move(smart));
    return vesk::PowerHardware::read(power);
}

} // namespace

TEST(PowerHardware, FindsTheInternalBatteryOrNone)
{
    EXPECT_FALSE(readWith(std::nullopt).has_value());
    EXPECT_FALSE(readWith(std::vector<std::optional<Description>>{}).has_value());
    // A desktop with only a UPS listed.
    EXPECT_FALSE(readWith({{Description{{key::transportType, "USB"}, {key::currentCapacity, 100}}}}).has_value());
    // Missing and empty descriptions are skipped; the first internal source is the battery.
    const auto battery = readWith({{std::nullopt, Description{}, Description{{key::transportType, "USB"}},
        internal({{key::currentCapacity, 40}, {key::maxCapacity, 100}}),
        internal({{key::currentCapacity, 90}, {key::maxCapacity, 100}})}});
    ASSERT_TRUE(battery.has_value());
    // 40 comes from the first internal source; 90 would mean the later one had won.
    EXPECT_EQ(battery->percent, 40);
}

TEST(PowerHardware, StatesMinutesAndFiguresFollowTheDescription)
{
    // Percent is current over maximum, rounded: 1 of 8 is 12.5 and gives 13. A maximum of 0, a
    // negative charge or a number held as text leaves it empty. The charging flag goes before the
    // source state, but counts just when it is a Boolean. Minutes are kept while charging or on
    // battery; on the adapter or with an unknown source they are dropped, as 300 is here.
    const struct {
        const char* name;
        // healthCondition outranks health for the condition text; health in percent can come from
        // the two capacities, 4500 / 5000 = 90.
        QVariantMap description;
        // In order: percent, state, minutes, cycles, health, condition.
        Battery expected;
    } cases[] = {
        {"charging", {{key::isCharging, true}, {key::timeToFullCharge, 45}, {key::powerSourceState, "AC Power"}},
            {std::nullopt, "Charging", 45, {}, {}, {}}},
        {"on battery", {{key::powerSourceState, "Battery Power"}, {key::timeToEmpty, 200}},
            {std::nullopt, "On battery", 200, {}, {}, {}}},
        {"on battery, time unknown", {{key::powerSourceState, "Battery Power"}, {key::timeToEmpty, -1}},
            {std::nullopt, "On battery", std::nullopt, {}, {}, {}}},
        {"adapter drops any time", {{key::powerSourceState, "AC Power"}, {key::timeToEmpty, 300}},
            {std::nullopt, "On adapter", std::nullopt, {}, {}, {}}},
        {"no state, not charging", {{key::timeToEmpty, 300}},
            {std::nullopt, "Source unknown", std::nullopt, {}, {}, {}}},
        {"other state", {{key::powerSourceState, "Off Line"}}, {std::nullopt, "Source unknown", {}, {}, {}, {}}},
        {"percent", {{key::currentCapacity, 1}, {key::maxCapacity, 8}}, {13, "Source unknown", {}, {}, {}, {}}},
        {"max capacity 0", {{key::currentCapacity, 50}, {key::maxCapacity, 0}},
            {std::nullopt, "Source unknown", {}, {}, {}, {}}},
        {"negative current", {{key::currentCapacity, -1}, {key::maxCapacity, 100}},
            {std::nullopt, "Source unknown", {}, {}, {}, {}}},
        {"text is no number", {{key::currentCapacity, "70"}, {key::maxCapacity, 100}},
            {std::nullopt, "Source unknown", {}, {}, {}, {}}},
        {"charging flag must be Boolean", {{key::isCharging, 1}, {key::powerSourceState, "Battery Power"}},
            {std::nullopt, "On battery", {}, {}, {}, {}}},
        {"condition", {{key::healthCondition, "Check Battery"}, {key::health, "Good"}},
            {std::nullopt, "Source unknown", {}, {}, {}, QStringLiteral("Check Battery")}},
        {"health text", {{key::health, "Good"}}, {std::nullopt, "Source unknown", {}, {}, {}, QStringLiteral("Good")}},
        {"health from the description", {{key::designCapacity, 5000}, {key::nominalCapacity, 4500}},
            {std::nullopt, "Source unknown", {}, {}, 90, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readWith({{internal(c.description)}}), c.expected) << c.name;
}

TEST(PowerHardware, SmartBatteryGivesHealthAndCycles)
{
    const Description d = internal({});
    // A real capacity is cut to a whole number before the division, and the quotient is rounded:
    // 81.9 of 100 becomes 81, while 44380 / 50500 = 87.9% becomes 88. A design capacity of 0 gives
    // no health but does not discard the cycle count, for which 0 is a valid figure and -3 is not.
    const struct {
        const char* name;
        std::optional<QVariantMap> registry;
        std::optional<int> health;
        std::optional<int> cycles;
    } cases[] = {
        {"none", std::nullopt, {}, {}},
        {"figures",
            QVariantMap{{key::designCapacity, 50500}, {key::nominalChargeCapacity, 44380}, {key::cycleCount, 112}}, 88,
            112},
        {"real numbers count", QVariantMap{{key::designCapacity, 100.0}, {key::nominalChargeCapacity, 81.9}}, 81, {}},
        {"design 0", QVariantMap{{key::designCapacity, 0}, {key::nominalChargeCapacity, 40}, {key::cycleCount, 0}}, {},
            0},
        {"negative cycles", QVariantMap{{key::cycleCount, -3}}, {}, {}},
        {"text is no number", QVariantMap{{key::cycleCount, "12"}, {key::designCapacity, "5"}}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto battery = readWith({{d}}, c.registry);
        ASSERT_TRUE(battery.has_value()) << c.name;
        EXPECT_EQ(battery->health, c.health) << c.name;
        EXPECT_EQ(battery->cycles, c.cycles) << c.name;
    }
}

TEST(PowerHardware, ReadsRealLaptopsPowerSupplies)
{
    platform::clock::ManualClock clock;
    const struct {
        const char* machine;
        // Empty stands for a machine without a battery; the broken one still yields a Battery with
        // its state.
        std::optional<Battery> expected;
    } machines[] = {
        {"thinkpad-battery", Battery{70, "On battery", 279, 112, 88, {}}},
        {"xps-charging", Battery{69, "Charging", 45, {}, 89, {}}},
        {"framework-limit", Battery{80, "On adapter", {}, 0, 100, QStringLiteral("Good")}},
        {"attributes", Battery{42, "On battery", 120, 300, 80, {}}},
        {"broken", Battery{{}, "On battery", {}, {}, {}, {}}},
        {"desktop", std::nullopt},
        {"desktop-bare", std::nullopt},
    };
    for (const auto& m : machines) {
        platform::power::LinuxPower power(
            clock, QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/power/fixtures/") + QLatin1String(m.machine));
        EXPECT_EQ(vesk::PowerHardware::read(power), m.expected) << m.machine;
    }
}
