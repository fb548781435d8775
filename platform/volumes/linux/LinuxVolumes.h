#pragma once

#include "platform/volumes/Volumes.h"

#include <functional>

namespace platform::volumes {

// Volumes from <root>/proc/self/mountinfo, statvfs and the links of <root>/dev/disk/by-uuid and
// by-label; without a by-uuid link, the identifier libblkid reads for the mount's device. `statfs` measures a real path; tests give figures of their own.
class LinuxVolumes final : public Volumes {
public:
    struct FileSystemSize {
        unsigned long long blocks = 0;    // f_blocks
        unsigned long long available = 0; // f_bavail
        unsigned long long fragment = 0;  // f_frsize
    };
    using StatFs = std::function<std::optional<FileSystemSize>(const QString& path)>;

    explicit LinuxVolumes(QString root = QStringLiteral("/"), StatFs statfs = {});

    std::vector<QString> mountedVolumes(bool skipHidden) const override;
    std::optional<VolumeValues> values(const QString& path) const override;
    std::optional<QString> uuid(const QString& path) const override;

    static std::optional<FileSystemSize> statvfsOf(const QString& path);

private:
    QString real(const QString& path) const;
    // The name under <root>/dev/disk/<folder> whose link names the device of the mount holding `path`.
    std::optional<QString> diskLink(const QString& folder, const QString& path) const;
    std::optional<QString> probedUUID(const QString& path) const;

    QString m_root;
    StatFs m_statfs;
};

} // namespace platform::volumes
