/*
 * A capsule-shaped text button that emits a stored link when clicked. The label lives in the base
 * class's text, from which both the size hint and the painting take it.
 */
#include "widget/WidgetLinkPill.h"

#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Shared by sizeHint() and paintEvent(); with differing styles the measured width would no longer
// fit the drawn label.
TextStyle labelStyle()
{
    return TextStyle{11, QFont::DemiBold, Fonts::Design::standard, 0, 1};
}

} // namespace

WidgetLinkPill::WidgetLinkPill(const QString& objectName, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { emit linkRequested(m_link); });
}

void WidgetLinkPill::set(const QString& label, const QUrl& link, const QColor& primary)
{
    setText(label);
    setAccessibleName(label);
    m_link = link;
    m_primary = primary;
    // The hint follows the label's width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize WidgetLinkPill::sizeHint() const
{
    return {int(std::ceil(FittedText(text(), labelStyle()).width() + 2 * padding)), int(height)};
}

void WidgetLinkPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.7 : 1);
    QColor ground = m_primary;
    // A tenth of the primary colour's own alpha, so an already translucent primary gives a fainter
    // ground.
    ground.setAlphaF(float(ground.alphaF() * 0.1));
    painter.fillPath(Shapes::capsule(QRectF(rect())), ground);
    FittedText(text(), labelStyle()).draw(painter, QRectF(rect()), m_primary);
}

} // namespace vesk
