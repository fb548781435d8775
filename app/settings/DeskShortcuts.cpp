#include "app/settings/DeskShortcuts.h"

#include "platform/defaults/Defaults.h"
#include "platform/workspace/Workspace.h"

#include <QMessageBox>

namespace vesk {

void AppShortcut::toJson(json::Object& obj) const
{
    json::put(obj, "id", id);
    json::put(obj, "name", name);
}

AppShortcut AppShortcut::fromJson(const json::Object& obj)
{
    return AppShortcut{json::req<QString>(obj, "id"), json::req<QString>(obj, "name")};
}

DeskShortcuts::DeskShortcuts(
    platform::defaults::Defaults& defaults, platform::workspace::Workspace* workspace, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_workspace(workspace)
{
    if (const auto stored = m_defaults.data(key)) {
        if (auto items = decode<std::map<QString, std::vector<AppShortcut>>>(*stored))
            m_items = std::move(*items);
    }
    alert = [](const QString& title, const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    };
}

std::vector<AppShortcut> DeskShortcuts::items(const std::optional<QString>& layout) const
{
    const auto found = m_items.find(layout.value_or(manualID));
    return found == m_items.end() ? std::vector<AppShortcut>{} : found->second;
}

void DeskShortcuts::discard(const QString& layout)
{
    if (m_items.erase(layout) == 0)
        return;
    m_defaults.setData(key, encode(m_items));
    emit itemsChanged();
}

void DeskShortcuts::launch(const AppShortcut& shortcut)
{
    const bool opened =
        m_workspace && m_workspace->applicationURL(shortcut.id) && !m_workspace->openApplication(shortcut.id, true);
    if (!opened && alert)
        alert(QStringLiteral("Couldn’t open ") + shortcut.name,
            QStringLiteral(
                "Check that the application is installed. You can change this shortcut in Tallowmere Settings."));
}

} // namespace vesk
