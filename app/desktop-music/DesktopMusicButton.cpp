/*
 * Draws a fixed-size icon button from a named symbol, in an explicit colour if one is set and
 * otherwise in one taken from the ink and the current scheme. The colour is worked out at each
 * paint, so the setters only store a value and ask for a repaint.
 */
#include "app/desktop-music/DesktopMusicButton.h"

#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

namespace vesk {

DesktopMusicButton::DesktopMusicButton(const QString& symbol, double pointSize, QSize frame, Ink ink, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_pointSize(pointSize), m_frame(frame), m_ink(ink)
{
    setFixedSize(frame);
    setFocusPolicy(Qt::NoFocus);
}

void DesktopMusicButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void DesktopMusicButton::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor DesktopMusicButton::color() const
{
    if (m_color)
        return *m_color;
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    return m_ink == Ink::primary ? Finish::text(scheme) : Finish::secondary(scheme);
}

void DesktopMusicButton::paintEvent(QPaintEvent*)
{
    QColor ink = color();
    // Disabled takes precedence over held. Both scale the colour's own alpha and do not replace
    // it: an ink at 0.5 becomes 0.215 when disabled.
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.43f);
    else if (isDown() && m_dimsWhenHeld)
        ink.setAlphaF(ink.alphaF() * 0.72f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = Shapes::centredSquare(QRectF(rect()), Symbols::side(m_pointSize));
    Symbols::draw(painter, m_symbol, box, ink, QFont::DemiBold);
}

DesktopMusicButton* windowIcon(const QString& systemName)
{
    // Made without a parent, so the caller owns it until a parent or a layout takes it.
    return new DesktopMusicButton(systemName, 11, {26, 26}, DesktopMusicButton::Ink::secondary);
}

} // namespace vesk
