/*
 * Draws a ring of fading spokes and turns it only while the widget is shown. Showing starts a
 * repeating animation whose value becomes a whole spoke number, and a changed number asks for a
 * repaint. Painting reads that number to decide how faded each spoke is, and hiding cancels the
 * animation.
 */
#include "app/services/assistant/AssistantSpinner.h"

#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace vesk {

AssistantSpinner::AssistantSpinner(platform::clock::Clock& clock, double side, bool onDark, QWidget* parent)
    : QWidget(parent), m_animator(clock, ViewEnvironment::reduceMotionOf(this)), m_onDark(onDark)
{
    setObjectName(QStringLiteral("assistant-spinner"));
    setAccessibleName(QStringLiteral("In progress"));
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
}

AssistantSpinner::~AssistantSpinner() = default;

void AssistantSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_turning)
        return;
    // A spoke a step, twelve steps a second: no need to wake for every display frame.
    m_turning = m_animator.repeat(
        Keyframes({0, double(spokes)}, 0.8),
        [this](double value) {
            // The value runs from 0 to 8, and the remainder folds the end value 8 back onto spoke
            // 0.
            const int phase = int(value) % spokes;
            if (phase != m_phase) {
                m_phase = phase;
                update();
            }
        },
        0.8 / spokes);
}

void AssistantSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animator.cancel(m_turning);
    // Zero means not turning, so the next show event starts a new animation.
    m_turning = 0;
}

void AssistantSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_onDark ? QColor(Qt::white) : Finish::secondary(ViewEnvironment::of(this).scheme);
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double outer = side / 2, inner = side * 0.22;
    QPen pen(ink, std::max(1.0, side * 0.11), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is the darkest; the ones behind it fade.
        const int age = (m_phase - i + spokes) % spokes;
        QColor c = ink;
        // Age 0 keeps the ink's full opacity and age 7 keeps 1 - 0.8 = 0.2 of it, so the oldest
        // spoke stays faintly visible.
        c.setAlphaF(ink.alphaF() * (1.0 - 0.8 * age / double(spokes - 1)));
        pen.setColor(c);
        painter.setPen(pen);
        const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // Ending half a pen width early keeps the round cap inside the widget: at side 16 the pen
        // is 1.76 wide and the line stops at 7.12 of 8.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - pen.widthF() / 2));
    }
}

} // namespace vesk
