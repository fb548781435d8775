#pragma once

#include "shared/NotchPreset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;

namespace vesk {

class QuickPanelController;

// The status item's menu "Tallowmere": built anew from the controller's state every time it is
// about to open (also on StatusNotifierItem hosts, which ask through DBusMenu first). Its items
// act on the controller and the services it reaches. Main thread only.
class StatusMenu final : public QObject {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Tallowmere");

    explicit StatusMenu(QuickPanelController& controller);
    ~StatusMenu() override;

    QMenu& menu() const { return *m_menu; }
    // Removes every item and builds the menu again.
    void menuNeedsUpdate();

private:
    void addPresetItem(const std::optional<NotchPreset>& preset, QMenu& menu);
    // An item whose target is not built yet is disabled.
    QAction* addItem(QMenu& menu, const QString& text, void (StatusMenu::*action)(), bool available = true);
    void addSessions(QMenu& menu);

    void applyMenuPreset();
    void undoSmartFromMenu();
    void resumeSmartFromMenu();
    void toggleFromMenuBar();
    void showAssistant();
    void toggleMirror();
    void showLauncher();
    void showClipboard();
    void showBusyApps();
    void editFromMenuBar();
    void togglePet();
    void openShortcut();
    void pauseSessionFromMenu();
    void endSessionFromMenu();
    void runSessionFromMenu();
    void configureSessions();
    void showBarSettings();
    void showPocketFromMenu();
    void showGuide();
    void showDeskSetup();
    void openDashboardFromMenuBar();
    void checkForUpdates();
    void quitFromMenuBar();

    // The represented object of the item whose action runs.
    std::optional<QString> represented() const;

    QPointer<QuickPanelController> m_controller;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QAction> m_triggered;
    QPointer<QActionGroup> m_layouts;
};

} // namespace vesk
