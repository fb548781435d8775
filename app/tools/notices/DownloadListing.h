#pragma once

#include <QString>

#include <map>
#include <optional>
#include <set>

// The rules that tell a finished download from one still in progress, and the look at a folder they
// judge.
namespace vesk::DownloadListing {

// Entry name → 1 for a folder, else the file's size in bytes (0 when it cannot be read).
using Listing = std::map<QString, qint64>;

// Lower-case extensions browsers and download tools give a file while it is still being written.
inline const std::set<QString> partial{QStringLiteral("download"), QStringLiteral("crdownload"), QStringLiteral("part"),
    QStringLiteral("partial"), QStringLiteral("opdownload"), QStringLiteral("aria2"), QStringLiteral("tmp")};

// The names that count as finished downloads.
std::set<QString> finished(const Listing& listing);

// The folder's direct entries, hidden ones included, links not followed; absent when the folder
// cannot be read, so that a failed look is never taken for an empty folder.
std::optional<Listing> list(const QString& folder);

} // namespace vesk::DownloadListing
