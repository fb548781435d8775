#pragma once

#include "platform/volumes/Volumes.h"

#include <map>

namespace platform::volumes {

// Scripted volumes for tests: a mount list and values per mount point.
class SimulatedVolumes final : public Volumes {
public:
    std::vector<QString> mountedVolumes(bool skipHidden) const override;
    std::optional<VolumeValues> values(const QString& path) const override;
    std::optional<QString> uuid(const QString& path) const override;
    QString startupDataVolume() const override { return m_dataVolume; }

    // Adds a mount point (hidden ones only appear when hidden volumes are asked for).
    void addVolume(const QString& mountPoint, std::optional<VolumeValues> values, std::optional<QString> uuid = {},
        bool hidden = false);
    void setStartupDataVolume(const QString& path) { m_dataVolume = path; }
    void clear()
    {
        m_order.clear();
        m_volumes.clear();
    }

private:
    struct Entry {
        std::optional<VolumeValues> values;
        std::optional<QString> uuid;
        bool hidden = false;
    };
    std::vector<QString> m_order;
    std::map<QString, Entry> m_volumes;
    QString m_dataVolume = QStringLiteral("/");
};

} // namespace platform::volumes
