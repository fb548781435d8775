/*
 * Hands unpacking to the program's shared update module; its VeskError passes through to the
 * caller.
 */
#include "platform/updates/InstallArchive.h"

#include "platform/updates/ModuleUpdates.h"

namespace platform::updates::InstallArchive {

void unpack(const QString& archivePath, const QString& destination)
{
    ModuleUpdates::standard().unpack(archivePath, destination);
}

} // namespace platform::updates::InstallArchive
