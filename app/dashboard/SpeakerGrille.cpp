/*
 * Paints a decorative round grille in layers, each over the last: shadow, metal disc, holes, rim.
 * disc() insets the widget by the bleed to leave room for the shadow, and holes() works out the
 * pattern from the disc's size alone, without a widget. sizeFor() is the inverse of disc(),
 * turning a disc's side into the widget's size.
 */
#include "app/dashboard/SpeakerGrille.h"

#include "shared/design/Accessibility.h"
#include "shared/design/Finish.h"
#include "shared/design/Shadows.h"
#include "shared/design/Shapes.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

SpeakerGrille::SpeakerGrille(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("speaker-grille"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(*this);
}

QSize SpeakerGrille::sizeFor(double side)
{
    // A disc of 77 needs 77 + 2 × 8 = 93 points; a fractional side is rounded up.
    const int whole = int(std::ceil(side + 2 * bleed));
    return {whole, whole};
}

QRectF SpeakerGrille::disc() const
{
    return QRectF(rect()).adjusted(bleed, bleed, -bleed, -bleed);
}

std::vector<QPointF> SpeakerGrille::holes(QSizeF size)
{
    const double cx = size.width() / 2;
    const double cy = size.height() / 2;
    const double radius = 0.45 * size.width();
    std::vector<QPointF> centres;
    // A disc of 77 has a limit of 0.45 × 77 = 34.65. Row 9 lies 31.5 from the middle and is
    // inside, while a row 10 would lie at 35, so the reach covers this size.
    for (int r = -reach; r <= reach; ++r) {
        const double dy = 3.5 * r;
        // In C++ the remainder of a negative odd number is -1, so the test is against 0 and not 1;
        // rows above the middle shift like those below.
        const double shift = (r % 2 != 0) ? 2 : 0;
        for (int c = -reach; c <= reach; ++c) {
            const double dx = 4.0 * c + shift;
            if (std::hypot(dx, dy) < radius)
                centres.emplace_back(cx + dx, cy + dy);
        }
    }
    return centres;
}

void SpeakerGrille::paintEvent(QPaintEvent*)
{
    const QRectF bounds = disc();
    // A widget no larger than its two bleeds has no disc to draw.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(bounds);
    Shadows::draw(painter, circle, QColor::fromRgbF(0, 0, 0, 0.55f), 4, QPointF(0, 3));

    QLinearGradient metal(bounds.topLeft(), bounds.bottomRight());
    metal.setColorAt(0, Finish::grey(0.4));
    metal.setColorAt(0.5, Finish::grey(0.1));
    metal.setColorAt(1, Finish::grey(0.28));
    painter.fillPath(circle, metal);

    painter.setPen(Qt::NoPen);
    const QColor highlight = QColor::fromRgbF(1, 1, 1, 0.22f);
    const QColor hole = QColor::fromRgbF(0, 0, 0, 0.87f);
    for (const QPointF& centre : holes(bounds.size())) {
        const QPointF at = centre + bounds.topLeft();
        // The light dot goes 0.7 points lower and the dark one over it, which leaves a thin bright
        // edge under each hole.
        painter.setBrush(highlight);
        painter.drawEllipse(QRectF(at.x() - 1, at.y() - 1 + 0.7, 2, 2));
        painter.setBrush(hole);
        painter.drawEllipse(QRectF(at.x() - 1, at.y() - 1, 2, 2));
    }

    Shapes::strokeInsideEllipse(painter, bounds, Shapes::borderPen(QColor::fromRgbF(1, 1, 1, 0.25f), 1));
}

} // namespace vesk
