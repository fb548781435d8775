#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stop_token>

// The two file-system operations of a storage measurement.
namespace vesk::WatchedFolderMeasure {

inline constexpr std::int64_t defaultLimit = 50000;

// True when one folder lies inside the other or both are the same: links resolved, then compared
// component by component, case significant.
bool overlaps(const QString& first, const QString& second);

// The space allocated to the visible regular files below `folder` (st_blocks × 512), without
// following links or entering mounted file systems; none when anything could not be read, a size
// would not fit, or more than `limit` entries exist. Throws only CancellationError.
std::optional<std::int64_t> allocatedBytes(
    const QString& folder, std::stop_token stop = {}, std::int64_t limit = defaultLimit, int workers = 0);

} // namespace vesk::WatchedFolderMeasure
