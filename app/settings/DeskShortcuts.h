#pragma once

#include "app/settings/AppShortcut.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

namespace platform::defaults {
class Defaults;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

// The app shortcuts per notch layout: at most six applications a layout, kept in the defaults
// under one key and rewritten whole after every change. A layout is its preset's id, the manual
// layout "manual"; no layout given means the manual one. Main thread only, but for
// `installedApps`.
class DeskShortcuts final : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("vesk-app-shortcuts-v1");
    static inline const QString manualID = QStringLiteral("manual");
    // How many shortcuts an add lets a layout reach.
    static constexpr std::size_t limit = 6;
    static inline const QString duplicateMessage = QStringLiteral("This app is already in this layout.");
    static inline const QString notFoundMessage =
        QStringLiteral("No installed application was found at that location.");
    // Where the file dialog of `choose` starts.
    static inline const QString applicationsFolder = QStringLiteral("/usr/share/applications");

    // Reads the stored lists once. Without a workspace nothing is found or opened, and every launch
    // reports so.
    DeskShortcuts(
        platform::defaults::Defaults& defaults, platform::workspace::Workspace* workspace, QObject* parent = nullptr);
    ~DeskShortcuts() override;

    // The shortcuts of a layout in stored order.
    std::vector<AppShortcut> items(const std::optional<QString>& layout) const;
    const AppShortcutGroups& groups() const { return m_groups; }
    // The last refusal of an add or a choice, until the next successful change.
    const std::optional<QString>& message() const { return m_message; }

    // Appends the shortcut. A layout that already has its id refuses with a message (even when
    // full); a layout at the limit refuses silently.
    void add(const AppShortcut& shortcut, const std::optional<QString>& layout);
    // Drops every shortcut of the layout with the shortcut's id; the list is stored even when empty.
    void remove(const AppShortcut& shortcut, const std::optional<QString>& layout);
    // Forgets the layout's list altogether, for a layout that is gone.
    void discard(const QString& layout);
    // Asks for a desktop file in a file dialog, window-modal over `window` when one is given, and
    // adds its application to the layout. A dialog already open is raised instead.
    void choose(const std::optional<QString>& layout, QWidget* window = nullptr);
    // Adds the application of the desktop file at `path`, as a choice in the dialog does: the file
    // must lie below an applications folder of the data folders and name an installed application.
    void addFile(const QString& path, const std::optional<QString>& layout);
    // The open file dialog of `choose`, if any.
    QFileDialog* fileDialog() const;

    // Opens the application, raised; when it is not installed or does not open, tells the user.
    void launch(const AppShortcut& shortcut);

    // The applications the desktop's menus show, one per id, named by their entries and sorted as
    // a file manager sorts names (numbers by value). Blocks on the file system; any thread.
    static std::vector<AppShortcut> installedApps(const platform::workspace::Workspace& workspace);

    // Shows a message to the user: title and text. The default is a non-modal message box, since a
    // launch also comes from the tray and the notch panel, which a modal loop would freeze.
    std::function<void(const QString&, const QString&)> alert;

signals:
    void itemsChanged();
    void messageChanged();

private:
    void store(const QString& layout, std::vector<AppShortcut> items);
    void save();
    void setMessage(const std::optional<QString>& message);

    platform::defaults::Defaults& m_defaults;
    platform::workspace::Workspace* m_workspace;
    AppShortcutGroups m_groups;
    std::optional<QString> m_message;
    // The stored value did not decode; it is kept aside before the first write replaces it.
    bool m_unreadable = false;
    QPointer<QFileDialog> m_dialog;
};

} // namespace vesk
