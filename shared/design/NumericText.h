#pragma once

#include "shared/design/Animation.h"
#include "shared/design/FittedText.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace vesk {

// One line of text whose digits all take the advance of the widest digit, so a changing figure
// keeps its width and its columns (Qt cannot switch on a font's tabular figures). The other
// characters keep the font's own spacing.
class NumericText {
public:
    // A digit, or a run of other characters, and where it starts on the line.
    struct Piece {
        QString text;
        double x = 0;
        bool operator==(const Piece&) const = default;
    };

    explicit NumericText(QString text = {}, TextStyle style = {});

    const QString& text() const { return m_text; }
    const TextStyle& style() const { return m_style; }
    const std::vector<Piece>& pieces() const { return m_pieces; }
    // The advance every digit takes.
    double digitAdvance() const { return m_digit; }
    double width() const { return m_width; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double height() const { return m_ascent + m_descent; }

    // Draws one piece with the line's baseline starting at `baselineStart`, moved by `offset`.
    void drawPiece(
        QPainter& painter, const Piece& piece, QPointF baselineStart, const QColor& color, QPointF offset = {}) const;
    void draw(QPainter& painter, QPointF baselineStart, const QColor& color) const;

private:
    QString m_text;
    TextStyle m_style;
    std::vector<Piece> m_pieces;
    double m_digit = 0;
    double m_width = 0;
    double m_ascent = 0;
    double m_descent = 0;
};

// A numeric text that rolls to each new text as a counter counting up: the pieces that changed
// leave upwards and fade while their replacements come in from below; pieces that stay where they
// were stand still. Without a clock, under reduce motion or from an empty text, the new text shows
// at once. The clock's frames are asked for only while a roll runs.
class NumericRoll {
public:
    // One piece as it is drawn now: moved from its place on the line and faded.
    struct Drawn {
        NumericText::Piece piece;
        double y = 0; // from the baseline, down positive
        double opacity = 1;
    };

    static Timing timing();

    // `changed` runs on every frame of a roll and when it ends.
    NumericRoll(TextStyle style, platform::clock::Clock* clock, std::function<bool()> reduceMotion,
        std::function<void()> changed);
    ~NumericRoll();
    NumericRoll(const NumericRoll&) = delete;
    NumericRoll& operator=(const NumericRoll&) = delete;

    // The text it shows, or rolls to.
    const NumericText& text() const { return m_to; }
    void setText(const QString& text, bool animated = true);
    bool rolling() const { return m_running != 0; }
    // The wider of the two texts while rolling, so neither is cut.
    double width() const;

    std::vector<Drawn> drawn() const;
    void draw(QPainter& painter, QPointF baselineStart, const QColor& color) const;

private:
    NumericText m_from;
    NumericText m_to;
    double m_progress = 1;
    std::function<void()> m_changed;
    std::unique_ptr<Animator> m_animator; // none without a clock
    int m_running = 0;
};

} // namespace vesk
