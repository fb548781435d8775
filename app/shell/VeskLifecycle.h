#pragma once

#include "platform/clock/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QMenuBar;
class QWidget;

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::screens {
class Pointer;
class Screens;
} // namespace platform::screens
namespace platform::windows {
class Windows;
}

namespace vesk {

class AppUpdater;
class DashboardWindow;
class DesktopMusicController;
class DownloadWatcher;
class HeadphonesWatcher;
class LauncherController;
class NotchControls;
class PowerWatcher;
class QuickPanelController;
class VeskModel;
class WidgetBackgroundExecution;

// The main program's application delegate and the dashboard window's delegate: wires every
// subsystem to the three long-lived objects in one fixed order once launching has finished, tells
// a login launch from an ordinary one, opens the dashboard by itself shortly after an ordinary
// launch or a reopen (not while an intent runs), answers module deep links, presents the dashboard
// and decides whether the program has a taskbar entry. Main thread only.
class VeskLifecycle final : public QObject {
    Q_OBJECT

public:
    static inline const QString keepInDockKey = QStringLiteral("vesk-keep-in-dock");
    static constexpr double automaticDashboardDelay = 0.3;

    // Regular: the program shows a taskbar entry; accessory: it lives in the tray only.
    enum class ActivationPolicy { regular, accessory };

    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        platform::windows::Windows& windows;
        // Whether one of the program's windows has the focus.
        std::function<bool()> isActive;
        // Whether this run was started by the login item (read once, when launching finishes).
        std::function<bool()> launchedFromLoginItems;
        // The desktop's colour scheme and motion wish, which every window's views follow.
        platform::appearance::DesktopAppearance* appearance = nullptr;
        // Where the pointer is, so a window opens on the screen the user works on; none: the main screen.
        platform::screens::Pointer* pointer = nullptr;
    };

    // The process-wide services the start-up wires, made once by the composition root.
    struct Services {
        PowerWatcher& power;
        LauncherController& launcher;
        NotchControls& notchControls;
        DownloadWatcher& downloads;
        HeadphonesWatcher& headphones;
        AppUpdater& updater;
        WidgetBackgroundExecution& widgetExecution;
    };

    VeskLifecycle(Platform platform, Services services, QObject* parent = nullptr);
    ~VeskLifecycle() override;

    // The menu bar of the dashboard window, made by the entry type's scene.
    std::function<QMenuBar*(QWidget& window)> commands;
    // Gives a new top-level window its view environment and appearance.
    std::function<void(QWidget& window)> dressWindow;
    // Opens the Settings window.
    std::function<void()> showSettings;

    void configure(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController* desktopMusic);
    void connectWidgetExecution();
    void prepareInterface();
    void requestAutomaticDashboard();

    void applicationDidFinishLaunching();
    // The program was started again; requests the automatic dashboard. Always false.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    // Deep links: the first module link selects its module and presents the dashboard.
    void open(const std::vector<QUrl>& urls);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    void presentDashboard();
    void windowWillClose(QWidget* window);
    void refreshDockPresence();
    void setSettingsVisible(bool visible);

    bool launched() const { return m_launched; }
    bool launchedAtLogin() const { return m_launchedAtLogin; }
    bool openedDashboard() const { return m_openedDashboard; }
    bool settingsVisible() const { return m_settingsVisible; }
    bool automaticDashboardPending() const { return m_automaticDashboardTask.active(); }
    int backgroundWidgetActions() const { return m_backgroundWidgetActions; }
    ActivationPolicy activationPolicy() const { return m_policy; }
    DashboardWindow* dashboardWindow() const { return m_dashboardWindow.get(); }

signals:
    void activationPolicyChanged();
    // The program became active, before the delegate acts on it.
    void didBecomeActive();

private:
    void setActivationPolicy(ActivationPolicy policy);
    void cancelAutomaticDashboard();
    DashboardWindow& buildDashboardWindow(
        VeskModel& model, QuickPanelController& panel, DesktopMusicController& player);

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    platform::appearance::DesktopAppearance* m_appearance;
    std::function<bool()> m_isActive;
    std::function<bool()> m_launchedFromLoginItems;
    Services m_services;

    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_quickPanel;
    QPointer<DesktopMusicController> m_desktopMusic;
    std::unique_ptr<DashboardWindow> m_dashboardWindow;
    bool m_launched = false;
    bool m_launchedAtLogin = false;
    bool m_openedDashboard = false;
    bool m_settingsVisible = false;
    platform::clock::Handle m_automaticDashboardTask;
    int m_backgroundWidgetActions = 0;
    // No window is shown at launch, so the program starts without a taskbar entry.
    ActivationPolicy m_policy = ActivationPolicy::accessory;
};

} // namespace vesk
