/*
 * Paints a fraction as a row of separate rounded cells. The static functions hold the geometry, so
 * it can be worked out without a widget. paintEvent draws an unbroken track and fill into one
 * offscreen image, cuts that with a second image of the cells, and copies the result to the
 * widget.
 */
#include "app/dashboard/CapacityStrip.h"

#include "shared/Measures.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

CapacityStrip::CapacityStrip(double fraction, QWidget* parent) : QWidget(parent), m_fraction(fraction)
{
    setObjectName(QStringLiteral("capacity-strip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideFromAccessibility(*this);
}

void CapacityStrip::setFraction(double fraction)
{
    // NaN never equals itself: compare the drawn widths instead.
    if (Measures::clamp(fraction) == Measures::clamp(m_fraction))
        return;
    // Stored as given, not clamped; fillWidth does the clamping at each paint.
    m_fraction = fraction;
    update();
}

std::vector<QRectF> CapacityStrip::cells(QSizeF size)
{
    // At least one cell, which also keeps the next line from dividing by zero. A width of 145
    // gives 20 cells on a step of 7.25, each 5.25 wide, so the rounding remainder is spread over
    // all steps instead of being left at the end.
    const int count = std::max(1, int(std::floor(size.width() / 7)));
    const double step = size.width() / count;
    // A 2-point strip has one cell on a step of 2; without the floor of 1 its width would be 0.
    const double width = std::max(step - 2, 1.0);
    std::vector<QRectF> result;
    result.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        result.emplace_back(i * step, 0, width, size.height());
    return result;
}

double CapacityStrip::fillWidth(double width, double fraction)
{
    return width * Measures::clamp(fraction);
}

void CapacityStrip::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const Environment environment = ViewEnvironment::of(this);
    const QRectF bounds = rect();
    const double scale = devicePixelRatioF();

    // The track and fill are drawn apart, then cut to the cells, so the cells' own corners stay
    // antialiased (a clip path on the raster engine is not).
    QImage layers((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets both painters work in widget coordinates: at a scale of 2, a 140 by 13 strip is drawn
    // into 280 by 26 pixels.
    layers.setDevicePixelRatio(scale);
    layers.fill(Qt::transparent);
    {
        QPainter painter(&layers);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(bounds, 3), Finish::line(environment.scheme));
        // A plain rectangle: its edge may fall inside a cell, which then shows both colours.
        painter.fillRect(QRectF(0, 0, fillWidth(bounds.width(), m_fraction), bounds.height()),
            activeFill(environment.finish, environment.scheme));
        QImage mask(layers.size(), QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(scale);
        mask.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the mask is drawn into the layers.
            QPainter cellPainter(&mask);
            cellPainter.setRenderHint(QPainter::Antialiasing);
            for (const QRectF& cell : cells(bounds.size()))
                cellPainter.fillPath(Shapes::continuousRoundedRect(cell, 1), Qt::white);
        }
        // Keeps what is already drawn only as far as the mask is opaque, so the gaps between cells
        // turn transparent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QPointF(0, 0), mask);
    }
    QPainter(this).drawImage(QPointF(0, 0), layers);
}

} // namespace vesk
