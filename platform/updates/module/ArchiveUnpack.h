#pragma once

#include <QString>

namespace platform::updates::module::ArchiveUnpack {

// InstallArchive::unpack inside the module, with libarchive.
void unpack(const QString& archivePath, const QString& destination);

} // namespace platform::updates::module::ArchiveUnpack
