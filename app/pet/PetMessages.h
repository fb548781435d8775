#pragma once

#include "shared/Json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

// Deals out the pet's phrases in a random order, each once per pass, never the same one twice in a
// row across passes. The indices are stored, so the order of `lines` is part of the stored format.
struct PetMessages {
    static constexpr std::size_t count = 114;
    static const std::array<QString, count>& lines();

    std::vector<std::int64_t> remaining; // the next phrase is taken from the end
    std::optional<std::int64_t> last;

    bool operator==(const PetMessages&) const = default;

    QString next();

    void toJson(json::Object& obj) const;
    static PetMessages fromJson(const json::Object& obj);
};

} // namespace vesk
