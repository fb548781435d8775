/*
 * Measures, places and paints a button made of a picture and a title. The size hint, the picture's
 * place and the painting work from the same style and title measurements, so a change to one
 * layout rule usually has to be made in all three. paintEvent asks pictureRect() for the box and
 * sets the title from its edge. A press emits the button's signals but leaves the checked state
 * alone, and the look changes when setChosen() is called.
 */
#include "app/settings/PetTile.h"

#include "shared/design/FittedText.h"
#include "shared/design/Finish.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

// Tab reaches the tile but a click does not give it the focus. Its width can grow to share a row,
// while its height stays at the size hint.
PetTile::PetTile(const QString& title, Style style, QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_signal(Qt::white)
{
    setText(title);
    setAccessibleName(title);
    // setChecked() has no effect on a button that is not checkable, so setChosen() depends on
    // this.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only a repaint is needed: the layout uses the style's picture box, not the size of the image.
void PetTile::setPicture(QImage picture)
{
    m_picture = std::move(picture);
    update();
}

void PetTile::setChosen(bool chosen)
{
    setChecked(chosen);
    update();
}

void PetTile::setSignal(QColor signal)
{
    if (m_signal == signal)
        return;
    m_signal = signal;
    update();
}

namespace {

TextStyle titleStyle(const PetTile::Style& style)
{
    return TextStyle{style.titleSize, style.titleWeight};
}

} // namespace

QSize PetTile::sizeHint() const
{
    const FittedText title(text(), titleStyle(m_style));
    double width = 0;
    double height = 0;
    if (m_style.stacked) {
        width = std::max(m_style.picture.width(), title.width());
        height = m_style.picture.height() + m_style.spacing + title.height();
    } else {
        width = m_style.picture.width() + m_style.spacing + title.width();
        height = std::max(m_style.picture.height(), title.height());
    }
    // Padding is added before the minimum applies: a content height of 58 with padding 6 gives 70,
    // which a minimum of 64 leaves as it is.
    height = std::max(height + 2 * m_style.verticalPadding, m_style.minimumHeight);
    // The extra 8 covers the 4 points kept free on each side of a stacked title.
    return QSize(int(std::ceil(width)) + 8, int(std::ceil(height)));
}

QSize PetTile::minimumSizeHint() const
{
    // Tiles may be squeezed far below their hint so that a row still fits a narrow window; the
    // height does not give way.
    return QSize(10, sizeHint().height());
}

QRectF PetTile::pictureRect() const
{
    const QRectF bounds = rect();
    const FittedText title(text(), titleStyle(m_style));
    const QSizeF box = m_style.picture;
    if (m_style.stacked) {
        // Picture, gap and title are centred as one block, so the picture sits above the middle.
        const double total = box.height() + m_style.spacing + title.height();
        return QRectF(
            bounds.center().x() - box.width() / 2, bounds.center().y() - total / 2, box.width(), box.height());
    }
    const double total = box.width() + m_style.spacing + std::min(title.width(), bounds.width() - box.width());
    // With a width of 100, a picture of 30, a gap of 6 and a title of 90, the title counts as 70
    // and the total is 106. The left edge would be -3, so it is held at 0.
    return QRectF(std::max(0.0, bounds.center().x() - total / 2), bounds.center().y() - box.height() / 2, box.width(),
        box.height());
}

void PetTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const bool on = isChecked();
    const QPainterPath ground = Shapes::continuousRoundedRect(bounds, m_style.radius);
    painter.fillPath(ground, on ? m_style.chosenFill : m_style.otherFill);
    QColor outline = on ? m_signal : QColor(255, 255, 255);
    if (!on)
        outline.setAlphaF(float(m_style.otherOutline));
    Shapes::strokeInsideRoundedRect(
        painter, bounds, m_style.radius, QPen(outline, on ? m_style.chosenWidth : m_style.otherWidth));

    const QRectF box = pictureRect();
    if (!m_picture.isNull()) {
        // The image fills the box in one direction and is centred in the other: 20 by 10 in a box
        // of 40 by 40 becomes 40 by 20.
        QSizeF fitted = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, m_picture);
    }

    // White reads on the dark grounds; a see-through ground on a light window takes the window's ink.
    const QColor fill = on ? m_style.chosenFill : m_style.otherFill;
    const QColor ink = fill.alphaF() < 0.5 ? Finish::text(ViewEnvironment::of(this).scheme) : QColor(Qt::white);
    const FittedText title(text(), titleStyle(m_style));
    if (m_style.stacked) {
        const QRectF line(0, box.bottom() + m_style.spacing, bounds.width(), title.height());
        title.draw(painter, line.adjusted(4, 0, -4, 0), ink, Qt::AlignHCenter);
    } else {
        const double x = box.right() + m_style.spacing;
        // Leaves 2 points free at the right; a tile narrower than its picture gives the title zero
        // width, not a negative one.
        title.draw(painter, QRectF(x, bounds.top(), std::max(0.0, bounds.right() - x - 2), bounds.height()), ink,
            Qt::AlignLeft);
    }
}

} // namespace vesk
