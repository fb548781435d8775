/*
 * Shows one look at a time in a click-through window. display() compares the new look with the
 * stored one, then moves the window, renews its mask and requests a repaint only as far as they
 * differ. paintEvent() draws from the stored look, and setCut() switches the mask that follows the
 * look's pixels.
 */
#include "app/pet/PetTrackingSurface.h"

#include "platform/windows/InputShape.h"
#include "platform/windows/WindowMove.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

namespace vesk {

namespace {

class SurfaceAccessible final : public QAccessibleWidget {
public:
    explicit SurfaceAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
};

// Returning null for other objects leaves them to the other accessibility factories.
QAccessibleInterface* surfaceFactory(const QString&, QObject* object)
{
    if (auto* surface = qobject_cast<PetTrackingSurface*>(object))
        return new SurfaceAccessible(surface);
    return nullptr;
}

} // namespace

PetTrackingSurface::PetTrackingSurface(QWidget* parent)
    : QWidget(parent,
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus)
{
    // A function-local static, so the factory is installed once however many surfaces are made.
    static const bool installed = [] {
        QAccessible::installFactory(surfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("desk-pet-sprite"));
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Clicks pass through the whole window, its frame under a window manager too.
    platform::windows::setInputOutline(*this, [](const QSizeF&) { return QPainterPath(); });
}

void PetTrackingSurface::display(const PetLook& look)
{
    // These comparisons need the previous look, so they come before m_look is replaced. Pictures
    // are compared by address, not by content.
    const bool moving = look.origin != geometry().topLeft();
    const bool repainting = !look.sameAs(m_look);
    const bool recut = look.pixels != m_look.pixels;
    // Joining both areas clears what the old look covered as well as drawing the new one.
    const QRect area = m_look.pixels.united(look.pixels);
    m_look = look;
    if (moving) {
        platform::windows::moveWindow(*this, look.origin);
        emit moved(look.origin);
    }
    if (!repainting)
        return;
    // The cut is the sprite's rectangle in the window: it changes with the sprite, not the walk.
    if (recut)
        applyCut();
    update(area);
    emit damaged(area);
}

void PetTrackingSurface::setCut(bool cut)
{
    if (cut == m_cut)
        return;
    m_cut = cut;
    if (m_cut)
        applyCut();
    else
        clearMask();
}

void PetTrackingSurface::setPoseName(const QString& pose)
{
    setAccessibleDescription(pose);
}

void PetTrackingSurface::applyCut()
{
    // An empty look is cut to one pixel because Qt takes an empty region as no mask, which would
    // show the whole window.
    if (m_cut)
        setMask(m_look.pixels.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(m_look.pixels));
}

void PetTrackingSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    // The look only points to its picture, so that image must stay alive for as long as the look
    // is stored.
    if (!m_look.picture)
        return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Set after the clear, which has to work in untransformed window coordinates.
    painter.setTransform(m_look.transform);
    painter.drawImage(m_look.rect, *m_look.picture);
}

} // namespace vesk
