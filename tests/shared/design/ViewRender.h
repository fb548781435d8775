#pragma once

#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "shared/design/ViewEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <memory>

namespace vesk::test {

// A window of its own for a view, with a scripted desktop, the finish and the scheme set.
struct Host {
    QWidget window;
    platform::appearance::SimulatedDesktopAppearance desktop;

    explicit Host(VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        desktop.setColorScheme(scheme);
        ViewEnvironment::install(window, &desktop).setFinish(finish);
    }
};

// The view drawn over `background` at `scale` pixels per point, saved under its render name.
inline QImage render(QWidget& view, const QString& name, QColor background = Qt::black, double scale = 1)
{
    // A rebuilt view lays its parts out on a posted request; a real paint comes after it, so a
    // render does too, however late the event loop has run on a loaded machine.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image((view.size() * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(renderPath(name));
    return image;
}

// How far two colours are apart in their largest 8-bit channel.
inline int distance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

inline QColor mixed(QColor over, QColor under, double opacity)
{
    auto channel = [&](double o, double u) { return o * opacity + u * (1 - opacity); };
    return QColor::fromRgbF(float(channel(over.redF(), under.redF())), float(channel(over.greenF(), under.greenF())),
        float(channel(over.blueF(), under.blueF())));
}

// The image as the bytes of a PNG file, as a cover arrives.
inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture of one colour, encoded as PNG: a cover whose colour a render can be checked for.
inline QByteArray png(QColor color, QSize size = {8, 8})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return pngBytes(image);
}

inline QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// The first ancestor of `view`, up to `top`, that cuts part of it off; none when it shows whole.
inline const QWidget* clipperOf(const QWidget& view, const QWidget& top)
{
    QRect placed = view.rect();
    const QWidget* child = &view;
    for (const QWidget* parent = view.parentWidget(); parent; parent = parent->parentWidget()) {
        placed.translate(child->pos());
        if (!parent->rect().contains(placed))
            return parent;
        if (parent == &top)
            break;
        child = parent;
    }
    return nullptr;
}

} // namespace vesk::test
