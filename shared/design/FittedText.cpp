/*
 * Sets text at fractional sizes by measuring and drawing a whole-pixel font under a painter scale.
 * Each measure is taken in that font and multiplied by the ratio, and each width limit handed to
 * the font is divided by it. A single line goes through fitting, then cutToWidth, then drawLine.
 * Several lines go through block, which calls wrap at falling scales, and then drawBlock, which
 * must get the same width. Widths of single lines come from a small cache per thread that is
 * emptied when the font database changes.
 */
#include "shared/design/FittedText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace vesk {

FittedText::FittedText(QString text, TextStyle style) : m_text(std::move(text)), m_style(style) {}

WholePixelFont wholePixelFont(const TextStyle& style, double scale)
{
    const double exact = std::max(0.1, style.size * scale);
    // Rounding up keeps the ratio at or below 1, so glyphs are scaled down, not up. Size 13 at
    // scale 0.9 is exactly 11.7, set as 12 with a ratio of 0.975.
    const int whole = std::max(1, int(std::ceil(exact)));
    QFont font = Fonts::font(whole, style.weight, style.design);
    const double ratio = exact / whole;
    // The painter scale shrinks the spacing too, so it is divided out beforehand. With tracking
    // -0.65 in that case, -0.6 is set and -0.585 is drawn, which is -0.65 times 0.9.
    if (style.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * scale / ratio);
    return {font, ratio};
}

QStringList wrappedLines(const QString& text, const QFont& font, double width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, so the ellipsis shows that
        // something was left out. A limit below 1 never matches here and leaves the number of
        // lines unbounded.
        if (out.size() + 1 == lines) {
            out << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

namespace {

// Bumped whenever Qt's font database changes (a font added or removed): a line may then come out
// in another face, so widths measured before no longer hold.
std::atomic<quint64> fontGeneration{0};

quint64 currentFontGeneration()
{
    static std::mutex lock;
    static QPointer<QGuiApplication> watched;
    const std::lock_guard<std::mutex> guard(lock);
    // The pointer clears itself when the application is destroyed, so a successor is noticed even
    // at the same address. It gets its own connection, and the counter moves on so that older
    // widths are dropped.
    if (watched != qGuiApp) {
        watched = qGuiApp;
        ++fontGeneration;
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++fontGeneration; });
    }
    return fontGeneration.load();
}

// A line's width in a font. Shaping costs more than anything else in drawing a line, and views
// repaint the same lines over and over (a clock's date and zone each minute), so the last few
// widths are kept, for each thread.
double advance(const QFont& font, const QString& text)
{
    struct Measured {
        QFont font;
        QString text;
        double width;
    };
    constexpr std::size_t kept = 16;
    thread_local std::vector<Measured> recent;
    thread_local quint64 generation = 0;
    // The cache belongs to one thread and cannot be cleared from another, so each thread compares
    // generations at its next measurement.
    if (const quint64 now = currentFontGeneration(); now != generation) {
        recent.clear();
        generation = now;
    }
    const auto found =
        std::find_if(recent.begin(), recent.end(), [&](const Measured& m) { return m.text == text && m.font == font; });
    if (found != recent.end()) {
        // A hit moves to the front, which leaves the least recently used entry at the back, where
        // the trim below removes it.
        std::rotate(recent.begin(), found, found + 1);
        return recent.front().width;
    }
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    recent.insert(recent.begin(), {font, text, width});
    if (recent.size() > kept)
        recent.pop_back();
    return width;
}

} // namespace

double FittedText::width(double scale) const
{
    const Set set = setAt(scale);
    return advance(set.font, m_text) * set.ratio;
}

double FittedText::ascent(double scale) const
{
    const Set set = setAt(scale);
    return QFontMetricsF(set.font).ascent() * set.ratio;
}

double FittedText::descent(double scale) const
{
    const Set set = setAt(scale);
    return QFontMetricsF(set.font).descent() * set.ratio;
}

double FittedText::capHeight(double scale) const
{
    const Set set = setAt(scale);
    return QFontMetricsF(set.font).capHeight() * set.ratio;
}

namespace {

// The scale a line fits a width at, with its width there: shaping a line costs more than the rest
// of a draw, so a draw measures it once and paints it once.
struct Fit {
    double scale;
    double width;
};

Fit fitting(const FittedText& text, double available)
{
    const double natural = text.width(1);
    // The second test keeps a text of no width, such as an empty one, out of the division below.
    if (natural <= available || natural <= 0)
        return {1, natural};
    const double minimum = text.style().minimumScale;
    // The first guess assumes width grows in step with size. A line of 100 in a space of 80 gives
    // 0.8; with a minimum of 0.9 it stays at 0.9 and is left too wide, for cutToWidth to shorten.
    double scale = std::max(minimum, available / natural);
    double width = text.width(scale);
    // Whole-pixel hinting makes width not quite linear in size: step down until it fits.
    while (scale > minimum && width > available) {
        scale = std::max(minimum, scale - 0.01);
        width = text.width(scale);
    }
    return {scale, width};
}

// `line` whole, or cut with an ellipsis to `maxWidth`; `measured` is its width at `set` when known.
QString cutToWidth(
    const QString& line, const WholePixelFont& set, double maxWidth, std::optional<double> measured = std::nullopt)
{
    const QFontMetricsF metrics(set.font);
    // The small allowance keeps rounding error from cutting a line that was scaled to fit exactly.
    if ((measured ? *measured : metrics.horizontalAdvance(line) * set.ratio) <= maxWidth + 0.01)
        return line;
    // The font measures before the painter scale, so the limit is converted to its units: 100 at a
    // ratio of 0.975 leaves room for about 102.6.
    return metrics.elidedText(line, Qt::ElideRight, maxWidth / set.ratio);
}

void drawLine(
    QPainter& painter, const QString& shown, QPointF baselineStart, const WholePixelFont& set, const QColor& color)
{
    painter.save();
    // Moving before scaling keeps the start point in the caller's coordinates; the other way round
    // it would be scaled as well.
    painter.translate(baselineStart);
    painter.scale(set.ratio, set.ratio);
    painter.setFont(set.font);
    painter.setPen(color);
    painter.drawText(QPointF(0, 0), shown);
    painter.restore();
}

} // namespace

double FittedText::scaleFor(double available) const
{
    return fitting(*this, available).scale;
}

QString FittedText::shown(double width) const
{
    // Follows the same fit and cut as draw and drawAtBaseline, so the string matches what they
    // paint at this width.
    const Fit fit = fitting(*this, width);
    return cutToWidth(m_text, setAt(fit.scale), width, fit.width);
}

void FittedText::paintLine(QPainter& painter, const QString& line, QPointF baselineStart, double maxWidth, double scale,
    const QColor& color) const
{
    const Set set = setAt(scale);
    drawLine(painter, cutToWidth(line, set, maxWidth), baselineStart, set, color);
}

QRectF FittedText::draw(QPainter& painter, const QRectF& box, const QColor& color, Qt::Alignment alignment) const
{
    const Fit fit = fitting(*this, box.width());
    const Set set = setAt(fit.scale);
    const QFontMetricsF metrics(set.font);
    // A line still too wide at its minimum scale will be cut, so it is placed and reported as if
    // it filled the box.
    const double w = std::min(fit.width, box.width());
    const double a = metrics.ascent() * set.ratio, d = metrics.descent() * set.ratio;
    double x = box.left();
    if (alignment & Qt::AlignHCenter)
        x = box.center().x() - w / 2.0;
    else if (alignment & Qt::AlignRight)
        x = box.right() - w;
    const double top = box.center().y() - (a + d) / 2.0;
    drawLine(painter, cutToWidth(m_text, set, box.width(), fit.width), QPointF(x, top + a), set, color);
    return QRectF(x, top, w, a + d);
}

void FittedText::drawAtBaseline(
    QPainter& painter, double x, double baseline, double maxWidth, const QColor& color) const
{
    const Fit fit = fitting(*this, maxWidth);
    const Set set = setAt(fit.scale);
    drawLine(painter, cutToWidth(m_text, set, maxWidth, fit.width), QPointF(x, baseline), set, color);
}

QStringList FittedText::wrap(double scale, double width, int lines, bool breakWords, bool* fits) const
{
    const Set set = setAt(scale);
    const double w = width / set.ratio;
    const QFontMetricsF metrics(set.font);
    QTextLayout layout(m_text, set.font);
    QTextOption option;
    option.setWrapMode(breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList out;
    *fits = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(w);
        // Measuring all that is left, not just what this line holds, is how block learns that the
        // text needs a smaller scale.
        if (out.size() + 1 == lines) {
            // The last line holds the rest; painting cuts it.
            const QString rest = m_text.mid(line.textStart()).trimmed();
            *fits = *fits && metrics.horizontalAdvance(rest) <= w + 0.01;
            out << rest;
            break;
        }
        // Plain word wrap lets a word longer than the line stick out, which counts as not fitting
        // even when the number of lines is enough.
        if (line.naturalTextWidth() > w + 0.01)
            *fits = false;
        out << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

FittedText::Block FittedText::block(double width, int lines) const
{
    // At least one line is needed for wrap to reach its last-line case, the only place where it
    // stops early and checks the remaining text.
    lines = std::max(1, lines);
    Block result;
    bool fits = false;
    double scale = 1;
    // Tries full size first and goes down by 0.01, wrapping afresh each time because the breaks
    // move with the size. A minimum of 0.98 gives at most three tries: 1, 0.99 and 0.98.
    for (;; scale = std::max(m_style.minimumScale, scale - 0.01)) {
        result.lines = wrap(scale, width, lines, false, &fits);
        if (fits || scale <= m_style.minimumScale)
            break;
    }
    // Words are broken only once shrinking has run out. The last line may still be too wide and is
    // stored uncut in the block.
    if (!fits)
        result.lines = wrap(scale, width, lines, true, &fits);
    const Set set = setAt(scale);
    const QFontMetricsF metrics(set.font);
    result.scale = scale;
    result.lineHeight = metrics.lineSpacing() * set.ratio;
    result.ascent = metrics.ascent() * set.ratio;
    return result;
}

void FittedText::drawBlock(
    QPainter& painter, QPointF topLeft, const Block& block, double width, const QColor& color) const
{
    double baseline = topLeft.y() + block.ascent;
    for (const QString& line : block.lines) {
        // Each line is checked against the width again here, and this is where an overlong last
        // line gets its ellipsis.
        paintLine(painter, line, QPointF(topLeft.x(), baseline), width, block.scale, color);
        baseline += block.lineHeight;
    }
}

} // namespace vesk
