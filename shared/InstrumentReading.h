#pragma once

#include "shared/Json.h"

#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// One module's reading, ready to show on a dial, tile or widget.
struct InstrumentReading {
    QString value;                  // the main figure as shown
    QString detail;                 // one line under the figure
    std::optional<double> fraction; // 0 to 1 as given by the producer; absent without a gauge value
    std::vector<QString> notes;

    // A fraction that is not a number equals nothing, as the optional's comparison gives.
    bool operator==(const InstrumentReading&) const = default;

    void toJson(json::Object& obj) const;
    static InstrumentReading fromJson(const json::Object& obj);
};

} // namespace vesk
