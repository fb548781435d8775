/*
 * Shows the files found by a cache scan as a list of tickable rows. The model holds the files and
 * the set of ticked paths, the delegate paints each row from the model's roles, and the view sizes
 * itself to its rows. A click does not change the tick here: the view emits the file's path, and
 * the row is redrawn once the owner passes a new set to setSelected().
 */
#include "app/storage/CacheCandidateList.h"

#include "shared/Measures.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

const TextStyle rowText{13};
constexpr double sizeGap = 12;

} // namespace

void CacheCandidateModel::setFiles(const std::vector<CacheFile>& files)
{
    // The reset also makes the view fit its height to the new row count. m_selected is kept; a
    // ticked path that is no longer in the list simply matches no row.
    beginResetModel();
    m_files = files;
    endResetModel();
}

void CacheCandidateModel::setSelected(const std::set<QByteArray>& selected)
{
    m_selected = selected;
    // An empty list has no first or last row to name in the signal. Naming the check state alone
    // tells views that names and sizes are unchanged.
    if (!m_files.empty())
        emit dataChanged(index(0), index(int(m_files.size()) - 1), {Qt::CheckStateRole});
}

int CacheCandidateModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant CacheCandidateModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_files.size()))
        return {};
    const CacheFile& file = m_files[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        QString name = file.name;
        for (QChar& c : name)
            if (c.category() == QChar::Other_Control)
                c = QChar::ReplacementCharacter;
        return name;
    }
    case Qt::CheckStateRole:
        return m_selected.count(file.url) ? Qt::Checked : Qt::Unchecked;
    case bytesRole:
        return Measures::bytes(file.bytes);
    case urlRole:
        return file.url;
    default:
        return {};
    }
}

QString CacheCandidateDelegate::shownName(const QString& name, const QString& size, int width)
{
    const QFont font = wholePixelFont(rowText).font;
    const QFontMetricsF metrics(font);
    // What is left for the name after the box, the gap of 8, the size gap and the size text. With
    // a width of 320 and a size text 50 wide: 320 - 14 - 8 - 12 - 50 = 236.
    const double room = width - boxSize - 8 - sizeGap - metrics.horizontalAdvance(size);
    // In a very narrow row the room would be negative, so it stops at zero.
    return metrics.elidedText(name, Qt::ElideMiddle, std::max(0.0, room));
}

void CacheCandidateDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Environment environment = ViewEnvironment::of(option.widget);
    // The item's rectangle includes the gap from sizeHint(). Drawing in its top 20 units leaves
    // the 7 below empty.
    const QRectF row(option.rect.x(), option.rect.y(), option.rect.width(), rowHeight);
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QString size = index.data(CacheCandidateModel::bytesRole).toString();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half-unit inset puts the 1-wide outline inside the 14-wide box, with its edges on whole
    // coordinates instead of spread over two.
    const QRectF box(row.left() + 0.5, row.center().y() - boxSize / 2.0 + 0.5, boxSize - 1, boxSize - 1);
    const QPainterPath shape = Shapes::continuousRoundedRect(box, 4);
    if (ticked) {
        painter->fillPath(shape, activeFill(environment.finish, environment.scheme));
        QPen tick(activeInk(environment.finish, environment.scheme), 1.8);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter->setPen(tick);
        const QPointF c = box.center();
        painter->drawPolyline(QPolygonF{{c.x() - 3.5, c.y()}, {c.x() - 1, c.y() + 2.8}, {c.x() + 3.8, c.y() - 3}});
    } else {
        painter->fillPath(shape, Finish::surface(environment.scheme));
        painter->setPen(QPen(Finish::line(environment.scheme), 1));
        painter->drawPath(shape);
    }

    const QFont font = wholePixelFont(rowText).font;
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const double sizeWidth = metrics.horizontalAdvance(size);
    const QRectF sizeRect(row.right() - sizeWidth, row.top(), sizeWidth, row.height());
    painter->setPen(Finish::secondary(environment.scheme));
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, size);
    // The sums match those in shownName(), so the shortened name fits: for 320 and a size text of
    // 50 this rectangle is 236.5 wide, against 236 allowed there.
    const QRectF nameRect(box.right() + 8, row.top(), sizeRect.left() - sizeGap - box.right() - 8, row.height());
    painter->setPen(Finish::text(environment.scheme));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        shownName(index.data(Qt::DisplayRole).toString(), size, option.rect.width()));
    painter->restore();
}

QSize CacheCandidateDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Must agree with paint() and with the view's height sum, which both count on 20 for the row
    // and 7 for the gap.
    return {0, rowHeight + rowGap};
}

CacheCandidateView::CacheCandidateView(CacheCandidateModel& model, QWidget* parent) : QListView(parent)
{
    setModel(&model);
    setItemDelegate(new CacheCandidateDelegate(this));
    // Every row has the same height, so the view need not ask for each row's size in a long list.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed to the rows, so it has to be set again whenever their number changes.
    // setSelected() leaves the number alone, and so the reset signal is enough.
    const auto refit = [this] {
        setFixedHeight(sizeHint().height());
        updateGeometry();
    };
    connect(&model, &QAbstractItemModel::modelReset, this, refit);
    // Passes on the path and not the row number, because a path still names the same file after
    // the list has been replaced.
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& index) { emit toggled(index.data(CacheCandidateModel::urlRole).toByteArray()); });
    // The model may already hold files when the view is made, and no reset would announce them.
    refit();
}

QSize CacheCandidateView::sizeHint() const
{
    // Three rows give 3 * 27 - 7 = 74. No rows would give -7, which the lower bound turns into 0.
    const int rows = model() ? model()->rowCount() : 0;
    // The gap follows every row but the last.
    return {320,
        std::max(0,
            rows * (CacheCandidateDelegate::rowHeight + CacheCandidateDelegate::rowGap)
                - CacheCandidateDelegate::rowGap)};
}

} // namespace vesk
