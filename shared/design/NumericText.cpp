/*
 * Lays text out with its digits in cells of equal width, and rolls from one such text to the next.
 * NumericText splits a string once into pieces with fixed x positions; NumericRoll holds the old
 * and the new text and a progress between them. The animator moves the progress and reports each
 * step through the callback, whose owner repaints; drawn then turns the progress into offsets and
 * opacities.
 */
#include "shared/design/NumericText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace vesk {

namespace {

bool isDigit(const QString& piece)
{
    return piece.size() == 1 && piece.front().isDigit();
}

} // namespace

NumericText::NumericText(QString text, TextStyle style) : m_text(std::move(text)), m_style(style)
{
    const WholePixelFont set = wholePixelFont(m_style);
    const QFontMetricsF metrics(set.font);
    double widest = 0;
    // The widest of the ten digits sets the cell. Metrics are taken at the font's own size and
    // brought to the style's by the ratio.
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    m_digit = widest * set.ratio;
    m_ascent = metrics.ascent() * set.ratio;
    m_descent = metrics.descent() * set.ratio;

    double x = 0;
    QString run;
    const auto endRun = [&] {
        if (run.isEmpty())
            return;
        m_pieces.push_back({run, x});
        x += metrics.horizontalAdvance(run) * set.ratio;
        run.clear();
    };
    // Each digit is a piece of its own, while other characters gather into runs. With cells 10
    // wide, "12%" becomes "1" at 0, "2" at 10 and "%" at 20.
    for (const QChar c : m_text) {
        if (!c.isDigit()) {
            run += c;
            continue;
        }
        endRun();
        m_pieces.push_back({QString(c), x});
        // QChar also counts digits of other scripts, which may be wider than the cell; such a
        // digit takes its own width so the next piece does not overlap it.
        x += std::max(m_digit, metrics.horizontalAdvance(c) * set.ratio);
    }
    endRun();
    m_width = x;
}

void NumericText::drawPiece(
    QPainter& painter, const Piece& piece, QPointF baselineStart, const QColor& color, QPointF offset) const
{
    const WholePixelFont set = wholePixelFont(m_style);
    double x = piece.x;
    // A digit sits in the middle of its cell.
    if (isDigit(piece.text))
        x += std::max(0.0, m_digit - QFontMetricsF(set.font).horizontalAdvance(piece.text) * set.ratio) / 2;
    painter.save();
    // Moved first and scaled after, so the position stays in the caller's units and only the
    // glyphs are scaled.
    painter.translate(baselineStart + QPointF(x, 0) + offset);
    painter.scale(set.ratio, set.ratio);
    painter.setFont(set.font);
    painter.setPen(color);
    painter.drawText(QPointF(0, 0), piece.text);
    painter.restore();
}

void NumericText::draw(QPainter& painter, QPointF baselineStart, const QColor& color) const
{
    for (const Piece& piece : m_pieces)
        drawPiece(painter, piece, baselineStart, color);
}

Timing NumericRoll::timing()
{
    // Critically damped: a quick settle with no bounce past the line.
    return Timing::spring(0.25, 1);
}

NumericRoll::NumericRoll(
    TextStyle style, platform::clock::Clock* clock, std::function<bool()> reduceMotion, std::function<void()> changed)
    : m_from({}, style),
      m_to({}, style),
      m_changed(std::move(changed)),
      m_animator(clock ? std::make_unique<Animator>(*clock, std::move(reduceMotion)) : nullptr)
{}

NumericRoll::~NumericRoll() = default;

void NumericRoll::setText(const QString& text, bool animated)
{
    if (text == m_to.text())
        return;
    // A roll still under way is cancelled first, or its steps would go on writing the progress of
    // the new one.
    if (m_animator && m_running)
        m_animator->cancel(m_running);
    m_running = 0;
    // An interrupted roll starts over from the text it was heading for, not from the half-way
    // picture.
    m_from = m_to;
    m_to = NumericText(text, m_to.style());
    m_progress = 1;
    if (!animated || !m_animator || m_from.text().isEmpty())
        return;
    m_progress = 0;
    const int id = m_animator->animate(
        0, 1, timing(),
        [this](double progress) {
            m_progress = progress;
            if (m_changed)
                m_changed();
        },
        [this] {
            m_running = 0;
            m_progress = 1;
            if (m_changed)
                m_changed();
        });
    // Under reduce motion the roll ended inside the call.
    if (id && m_progress < 1)
        m_running = id;
}

double NumericRoll::width() const
{
    // The wider text counts while both are shown: going from "9" to "10" needs room for two digits
    // from the start.
    return rolling() ? std::max(m_from.width(), m_to.width()) : m_to.width();
}

std::vector<NumericRoll::Drawn> NumericRoll::drawn() const
{
    std::vector<Drawn> out;
    if (!rolling()) {
        for (const auto& piece : m_to.pieces())
            out.push_back({piece});
        return out;
    }
    // Only the opacity is clamped; the offsets below follow the progress as the animator gives it.
    const double shown = std::clamp(m_progress, 0.0, 1.0);
    const double rise = std::max(m_from.ascent(), m_to.ascent());
    const auto& from = m_from.pieces();
    const auto& to = m_to.pieces();
    // Pieces are paired by index from the left. From "41%" to "42%" the "4" and the "%" stay put
    // while "1" gives way to "2". With a rise of 12 and progress 0.25, the "1" stands 3 above the
    // line at opacity 0.75 and the "2" 9 below it at 0.25.
    for (std::size_t i = 0; i < std::max(from.size(), to.size()); ++i) {
        const bool hasOld = i < from.size(), hasNew = i < to.size();
        if (hasOld && hasNew && from[i] == to[i]) {
            out.push_back({to[i]});
            continue;
        }
        if (hasOld)
            out.push_back({from[i], -m_progress * rise, 1 - shown});
        if (hasNew)
            out.push_back({to[i], (1 - m_progress) * rise, shown});
    }
    return out;
}

void NumericRoll::draw(QPainter& painter, QPointF baselineStart, const QColor& color) const
{
    for (const Drawn& d : drawn()) {
        if (d.opacity <= 0)
            continue;
        QColor faded = color;
        // Multiplied with the colour's own alpha, so a translucent ink keeps its strength in
        // proportion during the roll.
        faded.setAlphaF(float(color.alphaF() * d.opacity));
        // Both texts share the style, so either lays a piece out the same way.
        m_to.drawPiece(painter, d.piece, baselineStart, faded, {0, d.y});
    }
}

} // namespace vesk
