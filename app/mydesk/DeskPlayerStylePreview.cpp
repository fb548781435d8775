/*
 * Paints a thumbnail of a player style around the current cover, or around a grey block with a
 * mark when there is no usable image. The setters store the layout and the cover bytes and ask for
 * a repaint only on a change; paintEvent then reads both. The sleeve layout fills the card with
 * the cover and returns early. The other layouts draw a record with the cover as its label, and
 * the horizontal one adds a column of controls beside it.
 */
#include "app/mydesk/DeskPlayerStylePreview.h"

#include "shared/design/Accessibility.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk {

DeskPlayerStylePreview::DeskPlayerStylePreview(
    const std::optional<QByteArray>& artwork, DesktopMusicLayout layout, QWidget* parent)
    : QWidget(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("desk-player-style-preview"));
    // Clicks pass through to the widget below, so the thumbnail does not block whatever holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(*this);
    setArtwork(artwork);
}

void DeskPlayerStylePreview::setLayout(DesktopMusicLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void DeskPlayerStylePreview::setArtwork(const std::optional<QByteArray>& artwork)
{
    // Missing artwork becomes an empty array, so it takes the same path as bytes that hold no
    // image.
    if (m_cover.setBytes(artwork.value_or(QByteArray())))
        update();
}

void DeskPlayerStylePreview::paintCover(QPainter& painter, const QRectF& frame) const
{
    if (const QImage* image = m_cover.image()) {
        CoverImage::drawFilling(painter, *image, frame);
        return;
    }
    painter.fillRect(frame, VeskFinishColors::gray());
    // The mark keeps 12 points clear on each side: the record's 36 point cover leaves it 12
    // points, and a frame of 24 or less leaves no room, so only the grey is drawn.
    const QRectF mark = frame.adjusted(12, 12, -12, -12);
    if (mark.width() > 0 && mark.height() > 0)
        painter.fillPath(TelvarMark().path(mark), VeskFinishColors::silver());
}

void DeskPlayerStylePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF space = rect();
    const QPainterPath card = Shapes::continuousRoundedRect(space, 12);
    QLinearGradient ground(space.topLeft(), space.bottomRight());
    ground.setColorAt(0, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    ground.setColorAt(1, QColor::fromRgbF(0.07f, 0.07f, 0.07f));
    painter.fillPath(card, ground);
    // This clip stays on for the rest of the painting, so the cover and the shade keep the card's
    // rounded corners.
    painter.setClipPath(card);

    if (m_layout == DesktopMusicLayout::sleeve) {
        paintCover(painter, space);
        QLinearGradient shade(space.topLeft(), space.bottomLeft());
        shade.setColorAt(0, Qt::transparent);
        shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.8f));
        painter.fillRect(space, shade);
        const double side = Symbols::side(10);
        // Three symbols with two gaps of 14, centred as one row whose foot is 10 points above the
        // bottom.
        const double width = 3 * side + 2 * 14;
        double x = space.center().x() - width / 2;
        const double y = space.bottom() - 10 - side;
        for (const char* name : {"backward.end.fill", "play.fill", "forward.end.fill"}) {
            Symbols::draw(painter, QString::fromLatin1(name), QRectF(x, y, side, side), Qt::white);
            x += side + 14;
        }
        return;
    }

    // The record, then for Studio a short column of a progress bar over two transport symbols.
    const QRectF inner = space.adjusted(8, 8, -8, -8);
    // The record takes 72% of the inner width, up to 66, and the column gets what is left after a
    // gap of 8, up to 40. A card 100 wide has 84 inside: record 60.48, column 15.52, and the row
    // fills the 84 exactly.
    const double recordWidth = std::min(inner.width() * 0.72, 66.0);
    const bool studio = m_layout == DesktopMusicLayout::horizontal;
    const double columnWidth = studio ? std::min(40.0, std::max(0.0, inner.width() - recordWidth - 8)) : 0;
    const double rowWidth = recordWidth + (studio ? 8 + columnWidth : 0);
    const double left = inner.center().x() - rowWidth / 2;
    const QRectF record(left, inner.center().y() - 33, recordWidth, 66);
    const QRectF disc = Shapes::centredSquare(record, std::min(record.width(), record.height()));
    // Five rings, each 3 points inside the one before, from the disc's edge to 12 points in.
    for (int n = 0; n < 5; ++n)
        Shapes::strokeInsideEllipse(painter, disc.adjusted(3 * n, 3 * n, -3 * n, -3 * n),
            Shapes::borderPen(QColor::fromRgbF(1, 1, 1, 0.1f), 1));
    const QRectF cover = Shapes::circle(disc.center(), 36);
    // The round clip must end with the cover, or the spindle dot and the column would be cut by it
    // too.
    painter.save();
    QPainterPath round;
    round.addEllipse(cover);
    painter.setClipPath(round, Qt::IntersectClip);
    paintCover(painter, cover);
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(Shapes::circle(disc.center(), 4));
    if (!studio || columnWidth <= 0)
        return;
    const double side = Symbols::side(8);
    // A bar of 3, a gap of 8, then the symbols: hence their top at 11 below.
    const double columnHeight = 3 + 8 + side;
    const QRectF column(record.right() + 8, inner.center().y() - columnHeight / 2, columnWidth, columnHeight);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.6f));
    painter.drawRoundedRect(QRectF(column.left(), column.top(), column.width(), 3), 1, 1);
    double x = column.left();
    for (const char* name : {"backward.end.fill", "play.fill"}) {
        Symbols::draw(painter, QString::fromLatin1(name), QRectF(x, column.top() + 11, side, side), Qt::white);
        x += side + 6;
    }
}

} // namespace vesk
