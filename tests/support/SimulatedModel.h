/*
 * Assembles a complete `VeskModel` from simulated parts that a test can reach and drive directly.
 * Members are built in declaration order and destroyed in reverse, so each part exists before the
 * model receives it and outlasts the model. Keep `model` last and `hardware` after `audio` when
 * adding members.
 */
#pragma once

#include "app/desktop-music/DesktopMusicStore.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/power/SimulatedPower.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "shared/VeskSnapshot.h"

#include <memory>

namespace vesk::test {

// The central model on simulated backends, the manual clock and the queued executor, its defaults in
// `folder`.
struct SimulatedModel {
    // Only the defaults take an argument; they are ready before `model` is built, since they are
    // declared earlier.
    explicit SimulatedModel(const QString& folder) : defaults(platform::defaults::Defaults::isolated(folder)) {}

    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::audio::SimulatedAudio audio;
    // Wraps the `audio` member above, so a test changes that one to affect what the hardware
    // reads.
    AudioHardware hardware{audio};
    platform::power::SimulatedPower power;
    platform::performance::SimulatedPerformance performance;
    platform::network::SimulatedNetwork network;
    platform::volumes::SimulatedVolumes volumes;
    platform::widgets::SimulatedWidgetCenter widgets;
    DesktopMusicStore store{VeskSnapshot::file()};
    // `*defaults` is dereferenced here, so the pointer must already be filled.
    VeskModel model{VeskModel::Platform{clock, executor, *defaults, hardware, power, performance, network, volumes,
        widgets, store, VeskSnapshot::groupID(), false}};
};

} // namespace vesk::test
