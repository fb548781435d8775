#pragma once

// Shows an entry on a face at its family's size, offscreen, and renders it at twice the scale.
#include "platform/widgets/WidgetContent.h"
#include "platform/widgets/WidgetFamily.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>

namespace vesk::test {

inline constexpr double faceMargin = 16;

inline QImage renderFace(platform::widgets::WidgetContent& face, const platform::widgets::TimelineEntry& entry,
    const platform::widgets::WidgetEnvironment& environment, const QString& name = {})
{
    const QSize size = platform::widgets::familySize(environment.family).toSize();
    face.resize(size);
    face.setContentsMargins(int(faceMargin), int(faceMargin), int(faceMargin), int(faceMargin));
    face.show(entry, environment);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    face.render(&image);
    if (!name.isEmpty())
        image.save(renderPath(name));
    return image;
}

// The colour at a point given in the face's own points.
inline QColor pixelAt(const QImage& image, QPointF point)
{
    return QColor(image.pixel((point * 2).toPoint()));
}

} // namespace vesk::test
