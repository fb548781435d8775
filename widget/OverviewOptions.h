#pragma once

#include "platform/widgets/Timeline.h"
#include "platform/widgets/WidgetDescription.h"
#include "shared/Module.h"

#include <vector>

namespace vesk {

// The overview widget's configuration: one switch per instrument, each on by default.
struct OverviewOptions {
    bool audio = true;
    bool power = true;
    bool network = true;
    bool storage = true;

    // What the host offers in "Edit Widget…", the switches in this order.
    static platform::widgets::ConfigurationDescription description();
    // The switches as the host stores them; a switch it does not hold keeps its default.
    static OverviewOptions from(const platform::widgets::Configuration& configuration);

    // The chosen instruments, always in the order audio, power, network, storage.
    std::vector<Module> shown() const;

    bool operator==(const OverviewOptions&) const = default;
};

} // namespace vesk
