/*
 * Draws a cover cropped to fill the widget, or a field of rings in its place, and lays one dark
 * gradient over either. The bytes given to setArtwork go to a CoverImage, which decodes them, and
 * a repaint is asked for only when they changed. paintEvent then hands the decoded image, or null,
 * to the static paint, which takes all it needs as arguments and so works on any painter.
 */
#include "app/desktop-music/views/AlbumSleeveBackdrop.h"

#include "shared/design/Accessibility.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace vesk {

namespace {

void paintPlaceholder(QPainter& painter, const QRectF& frame)
{
    painter.save();
    // Scaled up about the centre so that the outer rings run past the edges.
    painter.translate(frame.center());
    // At 1.45 the outermost ring, as wide as the shorter side, runs over that side's edges; the
    // clip set in paint cuts off the rest.
    painter.scale(1.45, 1.45);
    painter.translate(-frame.center());
    painter.fillRect(frame, VeskFinishColors::gray());
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = std::min(frame.width(), frame.height());
    const QPen pen = Shapes::borderPen(QColor::fromRgbF(1, 1, 1, 0.07f), 1);
    // Each ring is 12 narrower than the last: a 60 by 60 frame gives 60, 48, 36, 24 and 12, and
    // the next would be 0, which ends the loop early.
    for (int i = 0; i < 9; ++i) {
        const double ring = diameter - 12.0 * i;
        if (ring <= 0)
            break;
        Shapes::strokeInsideEllipse(painter, Shapes::centredSquare(frame, ring), pen);
    }
    painter.restore();
}

} // namespace

AlbumSleeveBackdrop::AlbumSleeveBackdrop(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(*this);
}

void AlbumSleeveBackdrop::setArtwork(const QByteArray& bytes)
{
    if (m_cover.setBytes(bytes))
        update();
}

void AlbumSleeveBackdrop::paint(QPainter& painter, QSizeF size, const QImage* cover)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QRectF frame(QPointF(0, 0), size);
    painter.save();
    // Intersecting keeps a clip the caller has already set instead of replacing it.
    painter.setClipRect(frame, Qt::IntersectClip);
    if (cover && !cover->isNull())
        CoverImage::drawFilling(painter, *cover, frame);
    else
        paintPlaceholder(painter, frame);

    QLinearGradient scrim(frame.topLeft(), frame.bottomLeft());
    // The stops are fractions of the height from the top: the dark fades to nothing at 0.39, where
    // the cover shows at full strength, then deepens towards the bottom edge.
    scrim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.72f));
    scrim.setColorAt(0.22, QColor::fromRgbF(0, 0, 0, 0.6f));
    scrim.setColorAt(0.39, QColor::fromRgbF(0, 0, 0, 0));
    scrim.setColorAt(0.58, QColor::fromRgbF(0, 0, 0, 0.26f));
    scrim.setColorAt(0.83, QColor::fromRgbF(0, 0, 0, 0.87f));
    scrim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.94f));
    painter.fillRect(frame, scrim);
    painter.restore();
}

void AlbumSleeveBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, size(), artwork());
}

} // namespace vesk
