#pragma once

#include "shared/design/FittedText.h"

#include <QWidget>

#include <optional>

namespace vesk {

// A text view of one or several lines that shrinks to its style's minimum scale before it is cut.
// It draws in the window's primary or secondary ink, or in a colour of its own.
class FittedLabel : public QWidget {
    Q_OBJECT

public:
    enum class Ink { primary, secondary };

    FittedLabel(const QString& text, TextStyle style, int lines = 1, QWidget* parent = nullptr);
    FittedLabel(const QString& text, TextStyle style, Ink ink, int lines = 1, QWidget* parent = nullptr);

    QString text() const { return m_text.text(); }
    void setText(const QString& text);
    const TextStyle& style() const { return m_text.style(); }
    int lines() const { return m_lines; }
    void setInk(Ink ink);
    Ink ink() const { return m_ink; }
    // A fixed colour in place of the ink; none goes back to the ink.
    void setColor(std::optional<QColor> color);
    QColor color() const;
    // The lines as drawn at the current size, and their scale: a label held lower than its lines
    // need shows the whole lines its height holds, the last one cut.
    FittedText::Block block() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_lines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FittedText m_text;
    int m_lines;
    Ink m_ink = Ink::primary;
    std::optional<QColor> m_color;
};

} // namespace vesk
