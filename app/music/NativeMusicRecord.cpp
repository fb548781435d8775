/*
 * Draws a record as two images for the rotor child: the pressing, which is the disc with its
 * cover, and a still overlay with shadow, rim and arm. Changes of data, size or environment queue
 * one renderPressing(), which does nothing if its key is unchanged. The overlay is drawn at once
 * when the size, the pixel ratio or the arm angle changes. Active and coasting settings go
 * straight to the rotor, while playing only swings the arm.
 */
#include "app/music/NativeMusicRecord.h"

#include "app/desktop-music/views/VinylArtwork.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Shadows.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {

// The same on every screen, so the pressing's key needs no pixel ratio; a record of size 150 gets
// a 300 pixel image.
constexpr double labelPixelsPerPoint = 2;

QImage canvas(double size, double pixelsPerPoint)
{
    // Rounded up so that no edge is cut off: size 150.5 at ratio 1.5 is 225.75 and gives 226
    // pixels. With the ratio set on the image, painters work in points.
    const int side = int(std::ceil(size * pixelsPerPoint));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelsPerPoint);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

NativeMusicRecord::NativeMusicRecord(platform::clock::Clock& clock, double size, QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_rotor(new RotorView(clock, this)),
      m_arm(clock, ViewEnvironment::reduceMotionOf(this)),
      m_armAngle(VinylTonearm::angle(false))
{
    hideFromAccessibility(*this);
    setAttribute(Qt::WA_TranslucentBackground);
    setSize(size);
    requestPressing();
}

void NativeMusicRecord::setData(std::optional<QByteArray> data)
{
    if (data == m_data)
        return;
    m_data = std::move(data);
    requestPressing();
}

void NativeMusicRecord::setSize(double size)
{
    // NaN, infinite and negative sizes become 0, which means no pressing and no overlay.
    size = std::isfinite(size) ? std::max(size, 0.0) : 0.0;
    // m_stillSize is set only once an overlay has been drawn; while it is negative, even an
    // unchanged size goes through.
    if (size == m_size && m_stillSize >= 0)
        return;
    m_size = size;
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    // Set here too, because a hidden widget may not get its resize event until it is shown.
    m_rotor->setGeometry(0, 0, side, side);
    renderOverlay();
    requestPressing();
}

void NativeMusicRecord::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    swingArm();
}

void NativeMusicRecord::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    updateRotor();
}

void NativeMusicRecord::setCoasts(bool coasts)
{
    if (coasts == m_coasts)
        return;
    m_coasts = coasts;
    updateRotor();
}

// Gathers what decides whether the pressing is drawn again. An input of the drawing that is
// missing here would not cause a new rendering when it changes.
NativeMusicRecord::Pressing NativeMusicRecord::key() const
{
    const Environment environment = ViewEnvironment::of(this);
    return Pressing{m_data, m_size, environment.finish, environment.scheme};
}

QSize NativeMusicRecord::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void NativeMusicRecord::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followEnvironment();
    requestPressing();
    // The screen's pixel ratio may differ from the one the overlay was drawn for before the record
    // was shown.
    if (m_still.devicePixelRatio() != devicePixelRatioF())
        renderOverlay();
}

void NativeMusicRecord::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_rotor->setGeometry(rect());
}

void NativeMusicRecord::followEnvironment()
{
    // The environment belongs to the window, which may only be known once the record is shown.
    if (ViewEnvironment* environment = ViewEnvironment::find(this))
        connect(
            environment, &ViewEnvironment::changed, this, &NativeMusicRecord::requestPressing, Qt::UniqueConnection);
}

void NativeMusicRecord::requestPressing()
{
    // One rendering per event-loop turn, whatever changed in it. Qt's queue, not the Executor's:
    // like a repaint it must follow the window's own events of this turn.
    if (m_pressingQueued)
        return;
    m_pressingQueued = true;
    QMetaObject::invokeMethod(this, &NativeMusicRecord::renderPressing, Qt::QueuedConnection);
}

void NativeMusicRecord::renderPressing()
{
    // Cleared before the work, so that a change made during it can queue another rendering.
    m_pressingQueued = false;
    followEnvironment();
    const Pressing pressing = key();
    if (pressing == m_rendered)
        return;
    m_rendered = pressing;
    m_cover.setBytes(pressing.data.value_or(QByteArray()));
    if (pressing.size > 0) {
        // The turning part alone: the disc with the cover at rest. The rest is the still overlay.
        QImage label = canvas(pressing.size, labelPixelsPerPoint);
        QPainter painter(&label);
        VinylArtwork::paintDisc(painter, pressing.size);
        VinylArtwork::paintCover(painter, m_cover.image(), pressing.size, 0);
        // The painter has to let go of the image before it is moved into the shared pointer.
        painter.end();
        m_pressing = std::make_shared<const QImage>(std::move(label));
    } else {
        m_pressing.reset();
    }
    updateRotor();
    emit pressingChanged();
}

void NativeMusicRecord::renderOverlay()
{
    const double s = m_size;
    if (s <= 0) {
        m_rotor->setOverlay(nullptr);
        return;
    }
    // At the screen's own pixels, so that every frame copies it without scaling.
    const double ratio = devicePixelRatioF();
    // Shadow and rim are kept in m_still and drawn again only for a new size or ratio, so a step
    // of the arm's swing costs one copy and the arm.
    if (m_stillSize != s || m_still.devicePixelRatio() != ratio) {
        m_still = canvas(s, ratio);
        QPainter painter(&m_still);
        // The shadow falls outside the disc only; the rim, drawn over the disc's edge, hides the seam.
        QPainterPath outside;
        outside.addRect(QRectF(0, 0, s, s));
        QPainterPath disc;
        disc.addEllipse(QRectF(1, 1, s - 2, s - 2));
        painter.setClipPath(outside.subtracted(disc));
        VinylArtwork::paintShadow(painter, s);
        painter.setClipping(false);
        VinylArtwork::paintRotationInvariant(painter, s);
        painter.end();
        m_stillSize = s;
    }
    // The arm goes onto a copy; painted into m_still, each step of a swing would leave its arm
    // behind.
    QImage overlay = m_still.copy();
    QPainter painter(&overlay);
    VinylTonearm::paint(painter, s, m_armAngle);
    painter.end();
    m_rotor->setOverlay(std::make_shared<const QImage>(std::move(overlay)));
}

void NativeMusicRecord::swingArm()
{
    // A swing still under way is cancelled first, or two would write m_armAngle in turn. The new
    // one starts from the present angle, so a pause halfway through turns the arm back without a
    // jump.
    if (m_armMotion != 0)
        m_arm.cancel(m_armMotion);
    m_armMotion = m_arm.animate(
        m_armAngle, VinylTonearm::angle(m_playing), Timing::easeInOut(armSwing),
        [this](double degrees) {
            m_armAngle = degrees;
            renderOverlay();
        },
        [this] { m_armMotion = 0; });
}

// Passes all three values together, so a new pressing, activity or coasting setting reaches the
// rotor with the current state of the other two.
void NativeMusicRecord::updateRotor()
{
    RecordRotor{m_pressing, m_active, m_coasts}.update(*m_rotor);
}

} // namespace vesk
