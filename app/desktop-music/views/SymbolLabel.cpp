/*
 * Draws a symbol and one line of text side by side, the text coming from a fitted text or, once
 * numeric, from a roll. Both are kept on the same string: the fitted text still gives the style,
 * height and baseline, while the roll gives the width and draws the digits.
 */
#include "app/desktop-music/views/SymbolLabel.h"

#include "shared/design/NumericText.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, TextStyle style, Ink ink, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_text(text, style), m_ink(ink)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

SymbolLabel::~SymbolLabel() = default;

void SymbolLabel::setNumeric(platform::clock::Clock* rollOn)
{
    m_numeric = std::make_unique<NumericRoll>(m_text.style(), rollOn, ViewEnvironment::reduceMotionOf(this), [this] {
        // The width changes when a roll starts and when it ends.
        if (!m_numeric->rolling())
            updateGeometry();
        update();
    });
    // The present text goes in without a roll; later changes come through set().
    m_numeric->setText(m_text.text(), false);
    updateGeometry();
    update();
}

void SymbolLabel::set(const QString& symbol, const QString& text)
{
    if (symbol == m_symbol && text == m_text.text())
        return;
    m_symbol = symbol;
    m_text = FittedText(text, m_text.style());
    // A hidden label takes the new text without rolling, as nobody would see it.
    if (m_numeric)
        m_numeric->setText(text, isVisible());
    setAccessibleName(text);
    updateGeometry();
    update();
}

void SymbolLabel::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor SymbolLabel::color() const
{
    if (m_color)
        return *m_color;
    // Looked up on each call, so a repaint after a scheme change picks up the new ink.
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    return m_ink == Ink::primary ? Finish::text(scheme) : Finish::secondary(scheme);
}

QSize SymbolLabel::sizeHint() const
{
    const double side = Symbols::side(m_text.style().size);
    const double width = m_numeric ? m_numeric->width() : m_text.width();
    // Rounded up so that no fraction is cut: a side of 16, a gap of 5.2 and a text of 40.3 make
    // 61.5, hence 62.
    return {int(std::ceil(side + gap() + width)), int(std::ceil(std::max(side, m_text.height())))};
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = Symbols::side(m_text.style().size);
    const QColor ink = color();
    Symbols::draw(painter, m_symbol, QRectF(0, (height() - side) / 2, side, side), ink, m_text.style().weight);
    const double x = side + gap();
    // Centres the text's height, then goes down by its ascent: height 20, text height 16 and
    // ascent 12 put the baseline at 14.
    const double baseline = (height() - m_text.height()) / 2 + m_text.ascent();
    if (m_numeric)
        m_numeric->draw(painter, {x, baseline}, ink);
    else
        m_text.drawAtBaseline(painter, x, baseline, width() - x, ink);
}

} // namespace vesk
