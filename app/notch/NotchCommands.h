#pragma once

#include "platform/screens/Screen.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIcon;
class QSystemTrayIcon;

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::camera {
class Camera;
}
namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}
namespace platform::screens {
class Screens;
}
namespace platform::windows {
class Windows;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class AppUpdater;
class AssistantPanel;
class CameraMirror;
class LauncherController;
class NotchLayouts;
class NotchPlacement;
class QuickPanelController;
class StatusMenu;
class VeskModel;

// The status item with its menu, and the commands that views, menus and other windows call to
// open, pin, toggle and close the panel, to show Pocket or the editor, the assistant and the camera
// mirror, and to start a desk session. Main thread only.
class NotchCommands final : public QObject {
    Q_OBJECT

public:
    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::screens::Screens& screens;
        // Where the assistant window gets its level and desktop traits.
        platform::windows::Windows& windows;
        // The image of the status item.
        std::function<QIcon()> statusImage;
        // Opens the app shortcuts; without it none opens.
        platform::workspace::Workspace* workspace = nullptr;
        // When given, the status item asks for its image again whenever the colour scheme changes.
        platform::appearance::DesktopAppearance* appearance = nullptr;
        // The camera mirror's camera; without it the mirror finds none.
        platform::camera::Camera* camera = nullptr;
        // A status item the start-up already shows, which the install takes over (its owner keeps
        // it); none: the install makes one.
        QSystemTrayIcon* statusItem = nullptr;
    };

    // A status item with its name and tooltip but no menu yet, shown by the start-up before the
    // rest of the program exists.
    static std::unique_ptr<QSystemTrayIcon> makeStatusItem(const QIcon& image);

    NotchCommands(Platform platform, NotchPlacement& placement, NotchLayouts& layouts, QObject* parent = nullptr);
    ~NotchCommands() override;

    // Makes the status item and its menu over the panel; once. The model is kept weakly.
    void install(QuickPanelController& panel, VeskModel& model);
    // The status item, once installed; it stays even where the desktop has no tray.
    QSystemTrayIcon* statusItem() const { return m_statusItem; }
    StatusMenu* statusMenu() const { return m_statusMenu; }

    // What the menu's launcher and update items reach; kept weakly, set by the start-up.
    LauncherController* launcher() const;
    void setLauncher(LauncherController* launcher);
    AppUpdater* updater() const;
    void setUpdater(AppUpdater* updater);
    CameraMirror& cameraMirror() const { return *m_cameraMirror; }
    AssistantPanel& assistantPanel() const { return *m_assistantPanel; }

    // ---- the panel ----
    void showFromMenuBar();
    void toggleFromMenuBar();
    // Opens the panel pinned on the screen of the key window, else the main screen.
    void showForDashboardScreen();
    void toggleFromNotch();
    void togglePin();
    void pinWhileInteracting();
    void showPocket();
    void showPocketForDrop();
    void togglePocket();
    void toggleEditor();
    // Turns layout editing on and shows the panel pinned near the status item.
    void editFromMenuBar();

    // ---- the menu ----
    void openAssistant();
    void toggleCameraMirror();
    // A desk session for a layout: its focus timer, the layout, then its shortcuts' applications.
    void startDeskSession(const QString& id);

private:
    void pin();
    // Where the assistant and the camera mirror appear: the anchor, the pinned or the main screen.
    std::optional<platform::screens::Screen> commandScreen() const;

    platform::executor::Executor& m_executor;
    platform::screens::Screens& m_screens;
    std::function<QIcon()> m_statusImage;
    QPointer<QSystemTrayIcon> m_shownItem;
    platform::workspace::Workspace* m_workspace;
    NotchPlacement& m_placement;
    NotchLayouts& m_layouts;
    QPointer<VeskModel> m_model;
    QPointer<LauncherController> m_launcher;
    QPointer<AppUpdater> m_updater;
    QSystemTrayIcon* m_statusItem = nullptr;
    StatusMenu* m_statusMenu = nullptr;
    // Stands in for a camera where none was given: it has no device.
    std::unique_ptr<platform::camera::Camera> m_noCamera;
    // Starts and stops of the mirror's sessions, one at a time in order.
    std::unique_ptr<platform::executor::Executor> m_cameraQueue;
    std::unique_ptr<CameraMirror> m_cameraMirror;
    std::unique_ptr<AssistantPanel> m_assistantPanel;
};

} // namespace vesk
