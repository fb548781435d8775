/*
 * Adds up the bytes of the categories; without any, gives zero.
 */
#include "app/storage/FolderSummary.h"

namespace vesk {

std::int64_t FolderSummary::total() const
{
    std::int64_t sum = 0;
    for (const auto& [category, bytes] : counts)
        sum += bytes;
    return sum;
}

} // namespace vesk
