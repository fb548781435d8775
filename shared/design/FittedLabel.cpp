/*
 * Shows a text in a widget and leaves measuring, wrapping and cutting to FittedText. The size
 * hints and heightForWidth tell the layout what the text wants, and paintEvent draws within what
 * it was given. Ink and colour are resolved while painting, so their setters only repaint, whereas
 * a new text also updates the geometry.
 */
#include "shared/design/FittedLabel.h"

#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

FittedLabel::FittedLabel(const QString& text, TextStyle style, int lines, QWidget* parent)
    : QWidget(parent), m_text(text, style), m_lines(std::max(1, lines))
{
    setAccessibleName(text);
    // Wrapped lines take the height they need at the width given; a fixed height would hold them to
    // one line's.
    QSizePolicy policy(QSizePolicy::Preferred, m_lines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_lines > 1);
    setSizePolicy(policy);
}

FittedLabel::FittedLabel(const QString& text, TextStyle style, Ink ink, int lines, QWidget* parent)
    : FittedLabel(text, style, lines, parent)
{
    m_ink = ink;
}

void FittedLabel::setText(const QString& text)
{
    if (text == m_text.text())
        return;
    m_text = FittedText(text, m_text.style());
    setAccessibleName(text);
    updateGeometry();
    update();
}

void FittedLabel::setInk(Ink ink)
{
    m_ink = ink;
    update();
}

void FittedLabel::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor FittedLabel::color() const
{
    if (m_color)
        return *m_color;
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    return m_ink == Ink::primary ? Finish::text(scheme) : Finish::secondary(scheme);
}

QSize FittedLabel::sizeHint() const
{
    return {int(std::ceil(m_text.width())), int(std::ceil(m_text.height()))};
}

QSize FittedLabel::minimumSizeHint() const
{
    // A cut text may shrink to its ellipsis.
    return {int(std::ceil(FittedText(QStringLiteral("…"), style()).width())), sizeHint().height()};
}

FittedText::Block FittedLabel::block() const
{
    // Drops one line at a time until the block fits the height, with half a pixel of slack; the
    // last line stays even when too tall. If three lines measure 60 and two measure 40, a height
    // of 45 shows two.
    FittedText::Block shown = m_text.block(width(), m_lines);
    for (int lines = m_lines - 1; lines >= 1 && shown.height() > height() + 0.5; --lines)
        shown = m_text.block(width(), lines);
    return shown;
}

int FittedLabel::heightForWidth(int width) const
{
    return int(std::ceil(m_text.block(width, m_lines).height()));
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_lines == 1) {
        // The baseline comes from the unshrunk height and ascent, so it stays put when the line
        // shrinks. Height 30, text height 20 and ascent 15 give 5 + 15 = 20.
        m_text.drawAtBaseline(painter, 0, (height() - m_text.height()) / 2 + m_text.ascent(), width(), color());
        return;
    }
    m_text.drawBlock(painter, QPointF(0, 0), block(), width(), color());
}

} // namespace vesk
