#pragma once

#include "platform/volumes/Volumes.h"
#include "shared/Capacity.h"

#include <QString>

#include <optional>
#include <utility>

namespace vesk::StartupDisk {

// The startup volume's name (empty when it has none) and capacity; absent when it cannot be
// measured. Synchronous.
std::optional<std::pair<QString, Capacity>> read(const platform::volumes::Volumes& volumes);

} // namespace vesk::StartupDisk
