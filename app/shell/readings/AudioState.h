#pragma once

#include "app/shell/readings/OutputDevice.h"

#include <optional>
#include <vector>

namespace vesk {

// The sound state of the default output device, with the outputs it was read against.
struct AudioState {
    std::vector<OutputDevice> outputs; // in the order of AudioHardware::outputs()
    std::optional<quint32> current;    // the default output's object id
    std::optional<double> volume;      // 0 to 1; absent without a readable volume
    std::optional<bool> muted;         // absent without a readable mute
    bool adjustable = false;           // the volume control that was found can be set
    bool muteAdjustable = false;
    bool canSwitch = false; // the system's default output can be set

    // The listed output whose id is `current`.
    std::optional<OutputDevice> device() const;

    friend bool operator==(const AudioState&, const AudioState&) = default;
};

} // namespace vesk
