#pragma once

#include "app/shell/VeskLifecycle.h"
#include "platform/screens/Screen.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::login {
class LoginItems;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskCommands;
class VeskModel;
class VeskSettings;

// The main program's entry: makes the application delegate and, each on its first read, the three
// objects that live for the whole run (the central model, the notch panel controller, the desktop
// player controller); builds the scene (the settings window and the menu commands) and hands the
// three to the delegate. Main thread only.
class VeskApp final : public QObject {
    Q_OBJECT

public:
    struct Makers {
        std::function<std::unique_ptr<VeskModel>()> model;
        std::function<std::unique_ptr<QuickPanelController>()> quickPanel;
        std::function<std::unique_ptr<DesktopMusicController>()> desktopMusic;
    };

    // What only the settings window uses.
    struct SettingsPlatform {
        const platform::workspace::Workspace& workspace;
        platform::login::LoginItems& loginItems;
    };

    VeskApp(VeskLifecycle::Platform platform, VeskLifecycle::Services services, Makers makers,
        SettingsPlatform settingsPlatform, QObject* parent = nullptr);
    ~VeskApp() override;

    VeskLifecycle& lifecycle() { return *m_lifecycle; }
    VeskModel& model();
    QuickPanelController& quickPanel();
    DesktopMusicController& desktopMusic();

    // Hands the three objects to the delegate and gives the dashboard window its menus.
    void buildScene();
    // Builds the scene, then finishes launching on the event loop and opens `links` (deep links
    // given at start).
    void launch(std::vector<QUrl> links);

    // The settings window, made on first use; it opens centred on the screen under the pointer, sized
    // for that screen.
    VeskSettings& settings();
    void showSettings();

private:
    std::optional<platform::screens::Screen> pointerScreen() const;
    void centreOn(QWidget& window, const platform::screens::Screen& screen) const;
    // The view environment (finish, colour scheme, reduce motion) and appearance of one window.
    void dress(QWidget& window);

    VeskLifecycle::Platform m_platform;
    VeskLifecycle::Services m_services;
    Makers m_makers;
    SettingsPlatform m_settingsPlatform;
    std::unique_ptr<VeskLifecycle> m_lifecycle;
    std::unique_ptr<VeskModel> m_model;
    std::unique_ptr<QuickPanelController> m_quickPanel;
    std::unique_ptr<DesktopMusicController> m_desktopMusic;
    std::unique_ptr<VeskCommands> m_commands;
    std::unique_ptr<VeskSettings> m_settings;
};

} // namespace vesk
