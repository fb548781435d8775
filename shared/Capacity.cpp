/*
 * Checks a volume's figures on creation and maps them to and from JSON.
 */
#include "shared/Capacity.h"

namespace vesk {

std::optional<Capacity> Capacity::make(std::int64_t total, std::int64_t free)
{
    // total must be positive because fraction() divides by it: make(0, 0) gives nothing.
    if (total < 1 || free < 0 || free > total)
        return std::nullopt;
    return Capacity{total, free};
}

void Capacity::toJson(json::Object& obj) const
{
    json::put(obj, "total", total);
    json::put(obj, "free", free);
}

Capacity Capacity::fromJson(const json::Object& obj)
{
    return Capacity{json::req<std::int64_t>(obj, "total"), json::req<std::int64_t>(obj, "free")};
}

} // namespace vesk
