/*
 * Draws a weather symbol in its own colours and, in the light scheme, a blurred black copy of it
 * underneath. Painting asks shadow() for that copy, which draws the symbol in black on a larger
 * image, blurs its alpha and keeps the result until the symbol name or the pixel scale changes.
 * The image is built in device pixels but placed in points, so its margin is worked out once in
 * each unit.
 */
#include "app/services/weather/WeatherSymbol.h"

#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace vesk {

namespace {

// A Gaussian blur of the image's alpha, in place, with sigma `sigma` pixels.
void blurAlpha(QImage& image, double sigma)
{
    if (sigma <= 0)
        return;
    // Three sigmas on each side hold nearly all of the curve: at sigma 0.8 the radius is ceil(2.4)
    // = 3 and the kernel has 7 weights. Dividing them by their sum keeps the alpha inside a solid
    // area unchanged.
    const int radius = int(std::ceil(sigma * 3));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    const int w = image.width(), h = image.height();
    std::vector<double> alpha(std::size_t(w) * h), pass(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y) * w + x] = qAlpha(line[x]);
    }
    // Rows first, then the columns of that result: two one-dimensional passes give the same blur
    // as a square kernel with far fewer reads. Neighbours outside the image are skipped and so
    // count as transparent.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radius; i <= radius; ++i)
                if (const int xx = x + i; xx >= 0 && xx < w)
                    v += kernel[i + radius] * alpha[std::size_t(y) * w + xx];
            pass[std::size_t(y) * w + x] = v;
        }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radius; i <= radius; ++i)
                if (const int yy = y + i; yy >= 0 && yy < h)
                    v += kernel[i + radius] * pass[std::size_t(yy) * w + x];
            line[x] = qPremultiply(qRgba(0, 0, 0, int(std::lround(std::clamp(v, 0.0, 255.0)))));
        }
    }
}

} // namespace

WeatherSymbol::WeatherSymbol(double pointSize, QWidget* parent) : QWidget(parent), m_pointSize(pointSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WeatherSymbol::setSymbol(const QString& name)
{
    if (name == m_symbol)
        return;
    m_symbol = name;
    update();
}

QSize WeatherSymbol::sizeHint() const
{
    const int side = int(std::ceil(Symbols::side(m_pointSize)));
    return {side, side};
}

QImage WeatherSymbol::shadow(double scale) const
{
    // setSymbol does not clear the old image; the name stored beside it simply stops matching
    // here.
    if (m_shadowSymbol == m_symbol && m_shadowScale == scale && !m_shadow.isNull())
        return m_shadow;
    // The shadow's blur reaches past the symbol, so its image has a margin of three sigmas.
    const double sigma = shadowRadius / 2 * scale;
    const int margin = int(std::ceil(sigma * 3)) + 1;
    const QSize pixels(int(std::ceil(width() * scale)) + 2 * margin, int(std::ceil(height() * scale)) + 2 * margin);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(painter, m_symbol, QRectF(margin, margin, width() * scale, height() * scale), Qt::black);
    }
    blurAlpha(image, sigma);
    image.setDevicePixelRatio(scale);
    m_shadow = image;
    m_shadowSymbol = m_symbol;
    m_shadowScale = scale;
    return m_shadow;
}

void WeatherSymbol::paintEvent(QPaintEvent*)
{
    if (m_symbol.isEmpty())
        return;
    const Environment environment = ViewEnvironment::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (environment.scheme == ColorScheme::light) {
        const double scale = devicePixelRatioF();
        const QImage image = shadow(scale);
        // Turns the pixel margin back into points: a 20-point widget at scale 2 has an image 40 +
        // 2 * 4 = 48 pixels wide, and (48 / 2 - 20) / 2 gives 2 points.
        const double margin = (image.width() / scale - width()) / 2;
        painter.setOpacity(shadowOpacity);
        painter.drawImage(QPointF(-margin, -margin), image);
        painter.setOpacity(1);
    }
    Symbols::drawMulticolor(painter, m_symbol, QRectF(rect()), Finish::text(environment.scheme));
}

} // namespace vesk
