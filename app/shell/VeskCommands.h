#pragma once

#include <QPointer>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace platform::executor {
class Executor;
}

namespace vesk {

class AppUpdater;
class DesktopMusicController;
class LauncherController;
class QuickPanelController;
class VeskModel;

// The commands of the main program's menus (Ctrl where the desktop of the original said Command):
// the application menu with the update item, "Notch", "Instruments" and "Help". Every item is
// always enabled and acts through the three long-lived objects or a shared service.
class VeskCommands final {
public:
    struct Targets {
        QPointer<VeskModel> model;
        QPointer<QuickPanelController> quickPanel;
        QPointer<DesktopMusicController> desktopMusic;
        LauncherController& launcher;
        AppUpdater& updater;
        std::function<void()> showSettings;
        std::function<void()> quit;
        platform::executor::Executor& executor;
    };

    explicit VeskCommands(Targets targets);

    // A menu bar for `window`, owned by it.
    QMenuBar* menuBar(QWidget& window) const;

private:
    Targets m_targets;
};

} // namespace vesk
