#pragma once

#include "platform/volumes/Volumes.h"
#include "shared/Capacity.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace vesk {

// A mounted local volume: its mount point, name, capacity and the key of its storage history.
struct Volume {
    QUrl url;      // the mount point in directory form, "/" for the startup volume
    QString title; // the file system's name, else the mount point's last component
    Capacity capacity;
    std::optional<QString> historyID; // the volume's UUID

    // The volume `url` lies on; absent when it cannot be read, or is not local with `requireLocal`.
    static std::optional<Volume> read(const platform::volumes::Volumes& volumes, const QUrl& url, bool requireLocal);
    // The mounted local volumes, the startup volume first. Blocks on the file system.
    static std::vector<Volume> list(const platform::volumes::Volumes& volumes);

    bool operator==(const Volume&) const = default;
};

} // namespace vesk
