#include "app/music/MusicSignalBars.h"

#include "shared/design/Accessibility.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace vesk {

MusicSignalBars::MusicSignalBars(platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_animator(clock)
{
    hideFromAccessibility(*this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

SignalBarsGeometry MusicSignalBars::geometry() const
{
    return SignalBarsGeometry{double(width()), double(height())};
}

double MusicSignalBars::shownScale(int i) const
{
    const std::size_t bar = std::size_t(i);
    if (m_motionRun != 0 && bar < m_wave.size())
        return m_wave[bar].value(m_waveAt);
    return bar < m_scales.size() ? m_scales[bar] : 0;
}

void MusicSignalBars::configure(bool active, Levels levels)
{
    const bool motion = !levels && active;
    const bool restart = active != m_active || motion != m_motion;
    const bool dimmed = active != m_active;
    m_active = active;
    m_values = std::move(levels);
    m_motion = motion;
    if (restart)
        stopMotion();
    if (dimmed)
        update();
    updateGeometry(restart);
}

void MusicSignalBars::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size() == m_laidOutSize)
        return;
    m_laidOutSize = event->size();
    updateGeometry(true);
}

void MusicSignalBars::updateGeometry(bool restartMotion)
{
    const SignalBarsGeometry bars = geometry();
    if (!bars.drawable())
        return;
    std::optional<std::span<const float>> values;
    if (m_values)
        values = std::span<const float>(*m_values);
    bool changed = restartMotion;
    for (int i = 0; i < SignalBarsGeometry::barCount; ++i) {
        const double scale = bars.scale(values, i, m_active);
        changed = changed || scale != m_scales[std::size_t(i)];
        m_scales[std::size_t(i)] = scale;
    }
    // Measured levels repaint only when a bar moves.
    if (changed)
        update();
    if (!m_motion || (!restartMotion && m_motionRun != 0))
        return;
    stopMotion();
    m_wave.clear();
    for (int i = 0; i < SignalBarsGeometry::barCount; ++i) {
        const auto values = bars.motion(i);
        m_wave.emplace_back(std::vector<double>(values.begin(), values.end()), SignalBarsGeometry::motionDuration,
            Keyframes::Mode::cubic);
    }
    // One loop of time drives all 17 bars, sampled no more often than they may be redrawn rather
    // than at every display frame, so a sample costs at most one repaint; a sample in which no bar
    // moves by a pixel costs none.
    m_drawn = drawnHeights();
    m_lastMotionRedraw.reset();
    m_motionRun = m_animator.repeat(
        Keyframes({0, SignalBarsGeometry::motionDuration}, SignalBarsGeometry::motionDuration),
        [this](double at) {
            m_waveAt = at;
            const double now = m_clock.uptime();
            if (m_lastMotionRedraw && now - *m_lastMotionRedraw < motionFrameInterval - 1e-6)
                return;
            const auto heights = drawnHeights();
            if (heights == m_drawn)
                return;
            m_drawn = heights;
            m_lastMotionRedraw = now;
            ++m_motionRedraws;
            update();
        },
        motionFrameInterval);
}

std::array<int, SignalBarsGeometry::barCount> MusicSignalBars::drawnHeights() const
{
    const double pixels = geometry().height * devicePixelRatioF();
    std::array<int, SignalBarsGeometry::barCount> heights{};
    for (int i = 0; i < SignalBarsGeometry::barCount; ++i)
        heights[std::size_t(i)] = int(std::lround(pixels * shownScale(i)));
    return heights;
}

void MusicSignalBars::stopMotion()
{
    if (m_motionRun != 0)
        m_animator.cancel(m_motionRun);
    m_motionRun = 0;
    m_waveAt = 0;
}

void MusicSignalBars::paintEvent(QPaintEvent*)
{
    const SignalBarsGeometry bars = geometry();
    if (!bars.drawable())
        return;
    const bool dark = ViewEnvironment::of(this).scheme == ColorScheme::dark;
    const float level = dark ? 0.965f : 0.07f;
    const QColor ink = QColor::fromRgbF(level, level, level, m_active ? 0.85f : 0.28f);
    QPainter painter(this);
    const double w = bars.barWidth();
    const double h = bars.height;
    const double ratio = painter.device()->devicePixelRatioF();
    const auto drawBar = [&](QPainter& on, double shown) {
        on.setRenderHint(QPainter::Antialiasing);
        on.setPen(Qt::NoPen);
        on.setBrush(ink);
        const double radius = std::min(w, shown) / 2;
        return [&on, radius](const QRectF& bar) { on.drawRoundedRect(bar, radius, radius); };
    };
    const auto barRect = [&](int i, double shown) {
        return QRectF(bars.centreX(i) - w / 2, (h - shown) / 2, w, shown);
    };
    // Each bar grows and shrinks about the vertical middle, in whole pixels.
    const auto shownAt = [&](int i) { return std::round(h * shownScale(i) * ratio) / ratio; };

    // Rounding seventeen bars at every frame of the motion cost more than the rest of a paint: each
    // bar is drawn once per height into a picture at its place in whole device pixels, which blends
    // onto the window as the bar drawn there would. Where the painter does not map points to whole
    // pixels (a scaled host), the bars are drawn as they are.
    const QTransform device = painter.deviceTransform();
    const double pixels = device.m11();
    const bool whole = device.type() <= QTransform::TxScale && pixels > 0 && device.m22() == pixels
        && device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy());
    if (!whole) {
        for (int i = 0; i < SignalBarsGeometry::barCount; ++i) {
            const double shown = shownAt(i);
            drawBar(painter, shown)(barRect(i, shown));
        }
        return;
    }
    const PictureKey key{ink.rgba(), size(), ratio, pixels};
    if (!(key == m_pictureKey)) {
        m_pictureKey = key;
        m_pictures.clear();
    }
    for (int i = 0; i < SignalBarsGeometry::barCount; ++i) {
        const double shown = shownAt(i);
        auto [it, added] = m_pictures.try_emplace({i, int(std::lround(shown * pixels))});
        auto& [at, picture] = it->second;
        if (added) {
            const QRectF bar = barRect(i, shown);
            const QRectF inPixels(bar.topLeft() * pixels, bar.size() * pixels);
            at = QPoint(int(std::floor(inPixels.left())) - 1, int(std::floor(inPixels.top())) - 1);
            const QPoint end(int(std::ceil(inPixels.right())) + 1, int(std::ceil(inPixels.bottom())) + 1);
            picture = QImage(QSize(end.x() - at.x(), end.y() - at.y()), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(pixels);
            picture.fill(Qt::transparent);
            QPainter canvas(&picture);
            canvas.translate(-QPointF(at) / pixels);
            drawBar(canvas, shown)(bar);
        }
        painter.drawImage(QPointF(at) / pixels, picture);
    }
}

} // namespace vesk
