#pragma once

#include "shared/design/Fonts.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vesk {

// How one line of text is set.
struct TextStyle {
    double size = 13; // points, fractions allowed
    QFont::Weight weight = QFont::Normal;
    Fonts::Design design = Fonts::Design::standard;
    double tracking = 0;     // letter spacing in points
    double minimumScale = 1; // how far the line may shrink to fit its box
};

// A style's font at a whole pixel size, and the painter scale that brings it to the style's exact
// size times `scale`: Qt sets fonts in whole pixels only.
struct WholePixelFont {
    QFont font;
    double ratio;
};
WholePixelFont wholePixelFont(const TextStyle& style, double scale = 1);

// The lines `text` wraps into at `width`, at most `lines`, the last kept one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int lines);

// One line of text that shrinks down to its minimum scale to fit a width, and past that is cut
// with an ellipsis. Sizes are exact to fractions of a point.
class FittedText {
public:
    FittedText(QString text, TextStyle style);

    const QString& text() const { return m_text; }
    const TextStyle& style() const { return m_style; }

    // The scale (minimum scale to 1) at which the line fits `width`.
    double scaleFor(double width) const;
    double width(double scale = 1) const;
    double ascent(double scale = 1) const;
    double descent(double scale = 1) const;
    double capHeight(double scale = 1) const;
    double height(double scale = 1) const { return ascent(scale) + descent(scale); }

    // Draws the line fitted into `box`, aligned horizontally by `alignment` and centred vertically
    // on its ascent and descent. Returns the rectangle the glyph line occupies.
    QRectF draw(
        QPainter& painter, const QRectF& box, const QColor& color, Qt::Alignment alignment = Qt::AlignCenter) const;
    // Draws the line with its first baseline at `baseline`, starting at `x` (leading alignment),
    // fitted to `maxWidth`.
    void drawAtBaseline(QPainter& painter, double x, double baseline, double maxWidth, const QColor& color) const;
    // The line as drawn into `width`: whole, or cut with an ellipsis.
    QString shown(double width) const;

    // Several lines: the text wraps at word boundaries into at most `lines` lines of `width`,
    // shrinking down to its minimum scale until it fits them; past that a word too long for a line
    // breaks inside and the last line is cut with an ellipsis.
    struct Block {
        double scale = 1;
        QStringList lines;
        double lineHeight = 0; // from one baseline to the next
        double ascent = 0;
        double height() const { return lineHeight * double(lines.size()); }
    };
    Block block(double width, int lines) const;
    // Draws a block with its first line's top at `topLeft`, leading aligned.
    void drawBlock(QPainter& painter, QPointF topLeft, const Block& block, double width, const QColor& color) const;

private:
    using Set = WholePixelFont;
    Set setAt(double scale) const { return wholePixelFont(m_style, scale); }
    void paintLine(QPainter& painter, const QString& line, QPointF baselineStart, double maxWidth, double scale,
        const QColor& color) const;
    // The lines at `scale`; `fits` tells whether the whole text went into them uncut.
    QStringList wrap(double scale, double width, int lines, bool breakWords, bool* fits) const;

    QString m_text;
    TextStyle m_style;
};

} // namespace vesk
