#pragma once

#include "platform/power/Power.h"
#include "shared/Battery.h"

#include <optional>

namespace vesk::PowerHardware {

// The internal battery; absent when the machine has none or the power sources cannot be read.
// Blocks briefly on the system; safe on any thread.
std::optional<Battery> read(const platform::power::Power& power);

} // namespace vesk::PowerHardware
