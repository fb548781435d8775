#pragma once

#include "shared/Json.h"

#include <cstdint>
#include <optional>

namespace vesk {

// The size of one volume in bytes.
struct Capacity {
    std::int64_t total = 1;
    std::int64_t free = 0;

    // Absent unless 0 <= free <= total and total >= 1; decoding does not check.
    static std::optional<Capacity> make(std::int64_t total, std::int64_t free);

    std::int64_t used() const { return total - free; }
    double fraction() const { return static_cast<double>(used()) / static_cast<double>(total); }

    bool operator==(const Capacity&) const = default;

    void toJson(json::Object& obj) const;
    static Capacity fromJson(const json::Object& obj);
};

} // namespace vesk
