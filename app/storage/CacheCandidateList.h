#pragma once

#include "app/storage/CacheFiles.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QListView>
#include <QStyledItemDelegate>

#include <set>
#include <vector>

namespace vesk {

// The candidates of a cache scan as rows: name, size and whether the row is ticked.
class CacheCandidateModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { bytesRole = Qt::UserRole + 1, urlRole };

    using QAbstractListModel::QAbstractListModel;

    void setFiles(const std::vector<CacheFile>& files);
    void setSelected(const std::set<QByteArray>& selected);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the name with control characters shown as U+FFFD, so a name stays on one line;
    // check state: ticked; bytesRole: the size text; urlRole: the file's path bytes.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CacheFile> m_files;
    std::set<QByteArray> m_selected;
};

// One row: a check box, the name cut in its middle, the size at the trailing edge in secondary ink.
class CacheCandidateDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 20;
    static constexpr int rowGap = 7;
    static constexpr int boxSize = 14;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The name as drawn in a row of `width` points.
    static QString shownName(const QString& name, const QString& size, int width);
};

// The list of candidates: as tall as its rows, so the page around it scrolls, and only the rows
// in sight are painted. A click on a row toggles it.
class CacheCandidateView final : public QListView {
    Q_OBJECT

public:
    explicit CacheCandidateView(CacheCandidateModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

signals:
    void toggled(const QByteArray& url);
};

} // namespace vesk
