/*
 * Answers volume queries from entries scripted in memory. Mount points are kept in a vector for
 * their order and in a map for lookup; addVolume() fills both, and the listing relies on each
 * ordered point being in the map.
 */
#include "platform/volumes/SimulatedVolumes.h"

namespace platform::volumes {

namespace {
QString normal(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
} // namespace

std::vector<QString> SimulatedVolumes::mountedVolumes(bool skipHidden) const
{
    std::vector<QString> result;
    for (const QString& point : m_order)
        if (!skipHidden || !m_volumes.at(point).hidden)
            result.push_back(point);
    return result;
}

std::optional<VolumeValues> SimulatedVolumes::values(const QString& path) const
{
    // The lookup wants the mount point itself, not a path below it: with /data added, "/data/" is
    // found and "/data/file" is not.
    const auto it = m_volumes.find(normal(path));
    return it == m_volumes.end() ? std::nullopt : it->second.values;
}

std::optional<QString> SimulatedVolumes::uuid(const QString& path) const
{
    const auto it = m_volumes.find(normal(path));
    return it == m_volumes.end() ? std::nullopt : it->second.uuid;
}

void SimulatedVolumes::addVolume(
    const QString& mountPoint, std::optional<VolumeValues> values, std::optional<QString> uuid, bool hidden)
{
    const QString point = normal(mountPoint);
    // Adding a known mount point again replaces its entry but keeps its place in the list.
    if (!m_volumes.count(point))
        m_order.push_back(point);
    m_volumes[point] = Entry{std::move(values), std::move(uuid), hidden};
}

} // namespace platform::volumes
