#pragma once

namespace vesk {

// How many of `cells` a gauge lights for `fraction`: the fraction clamped to 0...1 times the cells,
// rounded half away from zero. A fraction that is not finite lights none, as it says nothing.
int litCount(double fraction, int cells);

} // namespace vesk
