/*
 * Turns mouse events on the handle into a drag of a floating ghost window. A press stores the
 * start point, a move far enough from it creates the ghost and installs an application-wide Escape
 * filter, and later moves reposition the ghost. A release with a ghost passes the point to the
 * controller. Release, Escape, hiding and destruction all end in `finish()`, which clears the
 * shared drag state. A context menu offers placement without a drag.
 */
#include "app/music/RecordHandle.h"

#include "app/notch/QuickPanelController.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"
#include "shared/design/Finish.h"
#include "shared/design/Shapes.h"
#include "shared/design/TelvarMark.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

RecordHandle::Ghost::Ghost(const QByteArray* cover)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(int(side), int(side));
    if (cover)
        m_cover.setBytes(*cover);
}

// The disc fills the 66-point square; the cover is inset by 4 on each side to 58, the fallback
// mark by 20 to 26.
void RecordHandle::Ghost::paint(QPainter& painter, const QImage* image)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0, 0, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Finish::grey(0.12));
    painter.drawEllipse(disc);

    if (image) {
        const QRectF inset = disc.adjusted(4, 4, -4, -4);
        QPainterPath circle;
        circle.addEllipse(inset);
        // The inner save keeps the circular clip to the cover, so the rim and spindle below are
        // drawn unclipped.
        painter.save();
        painter.setClipPath(circle);
        CoverImage::drawFilling(painter, *image, inset);
        painter.restore();
    } else {
        painter.setBrush(Qt::white);
        painter.drawPath(TelvarMark{0}.path(disc.adjusted(20, 20, -20, -20)));
    }

    Shapes::strokeInsideEllipse(painter, disc, QPen(Finish::grey(0.8), 1));

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(Shapes::circle(disc.center(), 6));
    painter.restore();
}

void RecordHandle::Ghost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, m_cover.image());
}

RecordHandle::RecordHandle(
    Platform platform, QuickPanelController* controller, std::optional<QByteArray> cover, QWidget* parent)
    : QWidget(parent), m_platform(platform)
{
    setToolTip(toolTipText);
    setController(controller);
    setCover(std::move(cover));
}

RecordHandle::~RecordHandle()
{
    // Destruction in mid-drag must still remove the filter and tell the controller that the drag
    // is over.
    finish();
}

QuickPanelController* RecordHandle::controller() const
{
    return m_controller;
}

void RecordHandle::setController(QuickPanelController* controller)
{
    m_controller = controller;
}

void RecordHandle::setCover(std::optional<QByteArray> cover)
{
    m_cover = std::move(cover);
}

Point RecordHandle::screenPoint(const QMouseEvent& event) const
{
    return m_platform.screens.space().fromQt(event.globalPosition());
}

void RecordHandle::setDragging(bool dragging)
{
    if (m_controller)
        m_controller->setRecordDragging(dragging);
}

void RecordHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_start = isVisible() ? std::optional(screenPoint(*event)) : std::nullopt;
    // Accepting the press makes the handle the mouse grabber, so moves and the release arrive even
    // when the pointer has left it.
    event->accept();
}

void RecordHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_start || !isVisible())
        return;
    const Point p = screenPoint(*event);
    if (!m_ghost) {
        // The straight distance from the press counts, not the path travelled: 3 across and 4 down
        // gives 5, which starts the drag.
        if (std::hypot(p.x - m_start->x, p.y - m_start->y) < dragDistance)
            return;
        setDragging(true);
        // The cover is read once here, so a `setCover()` during the drag shows only in the next
        // ghost.
        m_ghost = std::make_unique<Ghost>(m_cover ? &*m_cover : nullptr);
        auto& windows = m_platform.windows;
        windows.setLevel(*m_ghost, platform::windows::Level::popUp);
        windows.setAllDesktops(*m_ghost, true);
        windows.setSkipsTaskbar(*m_ghost, true);
        windows.setSkipsPager(*m_ghost, true);
        windows.setNonActivating(*m_ghost, true);
        // The ghost takes no focus and key events go to the focused widget, so Escape has to be
        // caught at the application.
        qApp->installEventFilter(this);
        m_monitorsEscape = true;
    }
    // Centres the ghost on the pointer: half is 33, so a pointer at (200, 300) gives an origin of
    // (167, 267).
    const double half = Ghost::side / 2;
    m_ghost->setGeometry(
        m_platform.screens.space().toQt(Rect::make(p.x - half, p.y - half, Ghost::side, Ghost::side)).toRect());
    m_ghost->show();
    m_ghost->raise();
}

void RecordHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Linux desktops offer no haptic feedback, so a placed record gives none.
    if (m_ghost && isVisible() && m_controller)
        m_controller->releaseRecord(screenPoint(*event));
    // This comes after the drop because it destroys the ghost, which is what tells a drag from a
    // plain click.
    finish();
}

void RecordHandle::finish()
{
    // With the start gone, further moves are ignored until a new press, and with the ghost gone
    // the release after an Escape places nothing. Repeated calls are harmless to this state.
    m_start.reset();
    m_ghost.reset();
    setDragging(false);
    if (m_monitorsEscape) {
        qApp->removeEventFilter(this);
        m_monitorsEscape = false;
    }
}

std::unique_ptr<QMenu> RecordHandle::menu()
{
    auto menu = std::make_unique<QMenu>();
    // The caller owns the menu, which may outlive the handle, so the action checks a weak pointer
    // first.
    QPointer self(this);
    menu->addAction(placeTitle, [self] {
        if (self)
            self->placeRecord();
    });
    return menu;
}

void RecordHandle::placeRecord()
{
    if (m_controller)
        m_controller->placeRecordOnDisplay();
}

void RecordHandle::contextMenuEvent(QContextMenuEvent* event)
{
    // `popup()` returns at once, so the menu has to outlive this function; it deletes itself on
    // closing.
    QMenu* shown = menu().release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
}

void RecordHandle::hideEvent(QHideEvent* event)
{
    finish();
    QWidget::hideEvent(event);
}

bool RecordHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Escape arrives first as a shortcut override, then as a key press. The drag ends only on
        // the press, since `finish()` removes this filter and the press would otherwise go on to
        // the focused widget.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Accepting the override keeps an Escape shortcut elsewhere from taking the key first.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                finish();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
