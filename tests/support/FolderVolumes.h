#pragma once

#include "platform/volumes/Volumes.h"

#include <QFileInfo>
#include <QString>

#include <optional>
#include <vector>

namespace vesk::test {

// Volumes mounted at real folders (of a test's home): a path belongs to the volume of its longest
// mount point, as on a real system, so folders inside them can be watched and measured.
class FolderVolumes final : public platform::volumes::Volumes {
public:
    struct Mount {
        QString point;
        std::optional<QString> uuid;
        qint64 free = 500;
        qint64 total = 1000;
    };
    std::vector<Mount> mounts;

    std::vector<QString> mountedVolumes(bool) const override
    {
        std::vector<QString> out;
        for (const auto& m : mounts)
            out.push_back(m.point);
        return out;
    }
    std::optional<platform::volumes::VolumeValues> values(const QString& path) const override
    {
        const Mount* m = covering(path);
        if (!m)
            return std::nullopt;
        return platform::volumes::VolumeValues{QFileInfo(m->point).fileName(), m->total, m->free, true};
    }
    std::optional<QString> uuid(const QString& path) const override
    {
        const Mount* m = covering(path);
        return m ? m->uuid : std::nullopt;
    }
    // "/" lists first; it stands for the first mount here.
    QString startupDataVolume() const override { return mounts.empty() ? QStringLiteral("/") : mounts.front().point; }

private:
    const Mount* covering(const QString& path) const
    {
        const Mount* best = nullptr;
        for (const auto& m : mounts)
            if ((path == m.point || path.startsWith(m.point + u'/') || m.point == u"/")
                && (!best || m.point.size() > best->point.size()))
                best = &m;
        return best;
    }
};

} // namespace vesk::test
