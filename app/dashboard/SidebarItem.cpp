/*
 * Draws one sidebar row by hand from two states, the checked flag of the base button and a hover
 * flag kept by the enter and leave events. background() and ink() turn these and the window's
 * environment into colours, and paintEvent() uses both. A click emits the usual signal but leaves
 * the checked flag alone, so the highlight moves only when the owner calls setSelected().
 */
#include "app/dashboard/SidebarItem.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

TextStyle titleStyle(bool selected)
{
    // Shared by measuring and painting, so the width asked for fits the weight that is drawn.
    return TextStyle{13, selected ? QFont::DemiBold : QFont::Medium};
}

} // namespace

SidebarItem::SidebarItem(const QString& title, const QString& icon, const QString& identifier, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setObjectName(identifier);
    setText(title);
    setAccessibleName(title);
    // Checked carries the selected state to assistive tools.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void SidebarItem::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    update();
}

QColor SidebarItem::background() const
{
    const Environment environment = ViewEnvironment::of(this);
    // Selection goes before hovering: the current entry keeps its active fill under the pointer.
    if (selected())
        return activeFill(environment.finish, environment.scheme);
    if (m_hovering)
        return Finish::surface(environment.scheme);
    // Fully transparent means no fill; paintEvent() sees alpha 0 and skips the shape.
    return Qt::transparent;
}

QColor SidebarItem::ink() const
{
    const Environment environment = ViewEnvironment::of(this);
    return selected() ? activeInk(environment.finish, environment.scheme) : Finish::text(environment.scheme);
}

QSize SidebarItem::sizeHint() const
{
    const FittedText title(text(), titleStyle(selected()));
    // The fixed parts take 2 × 10 + 17 + 10 = 47 points. A title 80.3 wide makes 127.3, rounded up
    // to 128 so that its end is not cut.
    return QSize(int(std::ceil(2 * padding + symbolWidth + gap + title.width())), rowHeight);
}

QSize SidebarItem::minimumSizeHint() const
{
    // The title gives way before the symbol's column does.
    return QSize(int(2 * padding + symbolWidth), rowHeight);
}

void SidebarItem::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void SidebarItem::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QColor fill = background();
    if (fill.alpha() > 0)
        painter.fillPath(Shapes::continuousRoundedRect(bounds, cornerRadius), fill);
    const QColor color = ink();
    const double side = Symbols::side(13);
    // The symbol is centred in a column from 10 to 27, so titles start at the same x whatever the
    // symbol.
    const QRectF column(padding, 0, symbolWidth, bounds.height());
    Symbols::draw(painter, m_icon, QRectF(column.center().x() - side / 2, column.center().y() - side / 2, side, side),
        color, selected() ? QFont::DemiBold : QFont::Medium);
    const double x = padding + symbolWidth + gap;
    // The title starts at 37 and ends 10 before the right edge. In a row 40 wide that would leave
    // -7, hence the floor of zero.
    const FittedText title(text(), titleStyle(selected()));
    title.draw(
        painter, QRectF(x, 0, std::max(0.0, bounds.width() - x - padding), bounds.height()), color, Qt::AlignLeft);
}

} // namespace vesk
