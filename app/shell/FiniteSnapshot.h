#pragma once

#include "shared/VeskSnapshot.h"

namespace vesk {

// The snapshot with every fraction and playback position that is not a finite number left out: one
// such number would make the snapshot impossible to encode and freeze every widget.
VeskSnapshot withFiniteNumbers(VeskSnapshot snapshot);

} // namespace vesk
