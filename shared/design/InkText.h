#pragma once

#include "shared/design/FittedText.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

namespace platform::clock {
class Clock;
}

namespace vesk {

class NumericRoll;

// One line of text with an optional system symbol before it, in the window's primary or secondary
// ink, its accent, or a colour of its own. It keeps its natural width: a long text is never cut. A
// symbol without a text fills the largest square of the view.
class InkText : public QWidget {
    Q_OBJECT

public:
    enum class Ink { primary, secondary, accent };

    InkText(
        const QString& symbol, const QString& text, TextStyle style, Ink ink = Ink::primary, QWidget* parent = nullptr);
    ~InkText() override;

    // Digits of one width from now on, so a changing figure keeps its columns. With a clock, a
    // change of text shown on screen rolls on its frames, as a counter counting up; none under the
    // window's reduce motion.
    void setNumeric(platform::clock::Clock* rollOn = nullptr);
    // Absent until the text is numeric.
    const NumericRoll* numeric() const { return m_numeric.get(); }

    QString symbol() const { return m_symbol; }
    QString text() const { return m_text.text(); }
    const TextStyle& style() const { return m_text.style(); }
    void set(const QString& symbol, const QString& text);
    void setText(const QString& text) { set(m_symbol, text); }
    void setSymbol(const QString& symbol) { set(symbol, m_text.text()); }
    // The space between the symbol and the text; 0.4 of the type size unless set.
    void setGap(double gap);
    void setColor(std::optional<QColor> color);
    QColor color() const;
    // The symbol in another ink than the text.
    void setSymbolInk(Ink ink);
    QColor symbolColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colorOf(Ink ink) const;
    double symbolWidth() const;

    QString m_symbol;
    FittedText m_text;
    Ink m_ink;
    std::optional<Ink> m_symbolInk;
    std::optional<double> m_gap;
    std::optional<QColor> m_color;
    std::unique_ptr<NumericRoll> m_numeric;
};

} // namespace vesk
