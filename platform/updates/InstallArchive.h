#pragma once

#include <QString>

namespace platform::updates::InstallArchive {

// Unpacks a tar archive of an install tree (plain or compressed) into the empty folder `destination`.
// Only folders, regular files and symbolic links that stay inside the tree are accepted: an entry
// with "..", an absolute path, a link leading outside, a hard link, a device, an entry under a link
// or one that lands on a path already unpacked is refused. Files keep only their execute bits, never
// set-id bits. Throws vesk::VeskError with the user's text; the caller removes what was unpacked.
void unpack(const QString& archivePath, const QString& destination);

} // namespace platform::updates::InstallArchive
