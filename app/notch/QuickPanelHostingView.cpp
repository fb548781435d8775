/*
 * Wraps one root view and turns Qt's pointer and drag events into callbacks for the owner. A drag
 * is judged once, on entry: if refused, Qt sends no moves or drop for it. The drop itself reads
 * its items again before handing them over.
 */
#include "app/notch/QuickPanelHostingView.h"

#include "app/tools/pocket/PocketInput.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QVBoxLayout>

namespace vesk {

QuickPanelHostingView::QuickPanelHostingView(QWidget* rootView) : m_root(rootView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootView);
    setAcceptDrops(true);
}

void QuickPanelHostingView::setPointerChanged(std::function<void(bool)> changed)
{
    m_pointerChanged = std::move(changed);
    // Without tracking, Qt sends moves only while a button is held. An empty function therefore
    // also turns tracking off.
    setMouseTracking(static_cast<bool>(m_pointerChanged));
}

void QuickPanelHostingView::enterEvent(QEnterEvent* event)
{
    if (m_pointerChanged)
        m_pointerChanged(true);
    QWidget::enterEvent(event);
}

void QuickPanelHostingView::leaveEvent(QEvent* event)
{
    if (m_pointerChanged)
        m_pointerChanged(false);
    QWidget::leaveEvent(event);
}

void QuickPanelHostingView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pointerChanged)
        m_pointerChanged(true);
    QWidget::mouseMoveEvent(event);
}

void QuickPanelHostingView::dragEnterEvent(QDragEnterEvent* event)
{
    // Refused when nobody takes drops or the data yields no items, so dragEntered runs only for a
    // drag that could be dropped.
    if (!dropURLs || !event->mimeData() || PocketInput::urls(*event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    if (dragEntered)
        dragEntered();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QuickPanelHostingView::dragMoveEvent(QDragMoveEvent* event)
{
    // Copy is set in all three handlers, so the source is not asked to move its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QuickPanelHostingView::dropEvent(QDropEvent* event)
{
    const auto urls = event->mimeData() ? PocketInput::urls(*event->mimeData()) : std::vector<QUrl>{};
    if (urls.empty() || !dropURLs) {
        event->ignore();
        return;
    }
    dropURLs(urls);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace vesk
