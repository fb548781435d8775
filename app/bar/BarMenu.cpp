/*
 * A dark, rounded popup window that stacks widgets in a column, and a row with symbol and title to
 * put in it. Rows are added first; popUp() then sizes the menu, places it and shows it. A row only
 * reports its click and does not close the menu, while hiding the menu is reported by dismissed().
 */
#include "app/bar/BarMenu.h"

#include "shared/design/Symbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk {

BarMenu::BarMenu(QWidget* parent, int width) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("desktop-bar-menu"));
    // Lets the corners outside the rounded shape show what lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    setFixedWidth(width);
}

void BarMenu::addRow(QWidget* row)
{
    // The cast holds because the constructor installs a QVBoxLayout; a different layout there
    // would break it.
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
}

QWidget* BarMenu::addDivider()
{
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("desktop-bar-menu-divider"));
    divider->setFixedHeight(1);
    // A plain widget paints its palette's window colour only with this on.
    divider->setAutoFillBackground(true);
    QPalette p = divider->palette();
    p.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.16));
    divider->setPalette(p);
    addRow(divider);
    return divider;
}

void BarMenu::popUp(QPointF anchor, bool above)
{
    // The height must be settled first: opening above an anchor at y 500, a menu 120 high goes to
    // 380.
    adjustSize();
    const QPoint at = above ? QPointF(anchor.x(), anchor.y() - height()).toPoint() : anchor.toPoint();
    move(at);
    show();
}

void BarMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-point inset keeps the outline, 1 wide, inside the window.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, QColor::fromRgbF(0.12, 0.125, 0.135, 0.98));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14), 1));
    painter.drawPath(path);
}

void BarMenu::hideEvent(QHideEvent*)
{
    // Also sent when the owner hides the menu, so a receiver must cope with a dismissal it caused
    // itself.
    emit dismissed();
}

BarMenuRow::BarMenuRow(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent), m_title(title), m_symbol(symbol)
{
    setAccessibleName(title);
    setFixedHeight(28);
    setAttribute(Qt::WA_Hover);
}

void BarMenuRow::setContent(const QString& title, const QString& symbol)
{
    m_title = title;
    m_symbol = symbol;
    setAccessibleName(title);
    update();
}

void BarMenuRow::click()
{
    // The check is needed for direct calls, which reach a disabled row too.
    if (isEnabled())
        emit clicked();
}

void BarMenuRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered && isEnabled()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.1));
    }
    const QColor ink = isEnabled() ? Qt::white : QColor::fromRgbF(1, 1, 1, 0.4);
    const QRectF content = QRectF(rect()).adjusted(6, 6, -6, -6);
    // A row 28 high leaves a symbol 16 square, so the title starts at 6 + 16 + 7 = 29.
    Symbols::draw(painter, m_symbol, QRectF(content.left(), content.top(), content.height(), content.height()), ink);
    painter.setPen(ink);
    painter.drawText(content.adjusted(content.height() + 7, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

void BarMenuRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row gives no click, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void BarMenuRow::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void BarMenuRow::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

} // namespace vesk
