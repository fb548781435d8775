#include "app/dashboard/StudioChassis.h"

#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

StudioChassis::StudioChassis(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("studio-chassis"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    layout->setSpacing(0);
    layout->addWidget(content);
    ViewEnvironment::imposeScheme(*this, ColorScheme::dark);
}

QGradientStops StudioChassis::bodyStops(VeskFinish finish)
{
    QColor translucent = chassis(finish);
    translucent.setAlphaF(0.92f);
    return {{0, chassis(finish)}, {0.48, translucent}, {1, Finish::grey(0.058)}};
}

void StudioChassis::paintEvent(QPaintEvent*)
{
    const QRectF bounds = rect();
    const QPainterPath body = Shapes::continuousRoundedRect(bounds, cornerRadius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(body, Qt::black);
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    gradient.setStops(bodyStops(ViewEnvironment::of(this).finish));
    painter.fillPath(body, gradient);

    QLinearGradient bevel(bounds.topLeft(), bounds.bottomRight());
    bevel.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32f));
    bevel.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.6f));
    Shapes::strokeInsideRoundedRect(painter, bounds, cornerRadius, Shapes::borderPen(bevel, 1));
}

} // namespace vesk
