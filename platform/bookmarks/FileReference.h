#pragma once

#include "shared/Json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace platform::bookmarks {

// The stored form of a file reference: the real path it was made from, the device and inode that
// named it then, and its name there.
struct FileReference {
    QString path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    QString name;
    // Nanoseconds since 1970 of its creation, when the file system tells it, so that a new file given a
    // deleted one's inode number is not taken for it.
    std::optional<std::int64_t> birth;

    bool operator==(const FileReference&) const = default;

    // An absolute path without a NUL: anything else names nothing we made.
    bool wellFormed() const;

    void toJson(vesk::json::Object& obj) const;
    static FileReference fromJson(const vesk::json::Object& obj);
};

} // namespace platform::bookmarks
