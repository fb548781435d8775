#include "app/music/RecordRotor.h"

#include "platform/clock/Clock.h"

#include <QPainter>
#include <QPointer>

#include <cmath>
#include <numbers>
#include <vector>

namespace vesk {

RotorView::RotorView(platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_animator(clock)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

RotorView::~RotorView()
{
    m_settling.cancel();
}

double RotorView::time() const
{
    return m_clock.now().secondsSinceReference;
}

void RotorView::configure(Image image, bool active, bool coasts)
{
    if (image != m_lastImage) {
        m_lastImage = std::move(image);
        update();
    }
    if (active == m_running)
        return;
    m_running = active;
    ++m_generation;
    m_settling.cancel();

    const double now = time();
    m_rotor.setPlaying(active, now);
    stopMotion();
    const double span = active ? spinUp : (coasts ? coast : 0);
    // A record stopped dead has no speed left, or a restart would jump by the coast it never made.
    if (!active && !coasts)
        m_rotor.speed = 0;
    // The resting angle is where the motion will end, so nothing jumps when it is over.
    m_resting = m_rotor.degrees(now + span);
    if (span > 0) {
        std::vector<double> values;
        for (int k = 0; k < keyframeCount; ++k)
            values.push_back(m_rotor.degrees(now + k * span / (keyframeCount - 1)));
        m_rotation = m_animator.play(
            Keyframes(std::move(values), span), [this](double degrees) { turnTo(degrees); },
            [this] {
                m_rotation = 0;
                turnTo(m_resting, true);
            });
    } else {
        turnTo(m_resting, true);
    }
    if (active) {
        QPointer<RotorView> self(this);
        const int generation = m_generation;
        m_settling = m_clock.after(spinUp, [self, generation] {
            if (self && self->m_running && self->m_generation == generation)
                self->settle();
        });
    }
}

void RotorView::settle()
{
    stopMotion();
    m_resting = m_rotor.degrees(time());
    // The endless turn is sampled as often as its rim moves a device pixel, not at every frame.
    const double rim = rimPixels();
    const double interval = rim > 0 ? drawStep / (rim * 2 * std::numbers::pi / turn) : 0;
    m_rotation = m_animator.repeat(
        Keyframes({m_resting, m_resting + 360}, turn), [this](double degrees) { turnTo(degrees); }, interval);
    m_turning = m_rotation != 0;
    if (m_rotation == 0)
        turnTo(m_resting, true);
}

double RotorView::rimPixels() const
{
    return std::min(width(), height()) / 2.0 * devicePixelRatioF();
}

void RotorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The endless turn's pace follows the record's size.
    if (m_turning && m_running)
        settle();
}

void RotorView::stopMotion()
{
    if (m_rotation != 0)
        m_animator.cancel(m_rotation);
    m_rotation = 0;
    m_turning = false;
}

void RotorView::setOverlay(Image overlay)
{
    if (overlay == m_overlay)
        return;
    m_overlay = std::move(overlay);
    update();
}

void RotorView::turnTo(double degrees, bool exact)
{
    m_shown = degrees;
    if (degrees == m_drawn)
        return;
    // A frame is drawn only once the rim has moved a device pixel: at the playing speed a small
    // record needs a fraction of the display's frames, and each costs a full paint pass.
    // (Within a tenth of a step, as the paced turn moves exactly one step a sample.)
    if (!exact && std::abs(degrees - m_drawn) * std::numbers::pi / 180 * rimPixels() < drawStep * 0.9)
        return;
    update();
}

void RotorView::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    m_drawn = m_shown;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    if (m_lastImage && !m_lastImage->isNull()) {
        // Fitted into the bounds with its proportions kept, turned clockwise about the centre.
        const QSizeF image = m_lastImage->deviceIndependentSize();
        const QSizeF fitted = image.scaled(bounds.size(), Qt::KeepAspectRatio);
        painter.save();
        painter.translate(bounds.center());
        painter.rotate(m_shown);
        painter.drawImage(QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), *m_lastImage);
        painter.restore();
    }
    if (m_overlay && !m_overlay->isNull())
        painter.drawImage(bounds, *m_overlay);
}

} // namespace vesk
