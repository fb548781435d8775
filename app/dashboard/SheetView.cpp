/*
 * A fixed-width sheet that gathers Return, Enter and Escape in its own keyPressEvent. Showing it
 * takes the focus and puts an event filter on its buttons, so these keys arrive there even when a
 * button has the focus.
 */
#include "app/dashboard/SheetView.h"

#include "shared/design/Finish.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace vesk {

SheetView::SheetView(int width, QWidget* parent) : QWidget(parent), m_width(width)
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(width);
}

QSize SheetView::sizeHint() const
{
    const QLayout* stack = layout();
    // Needs a layout, so a subclass must install one before the size is asked for.
    return QSize(m_width, stack->hasHeightForWidth() ? stack->heightForWidth(m_width) : stack->sizeHint().height());
}

void SheetView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Finish::base(ViewEnvironment::of(this).scheme));
}

void SheetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Covers the buttons present at this show. Repeating it later does not double the filter, as
    // Qt drops the earlier installation.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->installEventFilter(this);
    setFocus(Qt::OtherFocusReason);
}

bool SheetView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            // A key the subclass leaves ignored goes on to the button.
            return key->isAccepted();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
