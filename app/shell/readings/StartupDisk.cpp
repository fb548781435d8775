/*
 * Measures the volume mounted at "/" and gives nothing unless both its total and available sizes
 * are known and Capacity::make accepts them.
 */
#include "app/shell/readings/StartupDisk.h"

namespace vesk::StartupDisk {

std::optional<std::pair<QString, Capacity>> read(const platform::volumes::Volumes& volumes)
{
    const auto values = volumes.values(QStringLiteral("/"));
    if (!values || !values->total || !values->available)
        return std::nullopt;
    const auto capacity = Capacity::make(*values->total, *values->available);
    if (!capacity)
        return std::nullopt;
    return std::pair{values->name.value_or(QString()), *capacity};
}

} // namespace vesk::StartupDisk
