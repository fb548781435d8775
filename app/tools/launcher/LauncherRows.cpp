/*
 * Turns the launcher model's current page into flat rows that a view can draw. Most changes in the
 * model rebuild the rows in one reset, while a moved selection merely repaints the two rows
 * concerned. The clipboard page also keeps its entries beside the rows, index for index, and a
 * cache of decoded pictures that outlives the resets. Both the rows and the selected index are
 * copies, so they are right only as long as the model's signals arrive.
 */
#include "app/tools/launcher/LauncherRows.h"

#include "shared/TileDates.h"
#include "app/tools/clipboard/ClipboardImage.h"
#include "app/tools/launcher/LauncherModel.h"
#include "platform/workspace/Workspace.h"

#include <QFileInfo>

#include <set>

namespace vesk {

LauncherRows::LauncherRows(
    LauncherModel& model, const platform::workspace::Workspace& workspace, CalendarContext calendar, QObject* parent)
    : QAbstractListModel(parent), m_model(model), m_workspace(workspace), m_calendar(std::move(calendar))
{
    connect(&model, &LauncherModel::pageChanged, this, &LauncherRows::reload);
    connect(&model, &LauncherModel::resultsChanged, this, &LauncherRows::reload);
    connect(&model, &LauncherModel::clipboardChanged, this, &LauncherRows::reload);
    // On the clipboard page the query filters the history, so the rows change with it. The search
    // page waits for resultsChanged instead, which spares it a reset with the old results.
    connect(&model, &LauncherModel::queryChanged, this, [this] {
        if (m_model.page() == LauncherPage::clipboard)
            reload();
    });
    connect(&model, &LauncherModel::selectionChanged, this, &LauncherRows::select);
    // The signals report later changes only, so the state the model already has is read here.
    reload();
}

int LauncherRows::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent must answer 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LauncherRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case detailRole:
        return row.detail;
    case symbolRole:
        // An empty text would still make a valid variant, and the delegate picks the icon by
        // isValid(); the icon and the image below follow the same rule.
        return row.symbol.isEmpty() ? QVariant() : row.symbol;
    case symbolSizeRole:
        return row.symbolSize;
    case iconRole:
        return row.icon.isNull() ? QVariant() : row.icon;
    case imageRole:
        return row.image.isNull() ? QVariant() : row.image;
    case selectedRole:
        return index.row() == m_selected;
    default:
        return {};
    }
}

std::optional<ClipboardEntry> LauncherRows::entry(int row) const
{
    // The row may be -1, as from an index that hit nothing, and gives no entry.
    if (m_model.page() != LauncherPage::clipboard || row < 0 || row >= int(m_entries.size()))
        return std::nullopt;
    return m_entries[std::size_t(row)];
}

// The workspace gives candidate names in order. If the first is an absolute path it is loaded as a
// file; otherwise the first name the icon theme has is taken. A null icon means none was found,
// and reload() then falls back to a symbol.
QIcon LauncherRows::fileIcon(const QString& path) const
{
    const QStringList names = m_workspace.fileIcon(path);
    if (names.isEmpty())
        return {};
    if (QFileInfo(names.front()).isAbsolute())
        return QIcon(names.front());
    for (const auto& name : names) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}

// The entry must hold an image, since it is dereferenced unchecked. A picture that fails to decode
// is cached as a null image, so it is not tried again at each reload.
const QImage& LauncherRows::thumbnail(const ClipboardEntry& entry)
{
    auto found = m_thumbnails.find(entry.id);
    if (found == m_thumbnails.end()) {
        const QSize pixels(iconSide * imageScale, iconSide * imageScale);
        QImage image = ClipboardImage::thumbnail(entry.image()->bytes, pixels);
        // The picture has 28 × 2 = 56 pixels a side at most in the request, and the ratio makes Qt
        // treat them as 28 points.
        image.setDevicePixelRatio(imageScale);
        found = m_thumbnails.emplace(entry.id, std::move(image)).first;
    }
    return found->second;
}

void LauncherRows::reload()
{
    // Everything between the begin and the end of the reset may be inconsistent; views read the
    // rows again once it ends.
    beginResetModel();
    m_rows.clear();
    m_entries.clear();
    switch (m_model.page()) {
    case LauncherPage::search:
        for (const auto& result : m_model.results()) {
            Row row{result.title, result.detail, {}, 15, {}, {}};
            std::visit(
                [&](const auto& kind) {
                    using Kind = std::decay_t<decltype(kind)>;
                    if constexpr (std::is_same_v<Kind, LauncherResult::Answer>) {
                        row.symbol = QStringLiteral("equal");
                        row.symbolSize = 17;
                    } else if constexpr (std::is_same_v<Kind, LauncherResult::Action>) {
                        row.symbol = icon(kind.action);
                    } else if constexpr (std::is_same_v<Kind, LauncherResult::Shortcut>) {
                        row.symbol = QStringLiteral("square.stack.3d.up.fill");
                    } else {
                        // The two kinds left, File and App, both carry a url, which is why one
                        // branch serves them.
                        row.icon = fileIcon(kind.url.toLocalFile());
                        // A desktop whose icon theme has nothing for the file still shows a file.
                        if (row.icon.isNull()) {
                            row.symbol = QStringLiteral("doc");
                            row.symbolSize = 15;
                        }
                    }
                },
                result.kind);
            m_rows.push_back(std::move(row));
        }
        break;
    case LauncherPage::clipboard: {
        // One row is pushed for each entry in the same order, so entry() can use a row's number as
        // an index here.
        m_entries = m_model.clipboard();
        std::set<QUuid> listed;
        for (const auto& entry : m_entries) {
            Row row{entry.title(), TileDates::format(entry.date, "jmm", m_calendar), {}, 16, {}, {}};
            if (entry.image()) {
                row.image = thumbnail(entry);
                listed.insert(entry.id);
            }
            // An image that does not decode shows the entry's symbol.
            if (row.image.isNull())
                row.symbol = entry.icon();
            m_rows.push_back(std::move(row));
        }
        // Unfiltered, the list is the whole history: pictures of forgotten entries go.
        if (m_model.query().isEmpty())
            std::erase_if(m_thumbnails, [&](const auto& kept) { return !listed.contains(kept.first); });
        break;
    }
    case LauncherPage::apps:
        // The surface builds this page from the load monitor's apps, so the list stays empty.
        break;
    }
    // Taken before the reset ends, so that views reading the new rows find the right one selected.
    m_selected = m_model.selection();
    endResetModel();
}

void LauncherRows::select()
{
    // The old row needs a repaint to lose its ground and the new one to gain it. Either may be -1
    // or past the end, and is then skipped.
    const int before = m_selected;
    m_selected = m_model.selection();
    for (const int row : {before, m_selected}) {
        if (row >= 0 && row < int(m_rows.size()))
            emit dataChanged(index(row), index(row), {selectedRole});
    }
}

} // namespace vesk
