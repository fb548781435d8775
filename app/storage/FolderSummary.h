#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace vesk {

// What fills a folder: bytes per file category and how the scan went.
struct FolderSummary {
    QString name;                           // the folder's last component, else its path
    std::map<QString, std::int64_t> counts; // bytes per category title, present once a file was added
    std::int64_t files = 0;                 // regular files counted
    std::int64_t skipped = 0;               // entries not examined, and files whose size did not fit
    bool reachedLimit = false;

    // Never passes the largest 64-bit value: the scan refuses sizes that would.
    std::int64_t total() const;

    bool operator==(const FolderSummary&) const = default;
};

} // namespace vesk
