#pragma once

#include "shared/InstrumentReading.h"
#include "shared/design/Dial.h"

namespace vesk {

class VeskModel;

// How every sound dial follows the output volume: it shows the level being set ahead of the
// hardware's, and it turns only while the output takes a volume, so a drag under way on an output
// that stops taking one writes nothing.
namespace OutputVolumeDial {

// The audio reading with the level being set in place of the hardware's.
InstrumentReading reading(const VeskModel& model);
// Sets the output volume while the model lives; none while the output takes no volume.
Dial::Change change(VeskModel& model);

// Brings `dial` (a Dial, or a view holding one with the same setReading and setChange) up to date.
template <typename DialView>
void follow(DialView& dial, VeskModel& model)
{
    dial.setReading(reading(model));
    dial.setChange(change(model));
}

} // namespace OutputVolumeDial

} // namespace vesk
