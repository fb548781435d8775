#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <optional>

class QPainter;

namespace vesk {

// A drawing a view repeats unchanged until its size, the screen's scale or its look changes, kept
// as a pixmap at device resolution and copied in: a reading repaints only its own view, but every
// translucent view under it is painted again beneath each such update. Where the painter turns,
// skews or stands off the device pixel grid, the drawing is done directly instead.
class LayerCache {
public:
    using Draw = std::function<void(QPainter&)>;

    // Paints the layer of `size` points at the painter's origin, drawn by `draw` when nothing of
    // this size, scale and `look` is kept; only `exposed` (in the same points) when it is given.
    void paint(QPainter& painter, QSizeF size, std::uint64_t look, const Draw& draw, const QRectF& exposed = {});

private:
    struct Key {
        QSizeF size;
        double pixelRatio;
        std::uint64_t look;
        bool operator==(const Key&) const = default;
    };

    std::optional<Key> m_key;
    QPixmap m_pixmap;
};

} // namespace vesk
