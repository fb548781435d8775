/*
 * Checks which backend the power, performance, network and volumes factories build for a given
 * simulate setting. The setting text becomes a Services value, the factories take that value, and
 * a dynamic_cast on what they return shows the concrete class behind the interface. Text that
 * names the four areas must give the simulated classes, while an empty setting, or for power one
 * that names another area, must not.
 */
#include "platform/clock/ManualClock.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/network/linux/LinuxNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/performance/linux/LinuxPerformance.h"
#include "platform/power/SimulatedPower.h"
#include "platform/power/linux/LinuxPower.h"
#include "platform/services/Services.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/volumes/linux/LinuxVolumes.h"

#include <gtest/gtest.h>

// The readings' areas run their Linux backends unless the setting names them.
TEST(ReadingBackends, SimulatedOnlyWhenNamed)
{
    platform::clock::ManualClock clock;
    for (const char* setting : {"power,performance network volumes", "all", ""}) {
        const platform::Services services{QString::fromLatin1(setting)};
        // The two settings with text name all four areas, so non-empty stands for simulated here.
        // A setting that names only some areas would need an expectation for each area.
        const bool simulated = *setting != '\0';
        EXPECT_EQ(dynamic_cast<platform::power::SimulatedPower*>(platform::power::makePower(services, clock).get())
                != nullptr,
            simulated);
        EXPECT_EQ(dynamic_cast<platform::performance::SimulatedPerformance*>(
                      platform::performance::makePerformance(services).get())
                != nullptr,
            simulated);
        EXPECT_EQ(dynamic_cast<platform::network::SimulatedNetwork*>(platform::network::makeNetwork(services).get())
                != nullptr,
            simulated);
        EXPECT_EQ(dynamic_cast<platform::volumes::SimulatedVolumes*>(platform::volumes::makeVolumes(services).get())
                != nullptr,
            simulated);
    }
    const platform::Services audioOnly{QStringLiteral("audio")};
    EXPECT_NE(dynamic_cast<platform::power::LinuxPower*>(platform::power::makePower(audioOnly, clock).get()), nullptr);
}
