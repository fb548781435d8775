#pragma once

#include <QStyledItemDelegate>

namespace vesk {

// Paints one row of the launcher's lists: its icon in a 28-point square, the title (cut in the
// middle), the detail at the end (cut at its head, so a path's end stays), and the selected row's
// ground in the finish's signal colour.
class LauncherRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 40;
    static constexpr int spacing = 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vesk
