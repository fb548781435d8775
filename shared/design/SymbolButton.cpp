/*
 * Paints one symbol in the middle of a button, faded by the button's state, and leaves clicks and
 * keys to QAbstractButton.
 */
#include "shared/design/SymbolButton.h"

#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

namespace vesk {

SymbolButton::SymbolButton(const QString& symbol, const QString& title, QSizeF frame, double pointSize, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_frame(frame), m_pointSize(pointSize)
{
    setAccessibleName(title);
    setToolTip(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize SymbolButton::sizeHint() const
{
    // Rounded to whole pixels, so a 27.5 frame asks for 28.
    return m_frame.toSize();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    QColor ink = Finish::text(environment.scheme);
    // Disabled is tested before pressed, so the two opacities never combine.
    if (!isEnabled())
        ink.setAlphaF(0.43f);
    else if (isDown())
        ink.setAlphaF(0.72f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = Symbols::side(m_pointSize);
    // Centred in the actual size, not the asked frame: a side of 16 in a width of 30 starts at 7.
    const QRectF box(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    Symbols::draw(painter, m_symbol, box, ink, QFont::DemiBold);
}

} // namespace vesk
