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

// A system symbol followed by one line of text, in the window's primary or secondary ink or a
// colour of its own. It keeps its natural width: a long text is never cut.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    enum class Ink { primary, secondary };

    SymbolLabel(
        const QString& symbol, const QString& text, TextStyle style, Ink ink = Ink::primary, QWidget* parent = nullptr);
    ~SymbolLabel() override;

    // Digits of one width from now on, so a changing figure keeps its columns. With a clock, a
    // change of text shown on screen rolls on its frames, as a counter counting up; none under the
    // window's reduce motion.
    void setNumeric(platform::clock::Clock* rollOn = nullptr);
    // Absent until the label is numeric.
    const NumericRoll* numeric() const { return m_numeric.get(); }

    QString symbol() const { return m_symbol; }
    QString text() const { return m_text.text(); }
    void set(const QString& symbol, const QString& text);
    void setColor(std::optional<QColor> color);
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double gap() const { return m_text.style().size * 0.4; }

    QString m_symbol;
    FittedText m_text;
    Ink m_ink;
    std::optional<QColor> m_color;
    std::unique_ptr<NumericRoll> m_numeric;
};

} // namespace vesk
