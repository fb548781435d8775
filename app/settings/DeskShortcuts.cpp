/*
 * Keeps the shortcut lists of all layouts in one map, loaded from the defaults in the constructor.
 * A file picked in the dialog goes through `addFile` and `add` to `store`, which replaces one list
 * and has `save` encode the whole map again; `remove` joins that path at `store`, while `discard`
 * erases the list and saves directly. Refusals end up in `m_message`, which every save clears.
 * Launching and listing the installed applications leave the stored lists alone.
 */
#include "app/settings/DeskShortcuts.h"

#include "app/settings/SettingsLog.h"
#include "platform/defaults/Defaults.h"
#include "platform/workspace/Workspace.h"
#include "shared/NameOrder.h"

#include <QCollator>
#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>
#include <exception>

namespace vesk {

DeskShortcuts::DeskShortcuts(
    platform::defaults::Defaults& defaults, platform::workspace::Workspace* workspace, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_workspace(workspace)
{
    // A value that does not decode leaves the map empty and sets the flag that `save` checks
    // before overwriting it.
    if (const auto stored = m_defaults.data(key)) {
        if (auto groups = decode<AppShortcutGroups>(*stored))
            m_groups = std::move(*groups);
        else
            m_unreadable = true;
    }
    alert = [](const QString& title, const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->show();
    };
}

DeskShortcuts::~DeskShortcuts()
{
    // The dialog belongs to the window it was opened over, if any, not to this object, so it is
    // closed here. The pointer is null once the dialog has deleted itself, and deleting null does
    // nothing.
    delete m_dialog.data();
}

std::vector<AppShortcut> DeskShortcuts::items(const std::optional<QString>& layout) const
{
    const auto found = m_groups.find(layout.value_or(manualID));
    return found == m_groups.end() ? std::vector<AppShortcut>{} : found->second;
}

void DeskShortcuts::add(const AppShortcut& shortcut, const std::optional<QString>& layout)
{
    auto list = items(layout);
    // Checked before the limit, so a seventh add of an id already in a full layout still gets the
    // message.
    if (std::ranges::any_of(list, [&](const AppShortcut& item) { return item.id == shortcut.id; })) {
        setMessage(duplicateMessage);
        return;
    }
    // Returns before `save`, so an earlier message stays as it was.
    if (list.size() >= limit)
        return;
    list.push_back(shortcut);
    store(layout.value_or(manualID), std::move(list));
}

void DeskShortcuts::remove(const AppShortcut& shortcut, const std::optional<QString>& layout)
{
    auto list = items(layout);
    // Compares ids alone, so a shortcut goes even if its stored name differs.
    std::erase_if(list, [&](const AppShortcut& item) { return item.id == shortcut.id; });
    store(layout.value_or(manualID), std::move(list));
}

void DeskShortcuts::discard(const QString& layout)
{
    const bool removed = m_groups.erase(layout) > 0;
    save();
    if (removed)
        emit itemsChanged();
}

void DeskShortcuts::store(const QString& layout, std::vector<AppShortcut> items)
{
    // Creates an empty list for a new layout. Storing an empty list there is saved but counts as
    // no change, so `itemsChanged` stays quiet.
    auto& list = m_groups[layout];
    // Must be compared before the move below empties `items`.
    const bool changed = list != items;
    list = std::move(items);
    save();
    if (changed)
        emit itemsChanged();
}

void DeskShortcuts::save()
{
    setMessage(std::nullopt);
    QByteArray data;
    try {
        data = encode(m_groups);
    } catch (const std::exception& error) {
        // The lists in memory keep the change; only the next start would lose it.
        qCWarning(lcSettings) << "the app shortcuts could not be encoded and were not stored:" << error.what();
        return;
    }
    // Reached only after encoding succeeded, so a failed encode leaves the flag set for the next
    // save. The exchange makes the old value be set aside once, before the first write replaces
    // it.
    if (std::exchange(m_unreadable, false))
        m_defaults.keepUnreadable(key);
    m_defaults.setData(key, data);
}

void DeskShortcuts::setMessage(const std::optional<QString>& message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void DeskShortcuts::choose(const std::optional<QString>& layout, QWidget* window)
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(window, QString(), applicationsFolder);
    // Closing deletes the dialog, which clears `m_dialog` and lets the next `choose` build a new
    // one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Desktop entries (*.desktop)"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Add Shortcut"));
    m_dialog = dialog;
    // The layout is captured by value, since the choice arrives after this call has returned.
    connect(dialog, &QFileDialog::fileSelected, this, [this, layout](const QString& path) {
        if (!path.isEmpty())
            addFile(path, layout);
    });
    // Window-modal over its window and never a nested event loop: the notch panel and the tray
    // stay alive while the dialog is open.
    dialog->open();
}

QFileDialog* DeskShortcuts::fileDialog() const
{
    return m_dialog;
}

void DeskShortcuts::addFile(const QString& path, const std::optional<QString>& layout)
{
    const auto entry = m_workspace ? m_workspace->applicationAt(path) : std::nullopt;
    // Without a workspace `entry` is empty and the test stops there, before `m_workspace` is
    // dereferenced.
    if (!entry || !platform::workspace::Workspace::acceptsID(entry->id) || !m_workspace->applicationURL(entry->id)) {
        setMessage(notFoundMessage);
        return;
    }
    add(AppShortcut{entry->id, entry->name}, layout);
}

void DeskShortcuts::launch(const AppShortcut& shortcut)
{
    // The result of `openApplication` is negated: a value that tests true means the application
    // did not open.
    const bool opened =
        m_workspace && m_workspace->applicationURL(shortcut.id) && !m_workspace->openApplication(shortcut.id, true);
    if (!opened && alert)
        alert(QStringLiteral("Couldn’t open ") + shortcut.name,
            QStringLiteral(
                "Check that the application is installed. You can change this shortcut in Tallowmere Settings."));
}

std::vector<AppShortcut> DeskShortcuts::installedApps(const platform::workspace::Workspace& workspace)
{
    // In the launcher's order of applications.
    const QCollator collator = nameOrder();
    // Each name's sort key is computed once here instead of collating the names again at every
    // comparison.
    std::vector<std::pair<QCollatorSortKey, AppShortcut>> keyed;
    for (auto& app : workspace.applications()) {
        // Taken before the name is moved away on the next line.
        QCollatorSortKey key = collator.sortKey(app.name);
        keyed.emplace_back(std::move(key), AppShortcut{std::move(app.id), std::move(app.name)});
    }
    // Stable, so applications with equal names keep the order the workspace gave them.
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::vector<AppShortcut> apps;
    apps.reserve(keyed.size());
    for (auto& [key, app] : keyed)
        apps.push_back(std::move(app));
    return apps;
}

} // namespace vesk
