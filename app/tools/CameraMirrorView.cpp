#include "app/tools/CameraMirrorView.h"

#include "platform/camera/Camera.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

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
    m_shapesRatio = 0;
    if (m_session) {
        const double ratio = devicePixelRatioF();
        m_session->setShownSize(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))));
    }
}

// The corners and the edge are drawn once per size into images: stroking and filling the curves
// with every frame costs several times more than blending the few pixels they cover.
void CameraMirrorView::drawShapes(double ratio)
{
    const QRectF bounds = rect();
    const QPainterPath shape = Shapes::continuousRoundedRect(bounds, cornerRadius);
    QPainterPath all;
    all.addRect(bounds);
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    m_corners = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_corners.setDevicePixelRatio(ratio);
    m_corners.fill(Qt::transparent);
    m_edge = m_corners.copy();
    QPainter corners(&m_corners);
    corners.setRenderHint(QPainter::Antialiasing);
    corners.fillPath(all.subtracted(shape), Qt::black);
    QPainter edge(&m_edge);
    edge.setRenderHint(QPainter::Antialiasing);
    edge.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18), 1));
    edge.drawPath(Shapes::continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    m_shapesRatio = ratio;
}

void CameraMirrorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF bounds = rect();
    const double ratio = p.device()->devicePixelRatioF();
    if (m_shapesRatio != ratio)
        drawShapes(ratio);
    const QImage frame = m_session ? m_session->frame() : QImage();
    if (frame.isNull()) {
        p.fillRect(bounds, Qt::black);
    } else {
        // Fill and crop, never letterbox: the larger of the two scales, centred.
        const double scale = std::max(bounds.width() * ratio / frame.width(), bounds.height() * ratio / frame.height());
        const QSizeF shown(bounds.width() * ratio / scale, bounds.height() * ratio / scale);
        QRectF source(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
        // A frame the session scaled to the shown size is copied pixel for pixel, the cheap way;
        // only one at another size needs smoothing.
        const bool exact = scale == 1.0;
        if (exact)
            source.moveTopLeft(QPointF(std::floor(source.x()), std::floor(source.y())));
        p.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
        p.save();
        // Mirrored, as the user sees themselves in a mirror.
        p.translate(bounds.width(), 0);
        p.scale(-1, 1);
        p.drawImage(bounds, frame, source);
        p.restore();
    }
    // Only the bands the curves touch: the corners' squares and the straight edges' outer pixels.
    const double side = std::min({cornerRadius * 2, bounds.width() / 2, bounds.height() / 2});
    const double w = bounds.width(), h = bounds.height();
    auto blend = [&](const QImage& image, const QRectF& part) {
        p.drawImage(part, image, QRectF(part.topLeft() * ratio, part.size() * ratio));
    };
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    for (const QPointF at : {QPointF(0, 0), QPointF(w - side, 0), QPointF(0, h - side), QPointF(w - side, h - side)})
        blend(m_corners, QRectF(at, QSizeF(side, side)));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRectF& band : {QRectF(0, 0, w, side), QRectF(0, h - side, w, side), QRectF(0, side, 2, h - 2 * side),
             QRectF(w - 2, side, 2, h - 2 * side)})
        blend(m_edge, band);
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
