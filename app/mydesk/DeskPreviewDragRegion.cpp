/*
 * Turns a left-button press, move and release into signals carrying the offset since the press,
 * with m_start set only while a drag runs.
 */
#include "app/mydesk/DeskPreviewDragRegion.h"

#include "shared/design/Accessibility.h"

#include <QMouseEvent>

namespace vesk {

DeskPreviewDragRegion::DeskPreviewDragRegion(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desk-preview-drag"));
    hideFromAccessibility(*this);
    // Matches the initial m_enabled of false, for which setArmed(false) returns early.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void DeskPreviewDragRegion::setArmed(bool armed)
{
    if (armed == m_enabled)
        return;
    m_enabled = armed;
    setAttribute(Qt::WA_TransparentForMouseEvents, !armed);
    if (armed)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    // Disarming in mid-drag ends it silently: later moves and the release find no start and emit
    // nothing.
    if (!armed)
        m_start.reset();
}

void DeskPreviewDragRegion::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_start = event->globalPosition();
    event->accept();
    emit choose();
}

void DeskPreviewDragRegion::mouseMoveEvent(QMouseEvent* event)
{
    if (m_start)
        emit changed(offset(event->globalPosition()));
}

void DeskPreviewDragRegion::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_start || event->button() != Qt::LeftButton)
        return;
    // The offset reads m_start, so it is taken before the reset; listeners to ended then already
    // see no drag running.
    const QSizeF moved = offset(event->globalPosition());
    m_start.reset();
    emit ended(moved);
}

} // namespace vesk
