/*
 * A button that shows a WidgetControlIcon and emits its stored intent when clicked. set() supplies
 * symbol, intent and look together, and paintEvent() adds the pressed and disabled opacity around
 * the icon's own painting.
 */
#include "widget/WidgetIntentButton.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace vesk {

WidgetIntentButton::WidgetIntentButton(const QString& objectName, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { emit intentRequested(m_intent, this); });
}

void WidgetIntentButton::set(
    const QString& symbol, const QString& label, platform::ipc::IntentRequest intent, const WidgetLook& look)
{
    // Just the symbol changes; `prominent` keeps its default of false, so the side stays 29 and no
    // geometry update is needed.
    m_icon.icon = symbol;
    m_look = look;
    m_intent = std::move(intent);
    setAccessibleName(label);
    setToolTip(label);
    update();
}

QSize WidgetIntentButton::sizeHint() const
{
    const int side = int(std::ceil(m_icon.side()));
    return {side, side};
}

void WidgetIntentButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void WidgetIntentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Set before the icon paints so that it dims disc, ring and glyph alike: 0.7 when pressed, 0.4
    // when disabled.
    painter.setOpacity(isDown() ? 0.7 * opacity() : opacity());
    m_icon.paint(painter, QRectF(rect()), m_look);
}

} // namespace vesk
