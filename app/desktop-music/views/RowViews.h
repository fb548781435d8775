#pragma once

class QBoxLayout;

namespace vesk {

// Takes every item out of `row`. The views go once the current event is handled, as a pressed
// control may be what asked for the rebuild.
void clearRow(QBoxLayout& row);

} // namespace vesk
