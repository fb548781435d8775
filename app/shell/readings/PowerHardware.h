#pragma once

#include "platform/power/Power.h"
#include "shared/Battery.h"

#include <optional>

namespace vesk::PowerHardware {

// The state a reading carries while the computer runs on its battery.
inline const QString onBattery = QStringLiteral("On battery");

// The internal battery; absent when the machine has none or the power sources cannot be read.
// Blocks briefly on the system; safe on any thread.
std::optional<Battery> read(const platform::power::Power& power);

} // namespace vesk::PowerHardware
