#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace vesk::ClipboardImage {

// The most a decoded clipboard image may take, in megabytes: a small file that claims a huge size
// is refused before anything is allocated.
constexpr int allocationLimit = 256;

// The image the bytes form, or a null image when they form none or one past the limit.
QImage decode(const QByteArray& bytes);

// The bytes scaled on reading to fill `size` (aspect fill, centred crop), for a row's icon.
QImage thumbnail(const QByteArray& bytes, QSize size);

} // namespace vesk::ClipboardImage
