/*
 * Hosts a content widget in a pop-up placed beside an anchor. Opening copies the opener's look,
 * settles the size, finds the screen and only then places and shows the window; painting reads the
 * copied look back, and hiding emits the closing signal.
 */
#include "app/desktop-music/DesktopMusicPopover.h"

#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

DesktopMusicPopover::DesktopMusicPopover(QWidget* content, int width, int padding)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_content(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->addWidget(content);
    setFixedWidth(width);
}

QRect DesktopMusicPopover::placement(const QRect& anchor, QSize size, const QRect& area)
{
    // The upper bound never drops below the left edge, as std::clamp needs ordered bounds; a
    // pop-up wider than the area starts at that edge.
    const int x = std::clamp(
        anchor.center().x() - size.width() / 2, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    int y = anchor.bottom() + 1 + gap;
    // Goes over the anchor only if it overflows below and fits above. In an area from 0 to 800, a
    // 200 high pop-up for an anchor at 700, 20 high, would end at 726 + 200 = 926, so y becomes
    // 700 - 6 - 200 = 494.
    if (y + size.height() > area.bottom() + 1 && anchor.top() - gap - size.height() >= area.top())
        y = anchor.top() - gap - size.height();
    return {QPoint(x, y), size};
}

void DesktopMusicPopover::open(const QRect& anchor, const QWidget& opener)
{
    const Environment drawn = ViewEnvironment::of(&opener);
    auto& environment = ViewEnvironment::install(*this);
    environment.setFinish(drawn.finish);
    environment.setExplicitScheme(drawn.scheme);
    adjustSize();
    // heightForWidth is -1 when the height does not depend on the width; the size hint serves
    // then.
    const QSize size(width(), heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
    // Null when the anchor's centre lies on no screen; a 4000 pixel square around it then bounds
    // the placement.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    const QRect area =
        screen ? screen->availableGeometry() : QRect(anchor.center() - QPoint(2000, 2000), QSize(4000, 4000));
    setGeometry(placement(anchor, size, area));
    show();
}

void DesktopMusicPopover::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    painter.fillPath(Shapes::continuousRoundedRect(frame, 14), Finish::base(scheme));
    Shapes::strokeInsideRoundedRect(painter, frame, 14, QPen(Finish::line(scheme), 1));
}

void DesktopMusicPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace vesk
