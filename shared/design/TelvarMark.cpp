/*
 * Builds the mark as one scalable path and paints it in two ways: into a small image for the tray
 * and onto a fixed-size tile widget. Both painters here leave the spread at zero and differ in the
 * rectangle and ink they use. The tile takes its colours from its window's environment at paint
 * time.
 */
#include "shared/design/TelvarMark.h"

#include "shared/design/Accessibility.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

QPainterPath TelvarMark::path(const QRectF& rect) const
{
    // The smaller ratio wins: in a 19 by 19 square, 19 / 532 = 0.0357 against 19 / 429 = 0.0443,
    // so the width decides and the mark is about 15.3 high.
    const double u = std::min(rect.width() / designWidth, rect.height() / designHeight);
    const QPointF c = rect.center();
    // A chevron point: mirrored for the right chevron, pushed outward by the spread.
    auto chevron = [&](double x, double y, double side) {
        // The spread is added after scaling, so it counts in the caller's points and pushes the
        // chevrons past `rect` by that much on either side.
        return QPointF(c.x() + side * (std::abs(x) * u + spread), c.y() + y * u);
    };

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (double side : {-1.0, 1.0}) {
        path.moveTo(chevron(-51, -214.5, side));
        path.lineTo(chevron(-235, -46.5, side));
        // The curve is widest at 235 / 4 + 276 * 3 / 4 = 265.75 units, which half the design width
        // just holds.
        path.cubicTo(chevron(-276, -8.5, side), chevron(-276, 7.5, side), chevron(-235, 45.5, side));
        path.lineTo(chevron(-51, 214.5, side));
        path.lineTo(chevron(-187, 37.5, side));
        path.cubicTo(chevron(-213, 4.5, side), chevron(-213, -6.5, side), chevron(-187, -39.5, side));
        path.closeSubpath();
    }
    path.addRect(QRectF(c.x() - 41 * u, c.y() - 50.5 * u, 82 * u, 89 * u));
    return path;
}

QColor TelvarMark::trayInk(Tray tray)
{
    return tray == Tray::light ? QColor(Qt::black) : QColor(Qt::white);
}

std::optional<QImage> TelvarMark::statusImage(Tray tray)
{
    constexpr double side = 17, scale = 2;
    QImage image(int(side * scale), int(side * scale), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    // Set before painting starts, so the painter works in points: 17 points cover the 34 pixels.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    if (!painter.isActive())
        return std::nullopt;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(TelvarMark{}.path(QRectF(0, 0, side, side)), trayInk(tray));
    painter.end();
    return image;
}

VeskMark::VeskMark(QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(*this);
}

void VeskMark::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, side, side);
    painter.fillPath(Shapes::continuousRoundedRect(bounds, cornerRadius), Finish::text(scheme));
    painter.fillPath(TelvarMark{}.path(Shapes::centredSquare(bounds, markSide)), Finish::surface(scheme));
}

} // namespace vesk
