/*
 * Lays one content widget inside the padding and paints the body behind it through the layer held
 * in m_body, which is given the size, the finish and a callback that draws black, gradient and
 * bevel in that order.
 */
#include "app/dashboard/StudioChassis.h"

#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

StudioChassis::StudioChassis(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("studio-chassis"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    layout->setSpacing(0);
    // The layout makes the content a child of the chassis, which then deletes it.
    layout->addWidget(content);
    ViewEnvironment::imposeScheme(*this, ColorScheme::dark);
}

QGradientStops StudioChassis::bodyStops(VeskFinish finish)
{
    QColor translucent = chassis(finish);
    // At the middle stop 8% of the black below comes through, so a channel of 100 shows as 92.
    translucent.setAlphaF(0.92f);
    return {{0, chassis(finish)}, {0.48, translucent}, {1, Finish::grey(0.058)}};
}

void StudioChassis::paintEvent(QPaintEvent* event)
{
    const VeskFinish finish = ViewEnvironment::of(this).finish;
    QPainter painter(this);
    m_body.paint(
        painter, size(), std::uint64_t(finish),
        [&](QPainter& body) {
            const QRectF bounds = rect();
            const QPainterPath shape = Shapes::continuousRoundedRect(bounds, cornerRadius);
            body.setRenderHint(QPainter::Antialiasing);
            // Without this black ground the translucent middle stop would let whatever lies behind
            // the widget through.
            body.fillPath(shape, Qt::black);
            QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
            gradient.setStops(bodyStops(finish));
            body.fillPath(shape, gradient);

            QLinearGradient bevel(bounds.topLeft(), bounds.bottomRight());
            bevel.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32f));
            bevel.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.6f));
            // Stroked last, so the gradient can't cover the bevel.
            Shapes::strokeInsideRoundedRect(body, bounds, cornerRadius, Shapes::borderPen(bevel, 1));
        },
        event->rect());
}

} // namespace vesk
