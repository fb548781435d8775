/*
 * Paints a small analogue clock from a stored moment and colour. The setters ask for a repaint
 * only when their value changes; paintEvent() turns the moment into a local hour and minute, and
 * draw() places the hands from these.
 */
#include "app/bar/BarClock.h"

#include "shared/design/Accessibility.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace vesk {

BarClock::BarClock(Date date, QColor signal, QWidget* parent) : QWidget(parent), m_date(date), m_signal(signal)
{
    setAttribute(Qt::WA_TranslucentBackground);
    hideFromAccessibility(*this);
}

void BarClock::setDate(Date date)
{
    if (date == m_date)
        return;
    m_date = date;
    update();
}

void BarClock::setSignal(QColor signal)
{
    if (signal == m_signal)
        return;
    m_signal = signal;
    update();
}

double BarClock::hourTurn(int hour, int minute)
{
    // The hour hand moves on with the minutes: 15:30 gives 3 + 0.5 = 3.5, or about 0.29 of a turn.
    return std::fmod((hour % 12) + minute / 60.0, 12.0) / 12.0;
}

double BarClock::minuteTurn(int minute)
{
    return minute / 60.0;
}

void BarClock::draw(QPainter& painter, const QSizeF& size, int hour, int minute, const QColor& signal)
{
    const double w = size.width();
    const double cx = w / 2;
    const double cy = size.height() / 2;
    const double r = w / 2 - 1;
    // Turn 0 points straight up and 0.25 to the right; the cosine is subtracted because y grows
    // downward.
    const auto at = [&](double radius, double turn) {
        const double a = turn * 2 * std::numbers::pi;
        return QPointF(cx + radius * std::sin(a), cy - radius * std::cos(a));
    };
    // Paired with restore(), so the caller gets its own pen, brush and hints back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dial = QRectF(QPointF(0, 0), size).adjusted(0.6, 0.6, -0.6, -0.6);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.32), 1));
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.4));
    painter.drawEllipse(dial);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.58), 0.8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i)
        painter.drawLine(at(r - 2, i / 12.0), at(r, i / 12.0));
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(cx, cy), at(0.5 * r, hourTurn(hour, minute)));
    painter.setPen(QPen(signal, 1, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(cx, cy), at(0.76 * r, minuteTurn(minute)));
    painter.restore();
}

void BarClock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QTime time = m_date.toQDateTime().toLocalTime().time();
    // An invalid time is drawn as twelve o'clock.
    draw(painter, QSizeF(size()), time.isValid() ? time.hour() : 0, time.isValid() ? time.minute() : 0, m_signal);
}

} // namespace vesk
