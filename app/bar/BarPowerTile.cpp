/*
 * Draws the battery's charge as a ring with the number inside, on a button that opens the power
 * section. The drawing reads the model through fraction() and percentText() at each paint, so a
 * battery change needs follow() just to renew the spoken name and tooltip and ask for a repaint.
 */
#include "app/bar/BarPowerTile.h"

#include "app/bar/BarButtonStyle.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/design/FittedText.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

BarPowerTile::BarPowerTile(BarTileContext context, QWidget* parent) : BarTile(context, parent)
{
    m_button = new BarButton(
        [this](QPainter& painter, const QRectF& r) {
            const QRectF frame(r.center().x() - 17.5, r.center().y() - 17.5, 35, 35);
            // Inset by half the pen's width of 3, so the stroke stays within the 35 by 35 frame.
            const QRectF ring = frame.adjusted(1.5, 1.5, -1.5, -1.5);
            QColor track = BarTileContext::silver();
            track.setAlphaF(0.22f);
            painter.setPen(QPen(track, 3, Qt::SolidLine, Qt::FlatCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(ring);
            // No arc at zero, where the round cap could still leave a dot.
            if (const double f = fraction(); f > 0) {
                // Qt counts arcs in sixteenths of a degree, counterclockwise when positive. At 50
                // percent the span is -2880, half a turn down the right side.
                painter.setPen(QPen(m_context.signal(), 3, Qt::SolidLine, Qt::RoundCap));
                // From the top, clockwise.
                painter.drawArc(ring, 90 * 16, -static_cast<int>(f * 360 * 16));
            }
            FittedText(percentText(), TextStyle{13, QFont::DemiBold, Fonts::Design::standard, 0, 0.6})
                .draw(painter, frame.adjusted(5, 0, -5, 0), Qt::white);
        },
        this);
    m_button->setObjectName(QStringLiteral("bar-power"));
    connect(m_button, &QAbstractButton::clicked, this, [this] { m_context.panel.open(Module::power); });
    connect(&m_context.model, &VeskModel::batteryChanged, this, &BarPowerTile::follow);
    connect(&m_context.model, &VeskModel::finishChanged, m_button, qOverload<>(&QWidget::update));
    follow();
}

// An absent reading gives 0 just as an empty battery does; percentText() tells the two apart with
// its dash.
double BarPowerTile::fraction() const
{
    const auto& battery = m_context.model.battery();
    if (!battery || !battery->percent)
        return 0;
    return std::clamp(*battery->percent / 100.0, 0.0, 1.0);
}

QString BarPowerTile::percentText() const
{
    const auto& battery = m_context.model.battery();
    return battery && battery->percent ? QString::number(*battery->percent) : QStringLiteral("—");
}

void BarPowerTile::follow()
{
    const auto& battery = m_context.model.battery();
    m_button->setAccessibleName(battery && battery->percent
            ? QStringLiteral("Battery %1 percent").arg(*battery->percent)
            : QStringLiteral("Battery unavailable"));
    // The state is shown even when the percent is missing; "Power" stands in when there is no
    // battery reading at all.
    m_button->setToolTip(battery ? battery->state : QStringLiteral("Power"));
    m_button->update();
}

void BarPowerTile::relayout()
{
    m_button->setGeometry(rect());
}

} // namespace vesk
