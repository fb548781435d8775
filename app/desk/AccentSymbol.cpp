/*
 * Paints one symbol, centred and tinted, in a fixed-size widget that lets mouse events through.
 * The setters ignore an unchanged value and otherwise only ask for a repaint, because name, finish
 * and ink play no part in sizeHint. The colour is worked out on each paint from the window's
 * current scheme.
 */
#include "app/desk/AccentSymbol.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

AccentSymbol::AccentSymbol(
    const QString& name, double pointSize, QFont::Weight weight, double frameWidth, QWidget* parent)
    : QWidget(parent), m_name(name), m_pointSize(pointSize), m_weight(weight), m_frameWidth(frameWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AccentSymbol::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void AccentSymbol::setFinish(VeskFinish finish)
{
    if (finish == m_finish)
        return;
    m_finish = finish;
    update();
}

void AccentSymbol::setInk(bool ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

QColor AccentSymbol::tint() const
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    return m_ink ? Finish::text(scheme) : accent(m_finish, scheme);
}

QSize AccentSymbol::sizeHint() const
{
    const double side = Symbols::side(m_pointSize);
    // Rounded up so that a fractional size isn't cut off: a side of 16.2 in a frame width of 20.5
    // asks for 21 by 17.
    return {int(std::ceil(std::max(side, m_frameWidth))), int(std::ceil(side))};
}

void AccentSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = Symbols::side(m_pointSize);
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    Symbols::draw(painter, m_name, box, tint(), m_weight);
}

} // namespace vesk
