#pragma once

// The widgets' readers on simulated backends, the manual clock and the queued executor, with a
// container folder of the test's own and a record of every exchange file and sound read asked for.
#include "app/shell/readings/AudioState.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/power/SimulatedPower.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/TestEnvironment.h"
#include "widget/WidgetSources.h"

#include <QStringList>

namespace vesk::test {

struct WidgetSourcesFixture {
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    platform::power::SimulatedPower power;
    platform::volumes::SimulatedVolumes volumes;
    platform::network::SimulatedNetwork network;
    platform::performance::SimulatedPerformance performance;
    // A folder of its own, so that two fixtures of one test read different files.
    QString container = TestEnvironment::current().makeFolder(QStringLiteral("container-%1").arg(++made()));
    QStringList filesAsked;
    int soundReads = 0;
    AudioState soundState = defaultSound();
    WidgetSources sources{clock, executor, [this]() -> const platform::power::Power& { return power; },
        [this]() -> const platform::volumes::Volumes& { return volumes; },
        [this]() -> platform::network::Network& { return network; },
        [this]() -> const platform::performance::Performance& { return performance; },
        [this] {
            ++soundReads;
            return soundState;
        },
        [this](const QString& name) -> std::optional<QString> {
            filesAsked << name;
            return container + QLatin1Char('/') + name;
        }};

    WidgetSourcesFixture()
    {
        power.setSources(std::vector<std::optional<platform::power::Description>>{
            platform::power::Description{{platform::power::key::transportType, QStringLiteral("Internal")},
                {platform::power::key::currentCapacity, 64}, {platform::power::key::maxCapacity, 100},
                {platform::power::key::powerSourceState, QStringLiteral("Battery Power")}}});
        volumes.addVolume(QStringLiteral("/"),
            platform::volumes::VolumeValues{QStringLiteral("root"), 1'000'000'000, 250'000'000, true});
    }

    static int& made()
    {
        static int count = 0;
        return count;
    }

    static AudioState defaultSound()
    {
        AudioState state;
        state.outputs = {OutputDevice{7, QStringLiteral("sink-7"), QStringLiteral("Null Output")}};
        state.current = 7;
        state.volume = 0.5;
        state.muted = false;
        state.adjustable = true;
        state.muteAdjustable = true;
        return state;
    }

    QString path(const QString& name) const { return container + QLatin1Char('/') + name; }

    static InstrumentReading reading(const char* value, const char* detail = "stored")
    {
        return InstrumentReading{QString::fromUtf8(value), QString::fromUtf8(detail), std::nullopt, {}};
    }
    // A stored snapshot `age` seconds old whose network reads `network`.
    VeskSnapshot stored(double age, const char* network = "Connected") const
    {
        return VeskSnapshot(clock.now().adding(-age), reading("40%", "Stored speakers"), reading("10%"),
            reading(network, "Stored route"), reading("5%"));
    }
    void writeStored(const VeskSnapshot& snapshot) const { snapshot.write(path(QStringLiteral("snapshot-v1.json"))); }

    // A wired route that the next route read finds.
    void routeOnline()
    {
        platform::network::NetworkPath path;
        path.status = platform::network::PathStatus::satisfied;
        path.availableInterfaces = {{QStringLiteral("eth0"), platform::network::InterfaceType::wiredEthernet}};
        path.usedTypes = {platform::network::InterfaceType::wiredEthernet};
        network.postPath(path);
    }

    // Runs the queued reads, then posts the route (or lets the 0.8 s pass) and runs what follows.
    void settle(bool route)
    {
        executor.drain();
        if (route)
            routeOnline();
        else
            clock.advance(0.8);
        executor.drain();
    }
};

} // namespace vesk::test
