#pragma once

#include "app/pet/CompanionSkin.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace vesk::artwork {

// The letter grid a character is drawn from, top row first; the custom character draws pip's.
const std::vector<QString>& grid(CompanionSkin skin);

// A 28 by 28 frame of the character in a pose; `step` is 0 to 2.
QImage sprite(CompanionSkin skin, int step, CompanionPose pose, bool monochrome);
// The user's artwork smiling, or with its mouth open for a bite.
QImage customExpression(const QImage& art, bool bite, bool monochrome);
// The artwork trimmed to its visible pixels, standing on the bottom of a square; none when it is
// larger than 128 pixels or nothing in it is visible.
std::optional<QImage> groundedCustom(const QImage& image);
// PNG data of at most 128 pixels on the longer side, from a regular PNG file; throws VeskError.
QByteArray thumbnail(const QString& path);
// The stored artwork: PNG data only.
std::optional<QImage> decodeArtwork(const QByteArray& png);

inline const QString refusal = QStringLiteral("Choose a PNG with a visible character.");

} // namespace vesk::artwork
