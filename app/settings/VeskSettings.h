#pragma once

#include "app/settings/VeskSettingsTab.h"
#include "app/shell/VeskLifecycle.h"
#include "platform/login/LoginItems.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QTabWidget;

namespace platform::appearance {
class DesktopAppearance;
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
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class DesktopMusicController;
class GeneralSettings;
class PetSettings;
class QuickPanelController;
class ShortcutSettings;
class VeskModel;

// The root view of the settings window: the General, Desk Pet and Shortcuts tabs, the tab chosen
// kept by the notch panel controller both ways, a fixed size that fits the screen it opens on, the
// login status read afresh whenever the window shows or the program becomes active, and the
// taskbar presence told when the window shows, hides, or keep-in-taskbar changes. Main thread only.
class VeskSettings final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 500;
    static constexpr int fullHeight = 682;
    // A screen too low for the window still leaves a usable form, which scrolls.
    static constexpr int minimumHeight = 360;

    struct Platform {
        platform::defaults::Defaults& defaults;
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        const platform::workspace::Workspace& workspace;
        platform::login::LoginItems& loginItems;
        // Reduce motion for the Desk Pet tab's preview; without it the preview moves.
        platform::appearance::DesktopAppearance* appearance = nullptr;
    };

    VeskSettings(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController& desktopMusic,
        VeskLifecycle& lifecycle, Platform platform, VeskLifecycle::Services services, QWidget* parent = nullptr);
    ~VeskSettings() override;

    // The window's height for a screen's visible height; full height without a screen.
    static int height(std::optional<double> visibleHeight);
    // Sizes the window (and its sheet) for the screen it opens on; none: no screen.
    void setVisibleHeight(std::optional<double> visibleHeight);

    VeskSettingsTab tab() const;
    GeneralSettings& general() const { return *m_general; }
    PetSettings& pet() const { return *m_pet; }
    ShortcutSettings& shortcuts() const { return *m_shortcuts; }
    QTabWidget& tabs() const { return *m_tabs; }

    platform::login::LoginItems::Status loginStatus() const;
    bool keepsInDock() const;
    // Stores the keep-in-taskbar switch; the taskbar presence is then recomputed.
    void setKeepInDock(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTab(VeskSettingsTab tab);
    void paintTabIcons();

    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_quickPanel;
    QPointer<DesktopMusicController> m_desktopMusic;
    QPointer<VeskLifecycle> m_lifecycle;
    platform::defaults::Defaults& m_defaults;
    bool m_keepsInDock;
    QTabWidget* m_tabs;
    GeneralSettings* m_general;
    PetSettings* m_pet;
    ShortcutSettings* m_shortcuts;
};

} // namespace vesk
