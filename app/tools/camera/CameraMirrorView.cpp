#include "app/tools/camera/CameraMirrorView.h"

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

// Each byte of `c` times `a` / 255, rounded as Qt's raster engine rounds.
inline QRgb scaled(QRgb c, quint32 a)
{
    quint32 t = (c & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 u = ((c >> 8) & 0xff00ffu) * a;
    u = (u + ((u >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return t | u;
}

// Premultiplied `source` over `below`.
inline QRgb over(QRgb source, QRgb below)
{
    return source + scaled(below, 255 - qAlpha(source));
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
    if (m_presenter && isVisible()
        && m_presenter->present(platform::windows::Presenter::pixelsOf(*this, devicePixelRatioF()),
            [this](QImage& picture) { compose(picture, true); })) {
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
    if (m_session)
        m_session->setShownSize(platform::windows::Presenter::pixelsOf(*this, devicePixelRatioF()));
}

// The corners and the edge are drawn once per size, and only the pixels they touch are kept:
// stroking and filling the curves with every frame costs many times more than those few pixels.
void CameraMirrorView::drawShapes(QSize pixels, double ratio)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(pixels) / ratio);
    const QPainterPath shape = Shapes::continuousRoundedRect(bounds, cornerRadius);
    QPainterPath all;
    all.addRect(bounds);
    QImage corners(pixels, QImage::Format_ARGB32_Premultiplied);
    corners.setDevicePixelRatio(ratio);
    corners.fill(Qt::transparent);
    QImage edge = corners.copy();
    {
        QPainter p(&corners);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(all.subtracted(shape), Qt::black);
    }
    {
        QPainter p(&edge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18), 1));
        p.drawPath(Shapes::continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    }
    m_touches.clear();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* cut = reinterpret_cast<const QRgb*>(corners.constScanLine(y));
        const auto* line = reinterpret_cast<const QRgb*>(edge.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(cut[x]) || line[x])
                m_touches.push_back(Touch{quint16(x), quint16(y), 255u - qAlpha(cut[x]), line[x]});
        }
    }
    m_shapesPixels = pixels;
    m_shapesRatio = ratio;
}

void CameraMirrorView::drawFrame(QImage& target, const QImage& frame)
{
    const int w = target.width(), h = target.height();
    if (frame.isNull()) {
        target.fill(Qt::black);
        return;
    }
    const double ratio = target.devicePixelRatio();
    const QRectF bounds(QPointF(0, 0), QSizeF(target.size()) / ratio);
    // Fill and crop, never letterbox: the larger of the two scales, centred.
    const double scale = std::max(double(w) / frame.width(), double(h) / frame.height());
    const QSizeF shown(w / scale, h / scale);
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
                reinterpret_cast<QRgb*>(target.scanLine(y)), w);
        return;
    }
    // Whatever the smoothed edges leave uncovered is black, as before the first frame.
    target.fill(Qt::black);
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    p.translate(bounds.width(), 0);
    p.scale(-1, 1);
    p.drawImage(bounds, frame, source);
}

void CameraMirrorView::compose(QImage& target, bool withButton)
{
    const double ratio = target.devicePixelRatio();
    if (m_shapesPixels != target.size() || m_shapesRatio != ratio)
        drawShapes(target.size(), ratio);
    drawFrame(target, m_session ? m_session->frame() : QImage());

    uchar* const bits = target.bits();
    const qsizetype line = target.bytesPerLine();
    for (const Touch& touch : m_touches) {
        QRgb& p = *reinterpret_cast<QRgb*>(bits + touch.y * line + touch.x * 4);
        p = over(touch.edge, touch.keep == 255 ? p : scaled(p, touch.keep));
    }
    if (!withButton)
        return;
    // Presented pictures pass Qt by, so the button the window would paint over them is drawn in.
    const double opacity = closeOpacity();
    if (m_buttonOpacity != opacity || m_button.devicePixelRatio() != ratio) {
        const int side = int(std::ceil(buttonSide * ratio));
        m_button = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_button.setDevicePixelRatio(ratio);
        m_button.fill(Qt::transparent);
        QPainter b(&m_button);
        paintCloseButton(b, QRectF(0, 0, buttonSide, buttonSide), opacity);
        m_buttonOpacity = opacity;
    }
    const int left = int(std::lround(m_close->x() * ratio)), top = int(std::lround(m_close->y() * ratio));
    for (int y = 0; y < m_button.height(); ++y) {
        if (top + y < 0 || top + y >= target.height())
            continue;
        const auto* from = reinterpret_cast<const QRgb*>(m_button.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(top + y));
        for (int x = 0; x < m_button.width(); ++x) {
            if (from[x] && left + x >= 0 && left + x < target.width())
                to[left + x] = over(from[x], to[left + x]);
        }
    }
}

void CameraMirrorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double ratio = p.device()->devicePixelRatioF();
    const QSize pixels = platform::windows::Presenter::pixelsOf(*this, ratio);
    if (m_canvas.size() != pixels || m_canvas.devicePixelRatio() != ratio) {
        m_canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_canvas.setDevicePixelRatio(ratio);
    }
    compose(m_canvas, false);
    // The corners stay clear whatever lies under them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(0, 0), m_canvas);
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
