/*
 * Shows a symbol and a line of text as one widget that sizes itself to its contents. A change
 * passes through set, which refits the text, hands it to the roll if there is one, and then asks
 * for a new layout and a repaint. sizeHint and paintEvent both take the text's left edge from
 * symbolWidth, so the measured and the painted layouts agree. Colours are looked up from the
 * window's environment at paint time and not stored.
 */
#include "shared/design/InkText.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/NumericText.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

InkText::InkText(const QString& symbol, const QString& text, TextStyle style, Ink ink, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_text(text, style), m_ink(ink)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

InkText::~InkText() = default;

void InkText::setNumeric(platform::clock::Clock* rollOn)
{
    // The roll takes over the style and is then given the present text without animation, so
    // turning a text numeric does not itself roll.
    m_numeric = std::make_unique<NumericRoll>(m_text.style(), rollOn, ViewEnvironment::reduceMotionOf(this), [this] {
        // The width changes when a roll starts and when it ends.
        if (!m_numeric->rolling())
            updateGeometry();
        update();
    });
    m_numeric->setText(m_text.text(), false);
    updateGeometry();
    update();
}

void InkText::set(const QString& symbol, const QString& text)
{
    if (symbol == m_symbol && text == m_text.text())
        return;
    m_symbol = symbol;
    m_text = FittedText(text, m_text.style());
    // The roll must have the new text before updateGeometry, because sizeHint reads its width. A
    // hidden view takes the text at once. If only the symbol changed, the roll sees an equal text
    // and carries on undisturbed.
    if (m_numeric)
        m_numeric->setText(text, isVisible());
    setAccessibleName(text);
    updateGeometry();
    update();
}

void InkText::setGap(double gap)
{
    m_gap = gap;
    updateGeometry();
    update();
}

void InkText::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void InkText::setSymbolInk(Ink ink)
{
    m_symbolInk = ink;
    update();
}

QColor InkText::colorOf(Ink ink) const
{
    const Environment environment = ViewEnvironment::of(this);
    switch (ink) {
    case Ink::primary:
        return Finish::text(environment.scheme);
    case Ink::secondary:
        return Finish::secondary(environment.scheme);
    case Ink::accent:
        return accent(environment.finish, environment.scheme);
    }
    return Finish::text(environment.scheme);
}

QColor InkText::color() const
{
    return m_color ? *m_color : colorOf(m_ink);
}

QColor InkText::symbolColor() const
{
    return m_symbolInk ? colorOf(*m_symbolInk) : color();
}

double InkText::symbolWidth() const
{
    if (m_symbol.isEmpty())
        return 0;
    const double side = Symbols::side(m_text.style().size);
    if (m_text.text().isEmpty())
        return side;
    // The gap counts only when both parts are there. At a type size of 20 with no gap set, the
    // text starts 8 after the symbol.
    return side + m_gap.value_or(m_text.style().size * 0.4);
}

QSize InkText::sizeHint() const
{
    const double side = m_symbol.isEmpty() ? 0 : Symbols::side(m_text.style().size);
    const double text = m_text.text().isEmpty() ? 0 : (m_numeric ? m_numeric->width() : m_text.width());
    const double height = m_text.text().isEmpty() ? side : std::max(side, m_text.height());
    // Rounded up, since a fraction lost here would leave the text less than its natural width.
    return {int(std::ceil(symbolWidth() + text)), int(std::ceil(height))};
}

void InkText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_text.text().isEmpty()) {
        if (!m_symbol.isEmpty())
            Symbols::draw(painter, m_symbol, bounds, symbolColor(), m_text.style().weight);
        return;
    }
    if (!m_symbol.isEmpty()) {
        const double side = Symbols::side(m_text.style().size);
        Symbols::draw(
            painter, m_symbol, QRectF(0, (height() - side) / 2, side, side), symbolColor(), m_text.style().weight);
    }
    const double x = symbolWidth();
    // Centres the line's height, then goes down by the ascent: in a view 30 high, a text 20 high
    // with ascent 15 has its baseline at 5 + 15 = 20.
    const double baseline = (height() - m_text.height()) / 2 + m_text.ascent();
    if (m_numeric)
        m_numeric->draw(painter, {x, baseline}, color());
    else
        m_text.drawAtBaseline(painter, x, baseline, width() - x, color());
}

} // namespace vesk
