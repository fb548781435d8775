#pragma once

#include <QByteArray>

#include <optional>

namespace vesk {

// The cover the music widgets show in the gallery: 54 curves from pale blue to warm yellow
// crossing a dark square, drawn once and kept as JPEG bytes.
namespace GallerySleeve {

inline constexpr int side = 384;

// Drawn on the first read, on any thread; every read gives the same bytes. None when drawing or
// encoding failed.
const std::optional<QByteArray>& artwork();

// Draws and encodes afresh in `format`; none when the image or the writer fails.
std::optional<QByteArray> draw(const QByteArray& format = "jpeg");

} // namespace GallerySleeve

} // namespace vesk
