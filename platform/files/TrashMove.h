#pragma once

#include <QString>

#include <cstdint>

namespace platform::files {

// One version of one entry: where it lives, which file it is, its size and its last change.
struct EntryStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool regular = false;

    bool operator==(const EntryStamp&) const = default;
};

// What one move to the Trash came to.
struct TrashMove {
    enum class Result { moved, changed, failed };
    Result result = Result::failed;
    QString error; // the platform's text when the move failed
};

} // namespace platform::files
