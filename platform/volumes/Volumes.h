#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::volumes {

// The values of one volume that a path lies on; each absent when the system cannot tell.
struct VolumeValues {
    std::optional<QString> name;     // the file system's label
    std::optional<qint64> total;     // bytes
    std::optional<qint64> available; // bytes an ordinary user may still write
    std::optional<bool> isLocal;     // false for network file systems
};

// Mounted volumes. Every call is synchronous and may block on the file system; safe on any thread.
class Volumes {
public:
    virtual ~Volumes() = default;

    // Mount points of the mounted volumes, in the system's order; with `skipHidden`, pseudo,
    // system and hidden mounts are left out. Empty when the list cannot be read.
    virtual std::vector<QString> mountedVolumes(bool skipHidden) const = 0;
    // The values of the volume `path` lies on; absent when the path cannot be examined.
    virtual std::optional<VolumeValues> values(const QString& path) const = 0;
    // The volume's UUID text; absent when the system reports none.
    virtual std::optional<QString> uuid(const QString& path) const = 0;
    // The path whose volume identifies the startup disk ("/" here: no separate data volume).
    virtual QString startupDataVolume() const { return QStringLiteral("/"); }
};

// The volumes backend the services select: simulated when TALLOWMERE_SIMULATE names "volumes".
std::unique_ptr<Volumes> makeVolumes(const platform::Services& services);

} // namespace platform::volumes
