#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace platform::windows {

// The image closest to `pixels` square among those of a _NET_WM_ICON value (width, height, then
// width × height ARGB pixels, repeated), a larger one winning a tie. The value is another program's:
// every image's size is checked against what is left, and a list that does not add up gives none.
QImage windowIcon(const std::uint32_t* values, std::size_t count, int pixels);

} // namespace platform::windows
