#pragma once

#include "shared/Json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::defaults {
class Defaults;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

// One application offered for a notch layout, named by its desktop-file id.
struct AppShortcut {
    QString id;
    QString name; // the menu item's title

    bool operator==(const AppShortcut&) const = default;

    void toJson(json::Object& obj) const;
    static AppShortcut fromJson(const json::Object& obj);
};

// The app shortcuts per notch layout id ("manual" for the manual layout), kept in the defaults.
// Today they are only read, discarded and launched; the settings tab that edits them comes later.
// Main thread only.
class DeskShortcuts final : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("vesk-app-shortcuts-v1");
    static inline const QString manualID = QStringLiteral("manual");

    // Without a workspace nothing can be opened, and every launch reports so.
    DeskShortcuts(
        platform::defaults::Defaults& defaults, platform::workspace::Workspace* workspace, QObject* parent = nullptr);

    // The shortcuts of a layout in stored order; none counts as the manual layout.
    std::vector<AppShortcut> items(const std::optional<QString>& layout) const;
    // Removes all shortcuts of the layout and stores the rest.
    void discard(const QString& layout);
    // Opens the application; when it is not installed or does not open, tells the user.
    void launch(const AppShortcut& shortcut);

    // Shows a message to the user: title and text. The default is a non-modal message box.
    std::function<void(const QString&, const QString&)> alert;

signals:
    void itemsChanged();

private:
    platform::defaults::Defaults& m_defaults;
    platform::workspace::Workspace* m_workspace;
    std::map<QString, std::vector<AppShortcut>> m_items;
};

} // namespace vesk
