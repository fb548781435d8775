#pragma once

#include "app/desk/DashboardSheet.h"
#include "app/notch/Glance.h"
#include "app/notch/NotchPlacement.h"
#include "app/settings/VeskSettingsTab.h"
#include "app/tools/notices/NotchActivity.h"
#include "shared/Geometry.h"
#include "shared/Module.h"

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
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::players {
class Players;
}
namespace platform::power {
class Power;
}
namespace platform::screens {
class Pointer;
class Screens;
} // namespace platform::screens
namespace platform::wake {
class Wake;
}
namespace platform::windows {
class ClientWindows;
class DesktopWatch;
class Windows;
} // namespace platform::windows
namespace platform::workspace {
class RunningApplications;
class Workspace;
} // namespace platform::workspace

namespace vesk {

struct AudioState;
class DeskCompanion;
class AirDropSender;
class DeskPocket;
class DeskSceneLibrary;
class DeskSetupProgress;
class DesktopBarController;
class DesktopMusicController;
class DesktopMusicStore;
class NotchBackdrops;
class NotchCommands;
class NotchGlances;
class NotchLayouts;
class NotchSmartLayouts;
class SettingsNavigation;
class SmartLayoutSettings;
struct SmartLayoutNotice;
class VeskModel;

// The notch panel: the strip beside the notch, the panel under it, the glances, the notch layouts,
// the backdrops and the status item, each a part of its own; this facade owns them, wires them to
// the rest of the program at install and keeps what other subsystems call. The main program's
// composition root makes exactly one. Main thread only.
class QuickPanelController final : public QObject {
    Q_OBJECT

public:
    using Mode = NotchPlacement::Mode;
    using Glance = vesk::Glance;

    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        platform::windows::Windows& windows;
        platform::screens::Pointer& pointer;
        platform::wake::Wake& wake;
        // The image of the status item.
        std::function<QIcon()> statusImage;
        // Opens the app shortcuts; without it none opens.
        platform::workspace::Workspace* workspace = nullptr;
        // When given, the status item asks for its image again whenever the colour scheme changes.
        platform::appearance::DesktopAppearance* appearance = nullptr;
        // Sending over Bluetooth; its notices show in the notch. Without it nothing is sent.
        AirDropSender* airDrop = nullptr;
        // The camera mirror's camera; without it the mirror finds none.
        platform::camera::Camera* camera = nullptr;
        // The status item the start-up already shows; the install takes it over. None: it makes one.
        QSystemTrayIcon* statusItem = nullptr;
        // The Live Music store the pet walks around the player by; without it the pet never finds it.
        const DesktopMusicStore* musicStore = nullptr;
        // The workspace's notifications and the other programs' windows, for the Desktop Bar and
        // the pet; without it they hear of none and see no window.
        platform::windows::DesktopWatch* desktopWatch = nullptr;
        // The media players, for the pet to hear the playing one quit; without them it never does.
        platform::players::Players* players = nullptr;
        // The applications running with taskbar windows, for the Desktop Bar's apps; without it
        // the bar sees none running.
        platform::workspace::RunningApplications* runningApplications = nullptr;
        // The power sources, for the battery rule of automatic layouts; without them it never holds.
        platform::power::Power* power = nullptr;
    };

    explicit QuickPanelController(Platform platform, QObject* parent = nullptr);
    ~QuickPanelController() override;

    // Every call stores the callback; the first also keeps the model weakly, wires the callbacks,
    // makes both windows and the status item and shows the compact strip. Later calls change
    // nothing else.
    void install(VeskModel& model, std::function<void(Module)> openDashboard);
    bool installed() const;
    VeskModel* model() const;

    // ---- the parts ----
    NotchPlacement& placement() const { return *m_placement; }
    NotchGlances& glances() const { return *m_glances; }
    NotchLayouts& layouts() const { return *m_layouts; }
    NotchBackdrops& backdrops() const { return *m_backdrops; }
    NotchCommands& commands() const { return *m_commands; }
    // Automatic layouts: its signals tell of the notice, the undo point and the pause.
    NotchSmartLayouts& automaticLayouts() const { return *m_smart; }
    SettingsNavigation& navigation() const { return *m_navigation; }

    // ---- what the notch owns ----
    // The starter offer, worked out before any part could store a desk of its own.
    DeskSetupProgress& setupProgress() const { return *m_setupProgress; }
    DeskSceneLibrary& deskScenes() const { return *m_deskScenes; }
    DesktopBarController& desktopBar() const { return *m_desktopBar; }
    DeskCompanion& pet() const { return *m_pet; }
    DeskPocket& pocket() const { return *m_pocket; }
    AirDropSender* airDrop() const { return m_airDrop; }
    // The workspace's notifications and the windows of all programs, as the start-up gave them.
    platform::windows::DesktopWatch& desktopWatch() const { return m_desktopWatch; }
    // Weak; set by the start-up.
    DesktopMusicController* desktopMusic() const;
    void setDesktopMusic(DesktopMusicController* desktopMusic);

    // ---- for the other subsystems ----
    void showActivity(const NotchActivity& activity);
    void showNotice(const QString& symbol, const QString& text);
    bool showsNotchTab() const { return m_placement->showsNotchTab(); }
    void setNotchEnabled(bool enabled) { m_placement->setNotchEnabled(enabled); }
    // Opens the panel pinned on the screen of the key window, else the main screen.
    void showForDashboardScreen();
    // Close the panel, then open the dashboard on the module (with the sheet over the overview).
    void open(Module module);
    void showDashboardSheet(DashboardSheet sheet);
    // The record handle says while the record is dragged; the panel then stays open.
    void setRecordDragging(bool dragging) { m_placement->setRecordDragging(dragging); }
    // The dragged record was dropped at a point: gives whether the desktop player took it.
    bool releaseRecord(Point at);
    void placeRecordOnDisplay();
    // The settings window's tab and the layout whose app shortcuts it shows next.
    VeskSettingsTab settingsTab() const;
    void setSettingsTab(VeskSettingsTab tab);
    const std::optional<QString>& shortcutSettingsScene() const;
    void setShortcutSettingsScene(const std::optional<QString>& layout);

    // ---- automatic layouts ----
    SmartLayoutSettings& smartLayouts() const;
    const std::optional<SmartLayoutNotice>& smartNotice() const;
    bool canUndoSmartLayout() const;
    bool automaticLayoutsPaused() const;
    bool applyingAutomaticDesk() const;
    void scheduleSmartLayoutReview();
    void takeManualControl();
    void undoSmartLayout();
    void resumeSmartLayouts();
    void dismissSmartNotice();

    // ---- notifications ----
    void displayConfigurationChanged();
    void syncCompanion();
    void reconcileFocus();

signals:
    void showsNotchTabChanged();
    void settingsTabChanged();
    void shortcutSettingsSceneChanged();

private:
    void makeWindows(VeskModel& model);
    void wireCompanion(platform::players::Players* players);
    void audioChanged(const AudioState& previous, const AudioState& next);

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    platform::wake::Wake& m_wake;
    // A watch that never hears anything, for a start-up that gave none.
    std::unique_ptr<platform::windows::ClientWindows> m_quietWindows;
    std::unique_ptr<platform::windows::DesktopWatch> m_quietWatch;
    platform::windows::DesktopWatch& m_desktopWatch;
    // Stand-ins for the bar when the start-up gave no workspace or running applications.
    std::unique_ptr<platform::workspace::Workspace> m_quietWorkspace;
    std::unique_ptr<platform::workspace::RunningApplications> m_quietRunning;
    platform::appearance::DesktopAppearance* m_desktopAppearance;
    AirDropSender* m_airDrop;

    // First of the parts: whether a desk existed is read before any of them writes one.
    std::unique_ptr<DeskSetupProgress> m_setupProgress;
    std::unique_ptr<DeskPocket> m_pocket;
    std::unique_ptr<DeskCompanion> m_pet;
    std::unique_ptr<DeskSceneLibrary> m_deskScenes;
    std::unique_ptr<DesktopBarController> m_desktopBar;
    std::unique_ptr<SettingsNavigation> m_navigation;
    std::unique_ptr<NotchLayouts> m_layouts;
    std::unique_ptr<NotchSmartLayouts> m_smart;
    std::unique_ptr<NotchPlacement> m_placement;
    std::unique_ptr<NotchGlances> m_glances;
    std::unique_ptr<NotchBackdrops> m_backdrops;
    std::unique_ptr<NotchCommands> m_commands;

    std::function<void(Module)> m_openDashboard;
    QPointer<VeskModel> m_model;
    QPointer<DesktopMusicController> m_desktopMusic;
};

} // namespace vesk
