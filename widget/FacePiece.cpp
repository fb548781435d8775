/*
 * Paints whatever drawing it was last handed, antialiased, and nothing before the first; mouse
 * events pass it by.
 */
#include "widget/FacePiece.h"

#include <QPainter>

namespace vesk {

FacePiece::FacePiece(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Kept until replaced, so whatever the drawing captures must stay valid that long.
void FacePiece::setDrawing(Drawing drawing)
{
    m_drawing = std::move(drawing);
    update();
}

void FacePiece::paintEvent(QPaintEvent*)
{
    if (!m_drawing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_drawing(painter, QRectF(rect()));
}

} // namespace vesk
