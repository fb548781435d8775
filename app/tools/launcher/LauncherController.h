#pragma once

#include "app/tools/clipboard/ClipboardHistory.h"
#include "app/tools/launcher/LauncherPage.h"
#include "shared/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QClipboard;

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
namespace platform::keys {
class KeyGrabs;
struct KeyEvent;
} // namespace platform::keys
namespace platform::power {
class KeepAwake;
}
namespace platform::screens {
class ColorSampler;
class Pointer;
class Screens;
struct Screen;
} // namespace platform::screens
namespace platform::windows {
class ClientWindows;
class Windows;
} // namespace platform::windows
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class LauncherActions;
class LauncherModel;
class LauncherPanel;
class LauncherSurface;
class QuickPanelController;
class ShortcutsTool;
class VeskModel;

// The launcher: its floating panel, the Alt+Space key that toggles it, the model behind it and the
// clipboard history it shows. The panel opens on a page under the pointer and hides when it loses
// the keyboard focus, on Escape and once a row has run. One per program, made by its composition
// root. Main thread only.
class LauncherController final : public QObject {
    Q_OBJECT

public:
    static inline const QString hotKeyPreference = QStringLiteral("vesk-launcher-hotkey");
    static inline const QString title = QStringLiteral("Tallowmere Launcher");
    // How the menus name the hot key.
    static inline const QString hotKeyName = QStringLiteral("Alt+Space");
    static constexpr double width = 620;
    static constexpr double height = 440;
    // The panel's centre stands this far up the visible frame.
    static constexpr double heightFraction = 0.62;

    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::defaults::Defaults& defaults;
        platform::keys::KeyGrabs& keys;
        platform::screens::Screens& screens;
        platform::screens::Pointer& pointer;
        platform::windows::Windows& windows;
        platform::workspace::Workspace& workspace;
        platform::windows::ClientWindows& clientWindows;
        platform::power::KeepAwake& keepAwake;
        platform::screens::ColorSampler& sampler;
        QClipboard& clipboard;
        QString home;     // whose files the search finds
        QString dataHome; // where "recently-used.xbel" lies
        platform::appearance::DesktopAppearance* appearance = nullptr;
    };

    explicit LauncherController(Platform platform, QObject* parent = nullptr);
    ~LauncherController() override;

    // Hands the notch panel (kept weakly) to the model; the first call also grabs the hot key and
    // starts the clipboard history.
    void install(QuickPanelController& panel, VeskModel& model);
    QuickPanelController* panel() const;

    // Shows the launcher on `page`, also when it shows already. Nothing before `install`.
    void show(LauncherPage page);
    // Hides a shown launcher, else shows it on `page`.
    void toggle(LauncherPage page);
    void close();
    bool isShown() const;

    // Whether Alt+Space toggles the launcher: the stored Boolean, true when missing or of another type.
    bool hotKeyEnabled() const;
    void setHotKeyEnabled(bool on);
    // The last grab of the hot key was refused (often the window manager's own window menu).
    bool hotKeyFailed() const { return m_hotKeyFailed; }
    // Whether the menus may name the key: switched on and not refused. Follows both signals below.
    bool hotKeyOffered() const { return hotKeyEnabled() && !m_hotKeyFailed; }

    ClipboardHistory& history() { return m_history; }
    // Absent before `install`.
    LauncherModel* model() const { return m_model.get(); }
    // Absent before the first show.
    LauncherPanel* window() const { return m_window.get(); }

    // Where the panel stands on `screen`, in y-up points.
    static Rect frameOn(const platform::screens::Screen& screen);

signals:
    void hotKeyEnabledChanged();
    void hotKeyFailedChanged();
    void shownChanged();

private:
    void applyHotKey();
    void hotKey(const platform::keys::KeyEvent& event);
    void makeWindow();
    void hide();

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::defaults::Defaults& m_defaults;
    platform::keys::KeyGrabs& m_keys;
    platform::screens::Screens& m_screens;
    platform::screens::Pointer& m_pointer;
    platform::windows::Windows& m_windows;
    platform::workspace::Workspace& m_workspace;
    platform::windows::ClientWindows& m_clientWindows;
    platform::power::KeepAwake& m_keepAwake;
    platform::screens::ColorSampler& m_sampler;
    QString m_home;
    QString m_dataHome;
    QPointer<platform::appearance::DesktopAppearance> m_appearance;

    ClipboardHistory m_history;
    QPointer<QuickPanelController> m_panel;
    QPointer<VeskModel> m_veskModel;
    std::unique_ptr<ShortcutsTool> m_shortcuts;
    std::unique_ptr<LauncherActions> m_actions;
    std::unique_ptr<LauncherModel> m_model;
    std::unique_ptr<LauncherPanel> m_window;
    bool m_grabbed = false;
    bool m_hotKeyFailed = false;
    bool m_installed = false;
};

} // namespace vesk
