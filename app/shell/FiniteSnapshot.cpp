/*
 * Works on its own copy of the snapshot, clearing the optional values JSON has no number for and
 * leaving the rest of each reading in place.
 */
#include "app/shell/FiniteSnapshot.h"

#include <cmath>

namespace vesk {

namespace {

void sanitise(InstrumentReading& reading)
{
    if (reading.fraction && !std::isfinite(*reading.fraction))
        reading.fraction.reset();
}

void sanitise(std::optional<InstrumentReading>& reading)
{
    if (reading)
        sanitise(*reading);
}

} // namespace

VeskSnapshot withFiniteNumbers(VeskSnapshot snapshot)
{
    for (InstrumentReading* reading : {&snapshot.audio, &snapshot.power, &snapshot.network, &snapshot.storage})
        sanitise(*reading);
    sanitise(snapshot.music);
    sanitise(snapshot.calendar);
    sanitise(snapshot.weather);
    // One bad number drops the whole position: elapsed 12 with a NaN duration leaves no position
    // at all.
    if (const auto& position = snapshot.musicPosition; position
        && !(std::isfinite(position->elapsed) && std::isfinite(position->duration)
            && std::isfinite(position->sampledAt.secondsSinceReference)))
        snapshot.musicPosition.reset();
    return snapshot;
}

} // namespace vesk
