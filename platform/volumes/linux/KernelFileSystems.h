#pragma once

namespace platform::volumes {

// Whether the open folder `folder` lies on a kernel file system whose entries are not stored data
// (/proc/kcore alone claims 128 TiB), so that a walk reaching one mounted inside its folder does
// not enter it. False when the file system cannot be told.
bool holdsNoStoredData(int folder);

} // namespace platform::volumes
