#pragma once

#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk {

// The internal battery as the system readings see it.
struct Battery {
    std::optional<int> percent;
    QString state;              // the power state in words
    std::optional<int> minutes; // to empty or to full, when the system reports a time
    std::optional<int> cycles;
    std::optional<int> health; // full-charge capacity as a percentage of the design capacity
    std::optional<QString> condition;

    bool operator==(const Battery&) const = default;

    void toJson(json::Object& obj) const;
    static Battery fromJson(const json::Object& obj);
};

} // namespace vesk
