/*
 * Draws a launcher row from the roles LauncherRows supplies, with no state of its own. The view
 * asks for the size and then for the painting, and both count a small gap below the row, so the
 * two must agree on it. Painting goes from the ground to the icon and then the texts, whose widths
 * are shared out from what the icon and the paddings leave.
 */
#include "app/tools/launcher/LauncherRowDelegate.h"

#include "app/tools/launcher/LauncherRows.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

namespace {

constexpr int padding = 12;
constexpr int iconGap = 12;
constexpr int minimumGap = 12;

} // namespace

QSize LauncherRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is 40 + 2 = 42, the gap included; paint() takes the same 2 off the bottom again.
    return {option.rect.width(), rowHeight + spacing};
}

void LauncherRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Environment environment = ViewEnvironment::of(option.widget);
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -spacing);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The selection comes from the model's role, not from the option's state, because the list
    // view itself runs without a selection.
    if (index.data(LauncherRows::selectedRole).toBool()) {
        QColor ground = signal(environment.finish);
        ground.setAlphaF(0.16);
        painter->fillPath(Shapes::continuousRoundedRect(row, 9), ground);
    }

    const QRectF icon(row.left() + padding, row.center().y() - LauncherRows::iconSide / 2.0, LauncherRows::iconSide,
        LauncherRows::iconSide);
    // The first valid role wins: picture, then symbol, then desktop icon. This relies on the model
    // returning an invalid variant for what a row lacks.
    if (const QVariant image = index.data(LauncherRows::imageRole); image.isValid()) {
        QPainterPath clip = Shapes::continuousRoundedRect(icon, 4);
        painter->setClipPath(clip);
        painter->drawImage(icon, image.value<QImage>());
        // The clip has to go before the texts are drawn, or everything outside the icon's square
        // would be cut away.
        painter->setClipping(false);
    } else if (const QVariant symbol = index.data(LauncherRows::symbolRole); symbol.isValid()) {
        const double side = Symbols::side(index.data(LauncherRows::symbolSizeRole).toDouble());
        Symbols::draw(*painter, symbol.toString(), Shapes::centredSquare(icon, side),
            accent(environment.finish, environment.scheme));
    } else if (const QVariant desktop = index.data(LauncherRows::iconRole); desktop.isValid()) {
        desktop.value<QIcon>().paint(painter, icon.toRect());
    }

    const double textLeft = icon.right() + iconGap;
    const double textRight = row.right() - padding;
    const QFont titleFont = Fonts::font(14, QFont::Medium);
    const QFont detailFont = Fonts::font(11);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(LauncherRows::detailRole).toString();
    // With 500 of room, a 200 wide title and a 400 wide detail give the detail max(225, 300) = 300
    // and the title its full 200. A 450 wide title leaves max(225, 50) = 225 for a 300 wide
    // detail, so both are cut.
    const double room = std::max(textRight - textLeft - minimumGap, 0.0);
    // The title keeps its width while it fits; the detail takes what is left, up to its own.
    const double detailWidth = std::min(
        detailMetrics.horizontalAdvance(detail), std::max(room * 0.45, room - titleMetrics.horizontalAdvance(title)));
    const double titleWidth = std::max(room - detailWidth, 0.0);

    painter->setFont(titleFont);
    painter->setPen(Finish::text(environment.scheme));
    painter->drawText(QRectF(textLeft, row.top(), titleWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
        titleMetrics.elidedText(title, Qt::ElideMiddle, titleWidth));
    painter->setFont(detailFont);
    painter->setPen(Finish::secondary(environment.scheme));
    painter->drawText(QRectF(textRight - detailWidth, row.top(), detailWidth, row.height()),
        Qt::AlignVCenter | Qt::AlignRight, detailMetrics.elidedText(detail, Qt::ElideLeft, detailWidth));
    painter->restore();
}

} // namespace vesk
