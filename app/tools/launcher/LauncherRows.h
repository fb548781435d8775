#pragma once

#include "app/tools/clipboard/ClipboardEntry.h"
#include "shared/CalendarContext.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QImage>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace platform::workspace {
class Workspace;
}

namespace vesk {

class LauncherModel;

// The rows of the launcher's search and clipboard pages as a list model over the launcher's
// model: it follows the page, the results, the filtered history and the selection.
class LauncherRows final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        detailRole = Qt::UserRole + 1,
        symbolRole,     // a system symbol drawn in the accent, when the row has no picture
        symbolSizeRole, // its type size
        iconRole,       // the desktop's icon of a file or application
        imageRole,      // a copied image's picture, already cut to the icon's square
        selectedRole,
    };
    // The icon's square, and its pictures' pixels per point.
    static constexpr int iconSide = 28;
    static constexpr int imageScale = 2;

    LauncherRows(LauncherModel& model, const platform::workspace::Workspace& workspace, CalendarContext calendar,
        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The clipboard entry a row shows; none on the search page.
    std::optional<ClipboardEntry> entry(int row) const;

private:
    struct Row {
        QString title;
        QString detail;
        QString symbol;
        double symbolSize = 0;
        QIcon icon;
        QImage image;
    };

    void reload();
    void select();
    QIcon fileIcon(const QString& path) const;
    const QImage& thumbnail(const ClipboardEntry& entry);

    LauncherModel& m_model;
    const platform::workspace::Workspace& m_workspace;
    CalendarContext m_calendar;
    std::vector<Row> m_rows;
    std::vector<ClipboardEntry> m_entries;
    // Each copied image is decoded once, as long as its entry is listed.
    std::map<QUuid, QImage> m_thumbnails;
    int m_selected = -1;
};

} // namespace vesk
