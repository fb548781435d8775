#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace vesk {

// The maker's mark: two chevrons pointing away from each other with a small block between them.
// `spread` moves both chevrons outward by that many points; the block stays.
struct TelvarMark {
    static constexpr double designWidth = 532;
    static constexpr double designHeight = 429;

    double spread = 0;

    // The mark filling `rect` as far as its proportions allow, centred; one path, non-zero fill.
    QPainterPath path(const QRectF& rect) const;

    // The tray's 17 by 17 point image, drawn at twice that in pixels. Trays here do not tint a
    // template image, so there is one for light trays (black mark) and one for dark trays (white).
    enum class Tray { light, dark };
    static std::optional<QImage> statusImage(Tray tray = Tray::light);
    static QColor trayInk(Tray tray);
};

// The product tile: a 30-point rounded square in the text ink with the mark in the surface colour,
// so it inverts between light and dark. Decoration only.
class VeskMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 30;
    static constexpr double markSide = 19;
    static constexpr double cornerRadius = 8;

    explicit VeskMark(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vesk
