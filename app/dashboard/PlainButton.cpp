/*
 * The button paints nothing itself: two ink labels in a bare row do the drawing, while the
 * QAbstractButton base handles presses and keys. The title goes to the label, to the base's text
 * and to the accessible name. The hint starts hidden and shows only while it has text.
 */
#include "app/dashboard/PlainButton.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace vesk {

PlainButton::PlainButton(
    const QString& symbol, const QString& title, TextStyle style, InkText::Ink ink, QMargins padding, QWidget* parent)
    : QAbstractButton(parent),
      m_label(new InkText(symbol, title, style, ink)),
      m_hint(new InkText({}, {}, TextStyle{10}, InkText::Ink::secondary))
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    row->addWidget(m_label);
    row->addStretch(1);
    row->addSpacing(4);
    row->addWidget(m_hint);
    // The labels take no clicks: a press anywhere reaches the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->hide();
}

void PlainButton::setHint(const QString& hint)
{
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

QString PlainButton::hint() const
{
    return m_hint->text();
}

bool PlainButton::hintShown() const
{
    // Reads the hint's own hidden flag rather than isVisible(), which would be false until the
    // window is on screen.
    return !m_hint->isHidden();
}

void PlainButton::paintEvent(QPaintEvent*)
{
    // Plain style: no chrome, the labels draw themselves.
}

void PlainButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // This change also arrives when an ancestor is disabled or enabled, so the button fades along
    // with its section.
    if (event->type() != QEvent::EnabledChange)
        return;
    if (isEnabled()) {
        // The widget owns its effect: setting null deletes the old one and restores full strength.
        setGraphicsEffect(nullptr);
    } else {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.43);
        setGraphicsEffect(faded);
    }
}

} // namespace vesk
