#pragma once

#include "app/storage/FolderSummary.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <stop_token>

namespace vesk::FolderScanner {

inline constexpr std::int64_t defaultLimit = 100000;

// The category title of a file by its lower-cased extension; "Other" when no row holds it.
QString category(const QUrl& file);
QString category(const QString& path);

// Sums the regular files below `folder` by category. Symbolic links are neither followed nor
// counted, hidden entries are never visited, and the walk never leaves the folder: a folder that is
// swapped for a link, vanishes or cannot be read mid-scan counts as skipped. Every entry delivered
// counts toward `limit`. Throws VeskError "The selected folder could not be opened." when the folder
// cannot be listed, and CancellationError once `stop` is requested. Blocks; run it off the main thread.
// The walk runs on `workers` threads (0: one per core); below the limit the summary is the same for
// any number.
FolderSummary scan(const QUrl& folder, std::stop_token stop = {}, std::int64_t limit = defaultLimit, int workers = 0);

} // namespace vesk::FolderScanner
