/*
 * Paints a fixed square dial: ring, ticks and two lines of text, placed as one block around the
 * centre. The setters store a changed value and ask for a repaint, and paintEvent() works out
 * everything again from the two stored values.
 */
#include "app/desk/DeskSessionDial.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"

#include <QPainter>
#include <QtMath>

namespace vesk {

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

DeskSessionDial::DeskSessionDial(QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    // Clicks go to the widget underneath, as the dial has nothing to press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeskSessionDial::setMinutes(qint64 minutes)
{
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    update();
}

void DeskSessionDial::setFinish(VeskFinish finish)
{
    if (finish == m_finish)
        return;
    m_finish = finish;
    update();
}

void DeskSessionDial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side, side);
    Shapes::strokeInsideEllipse(painter, box, Shapes::borderPen(white(0.17), 1));

    const QPointF centre = box.center();
    // Sixteen steps of 22.5 degrees close the circle. Every fourth tick, at 0, 90, 180 and 270
    // degrees, is longer and brighter.
    for (int i = 0; i < 16; ++i) {
        const bool major = i % 4 == 0;
        const double length = major ? 6 : 3;
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 22.5);
        // Centred 34 points out from the middle, pointing at it.
        const QRectF tick(-0.8, -34 - length / 2, 1.6, length);
        // A long tick reaches from 31 to 37 points off the centre and a short one from 32.5 to
        // 35.5, so both stay inside the ring's radius of 39.
        painter.fillPath(Shapes::capsule(tick), white(major ? 0.66 : 0.25));
        painter.restore();
    }

    const WholePixelFont number = wholePixelFont(TextStyle{27, QFont::DemiBold, Fonts::Design::rounded});
    const WholePixelFont unit = wholePixelFont(TextStyle{8, QFont::Bold});
    const QString digits = QString::number(m_minutes);
    const QFontMetricsF numberMetrics(number.font);
    const QFontMetricsF unitMetrics(unit.font);
    // The painter is scaled by the ratio when the text is drawn, so heights used outside that
    // scale are multiplied by it.
    const double numberHeight = numberMetrics.height() * number.ratio;
    const double unitHeight = unitMetrics.height() * unit.ratio;
    // With line heights of 32 and 10, for instance, the block starts 21 above the centre, at y =
    // 18.
    const double top = centre.y() - (numberHeight + unitHeight) / 2;

    painter.save();
    painter.translate(centre.x(), top);
    painter.scale(number.ratio, number.ratio);
    painter.setFont(number.font);
    painter.setPen(Qt::white);
    const double numberWidth = numberMetrics.horizontalAdvance(digits);
    // Inside the scaled painter the font's own metrics apply, so width and ascent are used without
    // the ratio.
    painter.drawText(QPointF(-numberWidth / 2, numberMetrics.ascent()), digits);
    painter.restore();

    painter.save();
    painter.translate(centre.x(), top + numberHeight);
    painter.scale(unit.ratio, unit.ratio);
    QFont unitFont = unit.font;
    // Divided by the ratio because the painter multiplies it back: at a ratio of 0.8 the spacing
    // is 1.75 and appears as 1.4. The width is measured with the spacing already set, or the label
    // would sit off centre.
    unitFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.4 / unit.ratio);
    painter.setFont(unitFont);
    painter.setPen(signal(m_finish));
    const QString label = QStringLiteral("MIN");
    const double unitWidth = QFontMetricsF(unitFont).horizontalAdvance(label);
    painter.drawText(QPointF(-unitWidth / 2, unitMetrics.ascent()), label);
    painter.restore();
}

} // namespace vesk
