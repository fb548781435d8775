#include "app/tools/CameraMirrorView.h"

#include "platform/camera/Camera.h"
#include "platform/windows/Windows.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

namespace {

// `count` pixels of 32-bit RGB copied right to left, opaque, as premultiplied ARGB.
void mirrorRow(const QRgb* from, QRgb* to, int count)
{
    int x = 0;
#if defined(__SSE2__)
    // Four at a time: this runs for every pixel of every frame.
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= count; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - x - 4),
            _mm_or_si128(_mm_shuffle_epi32(four, _MM_SHUFFLE(0, 1, 2, 3)), opaque));
    }
#endif
    for (; x < count; ++x)
        to[count - 1 - x] = from[x] | 0xff000000u;
}

// "xmark" in a dark circle filling `box`, at `opacity`.
void paintCloseButton(QPainter& p, const QRectF& box, double opacity)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.55));
    p.drawEllipse(box);
    const double side = Symbols::side(10);
    const QRectF mark(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    Symbols::draw(p, QStringLiteral("xmark"), mark, Qt::white, QFont::Bold);
}

// The button itself; its owner sets the opacity.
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
        paintCloseButton(p, rect(), m_mirror.closeOpacity());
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
    connect(&session, &platform::camera::Session::frameChanged, this, &CameraMirrorView::showFrame);
}

CameraMirrorView::~CameraMirrorView() = default;

void CameraMirrorView::setPresenter(std::unique_ptr<platform::windows::Presenter> presenter)
{
    m_presenter = std::move(presenter);
}

// Repainting through Qt costs several times the picture itself for every frame: its backing store,
// clearing and flushing; a presenter puts the finished picture on the screen directly.
void CameraMirrorView::showFrame()
{
    if (m_presenter && isVisible() && m_presenter->present(compose(devicePixelRatioF(), true))) {
        emit frameShown();
        return;
    }
    update();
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

void CameraMirrorView::drawFrame(const QImage& frame, double ratio)
{
    const int w = m_canvas.width(), h = m_canvas.height();
    if (frame.isNull()) {
        m_canvas.fill(Qt::black);
        return;
    }
    const QRectF bounds = rect();
    // Fill and crop, never letterbox: the larger of the two scales, centred.
    const double scale = std::max(bounds.width() * ratio / frame.width(), bounds.height() * ratio / frame.height());
    const QSizeF shown(bounds.width() * ratio / scale, bounds.height() * ratio / scale);
    QRectF source(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
    // A frame the session scaled to the shown size is copied pixel for pixel, the cheap way;
    // only one at another size needs smoothing.
    const bool exact = scale == 1.0;
    if (exact)
        source.moveTopLeft(QPointF(std::floor(source.x()), std::floor(source.y())));
    const int x0 = int(source.x()), y0 = int(source.y());
    if (exact && frame.format() == QImage::Format_RGB32 && x0 >= 0 && y0 >= 0 && x0 + w <= frame.width()
        && y0 + h <= frame.height()) {
        // Mirrored, as the user sees themselves in a mirror.
        for (int y = 0; y < h; ++y)
            mirrorRow(reinterpret_cast<const QRgb*>(frame.constScanLine(y0 + y)) + x0,
                reinterpret_cast<QRgb*>(m_canvas.scanLine(y)), w);
        return;
    }
    // Whatever the smoothed edges leave uncovered is black, as before the first frame.
    m_canvas.fill(Qt::black);
    QPainter p(&m_canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    p.translate(bounds.width(), 0);
    p.scale(-1, 1);
    p.drawImage(bounds, frame, source);
}

const QImage& CameraMirrorView::compose(double ratio, bool withButton)
{
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (m_canvas.size() != pixels || m_canvas.devicePixelRatio() != ratio) {
        m_canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_canvas.setDevicePixelRatio(ratio);
    }
    if (m_shapesRatio != ratio || m_corners.size() != pixels)
        drawShapes(ratio);
    drawFrame(m_session ? m_session->frame() : QImage(), ratio);

    QPainter p(&m_canvas);
    const QRectF bounds = rect();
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
    if (withButton) {
        // Presented pictures pass Qt by, so the button the window would paint over them is drawn in.
        const double opacity = closeOpacity();
        if (m_buttonOpacity != opacity || m_button.devicePixelRatio() != ratio) {
            const int pixelsSide = int(std::ceil(buttonSide * ratio));
            m_button = QImage(pixelsSide, pixelsSide, QImage::Format_ARGB32_Premultiplied);
            m_button.setDevicePixelRatio(ratio);
            m_button.fill(Qt::transparent);
            QPainter b(&m_button);
            paintCloseButton(b, QRectF(0, 0, buttonSide, buttonSide), opacity);
            m_buttonOpacity = opacity;
        }
        p.drawImage(QPointF(m_close->pos()), m_button);
    }
    return m_canvas;
}

void CameraMirrorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The corners stay clear whatever lies under them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(0, 0), compose(p.device()->devicePixelRatioF(), false));
    if (m_session && !m_session->frame().isNull())
        emit frameShown();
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
