#include "app/tools/CameraMirrorView.h"

#include "platform/camera/Camera.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

namespace vesk {

namespace {

// "xmark" in a dark circle; its owner sets the opacity.
class CloseButton final : public QAbstractButton {
public:
    explicit CloseButton(const CameraMirrorView& mirror, QWidget* parent) : QAbstractButton(parent), m_mirror(mirror)
    {
        setFixedSize(int(CameraMirrorView::buttonSide), int(CameraMirrorView::buttonSide));
        setAccessibleName(QStringLiteral("Close Mirror"));
        setObjectName(QStringLiteral("mirror-close"));
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_mirror.closeOpacity());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.55));
        p.drawEllipse(rect());
        const double side = Symbols::side(10);
        const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
        Symbols::draw(p, QStringLiteral("xmark"), box, Qt::white, QFont::Bold);
    }

private:
    const CameraMirrorView& m_mirror;
};

} // namespace

CameraMirrorView::CameraMirrorView(platform::camera::Session& session, QWidget* parent)
    : QWidget(parent), m_session(&session)
{
    setAccessibleName(QStringLiteral("Camera mirror"));
    setObjectName(QStringLiteral("camera-mirror"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    auto* button = new CloseButton(*this, this);
    connect(button, &QAbstractButton::clicked, this, &CameraMirrorView::closeRequested);
    m_close = button;
    connect(&session, &platform::camera::Session::frameChanged, this, qOverload<>(&QWidget::update));
}

void CameraMirrorView::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_close->update();
}

void CameraMirrorView::resizeEvent(QResizeEvent*)
{
    m_close->move(int(width() - buttonPadding - buttonSide), int(buttonPadding));
    // The shapes are drawn with every frame; they change only with the size.
    const QRectF bounds = rect();
    m_shape = Shapes::continuousRoundedRect(bounds, cornerRadius);
    QPainterPath all;
    all.addRect(bounds);
    m_corners = all.subtracted(m_shape);
    m_edge = Shapes::continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5);
}

void CameraMirrorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    const QImage frame = m_session ? m_session->frame() : QImage();
    if (frame.isNull()) {
        p.fillRect(bounds, Qt::black);
    } else {
        // Fill and crop, never letterbox: the larger of the two scales, centred.
        const double scale = std::max(bounds.width() / frame.width(), bounds.height() / frame.height());
        const QSizeF shown(bounds.width() / scale, bounds.height() / scale);
        const QRectF source(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
        p.save();
        // Mirrored, as the user sees themselves in a mirror.
        p.translate(bounds.width(), 0);
        p.scale(-1, 1);
        p.drawImage(bounds, frame, source);
        p.restore();
    }
    // Clearing the corners afterwards keeps the picture's draw clipped to a rectangle, which is far
    // cheaper for every frame than clipping it to the rounded shape.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(m_corners, Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18), 1));
    p.drawPath(m_edge);
}

void CameraMirrorView::enterEvent(QEnterEvent*)
{
    setHovering(true);
}

void CameraMirrorView::leaveEvent(QEvent*)
{
    setHovering(false);
}

void CameraMirrorView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragFrom = event->globalPosition().toPoint();
    emit pressed();
}

void CameraMirrorView::mouseMoveEvent(QMouseEvent* event)
{
    setHovering(true);
    if (!m_dragFrom || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->globalPosition().toPoint();
    const QPoint delta = now - *m_dragFrom;
    m_dragFrom = now;
    if (!delta.isNull())
        emit dragged(delta);
}

void CameraMirrorView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragFrom.reset();
}

} // namespace vesk
