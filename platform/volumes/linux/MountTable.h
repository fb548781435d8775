#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform::volumes {

// One line of /proc/self/mountinfo.
struct MountEntry {
    int id = 0;
    int parent = 0;
    QString device; // "major:minor"
    QString root;   // the folder of the file system mounted here ("/" unless bind or subvolume)
    QString mountPoint;
    QString fsType;
    QString source;
};

// The mount table: parsing, the hidden-mount rule and the network-file-system rule.
class MountTable {
public:
    // Malformed lines are left out.
    static std::vector<MountEntry> parse(const QByteArray& mountinfo);

    // The visible mount points in table order: pseudo and system file systems, mounts under the
    // system's own folders or hidden folders, bind mounts, and second mounts of a device already
    // listed are left out. A mount point mounted over keeps only its top mount.
    static std::vector<MountEntry> visible(const std::vector<MountEntry>& entries);
    static bool isPseudo(const QString& fsType);
    static bool isNetwork(const MountEntry& entry);
    // The mount that holds `path`: the last mount of the longest mount point above it.
    static const MountEntry* covering(const std::vector<MountEntry>& entries, const QString& path);
};

} // namespace platform::volumes
