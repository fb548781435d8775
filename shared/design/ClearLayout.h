#pragma once

class QLayout;

namespace vesk {

// Takes every item out of `layout`. The widgets are deleted once the current event is handled, as
// a pressed button may be what asked for the rebuild.
void clearLayout(QLayout& layout);

} // namespace vesk
