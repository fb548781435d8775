/*
 * Declares the formatters that turn optional battery, storage and network values into instrument
 * readings, so callers can pass absent values straight through.
 */
#pragma once

#include "app/shell/readings/Route.h"
#include "shared/Battery.h"
#include "shared/Capacity.h"
#include "shared/InstrumentReading.h"

#include <optional>

namespace vesk::SystemReadings {

InstrumentReading power(const std::optional<Battery>& battery);
InstrumentReading storage(const std::optional<QString>& title, const std::optional<Capacity>& capacity);
InstrumentReading network(const std::optional<Route>& route, std::optional<int> signal);

} // namespace vesk::SystemReadings
