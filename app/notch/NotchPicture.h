#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace vesk {

// The backdrop picture: a photo scaled to at most `maxWidth` pixels wide while it loads, blurred
// with clamped edges and kept as a JPEG. Safe on any thread; the caller runs it off the main one.
struct NotchPicture {
    static constexpr int maxWidth = 1800;
    static constexpr double maxPixels = 100e6;
    static constexpr int quality = 86;
    // Where the blur's mask is cut off, against its peak: far enough out that the blur keeps its sigma.
    static constexpr double minAmplitude = 0.001;

    struct Result {
        std::optional<QImage> image; // the stored picture
        QString notice;              // why nothing was stored
    };

    // The stored file's place: "Tallowmere/notch-picture.jpg" in the user's data folder.
    static QString location();
    static double sigma(int width) { return std::max(width / 90.0, 8.0); }
    // Makes the picture from `source` and replaces `destination` atomically; on any failure the
    // file there stays as it was.
    static Result store(const QString& source, const QString& destination);
};

} // namespace vesk
