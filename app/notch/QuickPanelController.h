#pragma once

#include "app/desk/DashboardSheet.h"
#include "app/focus/FocusProgress.h"
#include "app/notch/NotchBackdrop.h"
#include "app/notch/PanelDisplay.h"
#include "app/settings/VeskSettingsTab.h"
#include "app/tools/NotchActivity.h"
#include "platform/clock/Clock.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"
#include "shared/Module.h"
#include "shared/NotchGeometry.h"
#include "shared/NotchPresets.h"
#include "shared/OutputLayouts.h"
#include "shared/PanelLayout.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIcon;
class QSystemTrayIcon;

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::screens {
class Pointer;
class Screens;
} // namespace platform::screens
namespace platform::wake {
class Wake;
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
struct AudioState;
class CameraMirror;
class DeskCompanion;
class DeskPocket;
class DeskSceneLibrary;
class DeskShortcuts;
class DesktopBarController;
class DesktopMusicController;
class LauncherController;
struct NowPlaying;
class QuickPanelWindow;
class StatusMenu;
class SmartLayoutSettings;
class VeskModel;

// The notch panel: the strip beside the notch, the panel under it, the glances, the notch layouts
// and the status item. The main program's composition root makes exactly one. Main thread only.
class QuickPanelController final : public QObject {
    Q_OBJECT

public:
    // hidden; compact: the strip only; hovering: opened by the pointer, closed when it leaves;
    // pinned: opened by a click, the menu or a command, key, open until closed.
    enum class Mode { hidden, compact, hovering, pinned };

    // What the closed strip shows for a moment. Only the fields of its kind are set.
    struct Glance {
        enum class Kind { sound, track, notice, brightness, activity };
        Kind kind = Kind::notice;
        std::optional<NotchActivity> activity;            // activity
        QString symbol;                                   // notice
        QString text;                                     // notice; the title of a track
        std::optional<int> percent = std::nullopt;        // sound (none: no readable volume), brightness
        bool muted = false;                               // sound
        std::optional<QByteArray> artwork = std::nullopt; // track

        static Glance sound(std::optional<int> percent, bool muted);
        static Glance track(const QString& title, std::optional<QByteArray> artwork);
        static Glance notice(const QString& symbol, const QString& text);
        static Glance brightness(int percent);
        static Glance makeActivity(const NotchActivity& activity);

        bool operator==(const Glance&) const = default;
        // Sound, brightness and activity glances drop the strip into the glance island.
        bool drops() const { return kind == Kind::sound || kind == Kind::brightness || kind == Kind::activity; }
        // The glance in words: the strip's accessibility value and the row's text.
        QString title() const;
        // Glances with one key are one island whose content changes.
        QString islandKey() const;
    };

    static inline const QString showsNotchTabKey = QStringLiteral("shows-notch-tab");
    static inline const QString hoverKey = QStringLiteral("vesk-panel-hover");
    static inline const QString glancesKey = QStringLiteral("vesk-panel-glances");
    static inline const QString displayKey = QStringLiteral("vesk-panel-display");
    static inline const QString presetsKey = QStringLiteral("vesk-panel-modules-presets");
    static inline const QString windowTitle = QStringLiteral("Tallowmere Notch");
    static constexpr double activityDuration = 3.4;
    static constexpr double noticeDuration = 2.6;
    static constexpr double soundDuration = 2.6;
    static constexpr double brightnessDuration = 2.6;
    static constexpr double trackDuration = 2.6;
    // How long a dropped strip stays down after its glance cleared, while the island leaves.
    static constexpr double dropReturnDelay = 0.4;
    static constexpr double maxGlanceExtension = 92;
    static constexpr double segmentEndDuration = 5;
    static constexpr double dropHeight = 50;
    static constexpr double hoverOpenDelay = 0.035;
    static constexpr double exitPollInterval = 0.05;
    static constexpr double exitMargin = 4;
    static constexpr double exitDelay = 0.14;
    static constexpr double reentryPollInterval = 0.1;
    // How far a panel without a notch hangs below the top of the screen's visible frame.
    static constexpr double menuBarGap = 5;

    struct Platform {
        platform::clock::Clock& clock;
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
    };

    explicit QuickPanelController(Platform platform, QObject* parent = nullptr);
    ~QuickPanelController() override;

    // Every call stores the callback; the first also keeps the model weakly, wires the callbacks,
    // makes both windows and the status item and shows the compact strip. Later calls change
    // nothing else.
    void install(VeskModel& model, std::function<void(Module)> openDashboard);
    bool installed() const { return m_statusItem != nullptr; }
    VeskModel* model() const;
    // The status item, once installed; it stays even where the desktop has no tray.
    QSystemTrayIcon* statusItem() const { return m_statusItem; }

    // Weak; the start-up sets it.
    QPointer<DesktopMusicController> desktopMusic;
    DeskSceneLibrary& deskScenes() const { return *m_deskScenes; }
    DesktopBarController& desktopBar() const { return *m_desktopBar; }
    DeskCompanion& pet() const { return *m_pet; }
    DeskPocket& pocket() const { return *m_pocket; }

    // The panel and the strip window, once installed.
    QuickPanelWindow* window() const { return m_window.get(); }
    QuickPanelWindow* bridgeWindow() const { return m_bridgeWindow.get(); }

    // ---- glances (QuickPanelControllerGlances.cpp) ----
    // Closed to the strip, glances on and a notch on the panel's screen.
    bool canShowGlance() const;
    // Each shows its glance when one can show; a refused request is dropped.
    void showActivity(const NotchActivity& activity, double lasting = activityDuration);
    void showNotice(const QString& symbol, const QString& text);
    // A sound level (0 to 1, or none) and the mute state.
    void showVolume(std::optional<double> level, bool muted);
    void showBrightness(double level);
    const std::optional<Glance>& glance() const { return m_glance; }
    bool showsGlances() const { return m_showsGlances; }
    void setShowsGlances(bool on);
    // The running focus countdown the closed strip shows; none while paused or waiting.
    std::optional<FocusProgress> liveTimer() const;
    // How far glances and the live timer widen the strip on each side.
    double glanceExtension() const;
    // The wall date the strip's timer counts against.
    Date now() const;

    // ---- state ----
    Mode mode() const { return m_mode; }
    bool expanded() const { return m_mode == Mode::hovering || m_mode == Mode::pinned; }
    bool isPinned() const { return m_mode == Mode::pinned; }
    const std::optional<NotchGeometry>& notch() const { return m_notch; }
    const std::optional<platform::screens::Screen>& anchorScreen() const { return m_anchorScreen; }
    std::optional<double> anchorX() const { return m_anchorX; }
    bool showingPocket() const { return m_showingPocket; }
    bool editingLayout() const { return m_editingLayout; }
    bool recordDragging() const { return m_recordDragging; }
    // The record handle says while the record is dragged; the panel then stays open.
    void setRecordDragging(bool dragging) { m_recordDragging = dragging; }
    // The current layout holds exactly music and audio, and neither Pocket nor the editor shows.
    bool showsMusicAndSound() const;
    VeskAppearance panelAppearance() const;
    VeskFinish finish() const;
    // The display the panel stands on, once placed.
    std::optional<std::uint32_t> displayNumber() const;

    // ---- settings ----
    bool showsNotchTab() const { return m_showsNotchTab; }
    void setNotchEnabled(bool enabled);
    PanelDisplay display() const { return m_display; }
    void setDisplay(PanelDisplay display);
    bool opensOnHover() const { return m_opensOnHover; }
    void setOpensOnHover(bool opens);

    // ---- placement ----
    // Records the anchor on the screen and enters the mode.
    void place(const platform::screens::Screen& screen, std::optional<double> x, Mode mode);
    // Enters the mode and lays both windows out again, also for the mode in force.
    void setMode(Mode mode);
    void updateBridgeFrame();
    void showCompactIfAvailable();
    // Opens the panel pinned and key: on the display's pinned screen, else `near`, else the first.
    void show(const std::optional<platform::screens::Screen>& near, std::optional<double> x);
    // Back to the strip, or to hidden.
    void close();
    // The size the panel takes for the current layout, Pocket or editor.
    Size panelSize() const;

    // ---- pointer ----
    // The strip reports the pointer entering or moving over it (true) or leaving it (false).
    void notchPointerChanged(bool inside);
    void monitorHoverExit();

    // ---- notifications ----
    void displayConfigurationChanged();
    void syncCompanion();
    void reconcileFocus();

    // ---- commands ----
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
    // Close the panel, then open the dashboard on the module (with the sheet over the overview).
    void open(Module module);
    void showDashboardSheet(DashboardSheet sheet);
    // The dragged record was dropped at a point: gives whether the desktop player took it.
    bool releaseRecord(Point at);
    void placeRecordOnDisplay();

    // ---- notch layouts and output layouts (QuickPanelControllerLayouts.cpp) ----
    static inline const QString olderModulesKey = QStringLiteral("vesk-panel-modules");
    static inline const QString outputLayoutsKey = QStringLiteral("vesk-panel-output-layouts");
    static inline const QString smartLayoutsKey = QStringLiteral("vesk-smart-layouts-v1");
    static constexpr double smartReviewDelay = 0.18;

    const NotchPresets& presets() const { return m_presets; }
    PanelLayout layout() const { return m_presets.layout(); }
    const OutputLayouts& outputLayouts() const { return m_outputLayouts; }
    SmartLayoutSettings& smartLayouts() const { return *m_smartLayouts; }
    DeskShortcuts& shortcuts() const { return *m_shortcuts; }

    // The stored layouts, else the older module list as the manual layout, else the instruments.
    NotchPresets loadPresets() const;
    // Selects a layout by id, or the manual layout for none; unless automatic, by the user's hand.
    void selectPreset(const std::optional<QString>& id, bool automatic = false);
    void toggleModule(Module module);
    void moveModule(Module module, int by);
    void savePreset(const QString& name);
    void updatePreset(const QString& id);
    void renamePreset(const QString& id, const QString& name);
    // Removes a custom layout and forgets what the neighbouring stores keep for it.
    void removePreset(const QString& id);
    // For a whole desk being applied: the modules become the layout, not taken as the user's choice.
    void replaceDeskModules(const std::vector<Module>& modules);
    void restoreDeskPresets(const NotchPresets& presets);
    // Assigns a layout to a sound output (none removes the assignment); unknown ids are ignored.
    void setOutputLayout(const std::optional<QString>& presetID, const QString& outputUID);
    void persistOutputLayouts();
    // The user's own choice wins over automatic layouts; none is ever active yet.
    void takeManualControl();
    // A review 0.18 s later, replacing a pending one.
    void scheduleSmartLayoutReview();

    // ---- backdrops (QuickPanelControllerBackdrop.cpp) ----
    NotchBackdrop backdrop() const { return m_backdrop; }
    NotchTint backdropTint() const { return m_backdropTint; }
    const std::optional<QImage>& backdropPicture() const { return m_backdropPicture; }
    // Picture without a loaded picture asks for one first and changes only once one is stored.
    void setBackdrop(NotchBackdrop backdrop);
    void setBackdropTint(NotchTint tint);
    // Asks for a picture in a dialog that does not block the panel, then stores it.
    void choosePicture();
    // Makes the backdrop picture off the main thread; once stored it is shown and selected, else
    // `pictureNotice` says why and the picture and backdrop stay as they were.
    void storePicture(const QString& source);
    const std::optional<QString>& pictureNotice() const { return m_pictureNotice; }
    // The panel window dark in the music face or over a backdrop, else in the model's appearance.
    void applyPanelAppearance();
    platform::clock::Clock& clock() const { return m_clock; }
    // What the record handle lays its ghost out with.
    platform::windows::Windows& windows() const { return m_windows; }
    const platform::screens::Screens& screens() const { return m_screens; }

    // ---- the status menu and its commands (QuickPanelControllerMenu.cpp) ----
    // Weak; the start-up sets them.
    QPointer<LauncherController> launcher;
    QPointer<AppUpdater> updater;
    StatusMenu* statusMenu() const { return m_statusMenu; }
    CameraMirror& cameraMirror() const { return *m_cameraMirror; }
    AssistantPanel& assistantPanel() const { return *m_assistantPanel; }
    // The settings window's tab; the controller only holds it.
    VeskSettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(VeskSettingsTab tab);
    // A one-shot request: the layout whose app shortcuts the settings show next.
    const std::optional<QString>& shortcutSettingsScene() const { return m_shortcutSettingsScene; }
    void setShortcutSettingsScene(const std::optional<QString>& layout);
    // No automatic layout is applied with a checkpoint yet, so there is nothing to undo or resume.
    bool canUndoSmartLayout() const { return false; }
    bool automaticLayoutsPaused() const { return false; }
    void undoSmartLayout();
    void resumeSmartLayouts();
    void openAssistant();
    void toggleCameraMirror();
    // Turns layout editing on and shows the panel pinned near the status item.
    void editFromMenuBar();
    // A desk session for a layout: its focus timer, the layout, then its shortcuts' applications.
    void startDeskSession(const QString& id);

signals:
    void glanceChanged();
    void showsGlancesChanged();
    // The focus progress may have changed, and with it the live timer.
    void liveTimerChanged();
    void modeChanged();
    void notchChanged();
    void showsNotchTabChanged();
    void displayChanged();
    void opensOnHoverChanged();
    void showingPocketChanged();
    void editingLayoutChanged();
    void presetsChanged();
    void layoutChanged();
    void outputLayoutsChanged();
    void settingsTabChanged();
    void shortcutSettingsSceneChanged();
    void backdropChanged();
    void pictureNoticeChanged();

private:
    // Reads the layouts and output layouts, and makes what the layouts and the status menu reach.
    void loadLayouts();
    void loadBackdrop();
    void makeStatusMenu();
    // Where the assistant and the camera mirror appear: the anchor, the pinned or the main screen.
    std::optional<platform::screens::Screen> commandScreen() const;
    // The one update path of every change of `presets`.
    void updatePresets(const std::function<void(NotchPresets&)>& change);
    void reviewSmartLayout();

    // The latest accepted request wins at once; there is no queue.
    void presentGlance(const Glance& glance, double lasting);
    void clearGlance();
    void audioChanged(const AudioState& previous, const AudioState& next);
    // A new track the player reports: a glance while it plays and has a title.
    void trackChanged(const NowPlaying& reading);
    void makeWindows();
    void pin();
    void startHoverOpen();
    void startReentryWait();
    std::optional<Rect> panelFrame() const;
    bool pointerOn(const QuickPanelWindow* window, double margin = 0) const;
    // The screen as it is now among the current screens, found by id.
    std::optional<platform::screens::Screen> current(const std::optional<platform::screens::Screen>& screen) const;
    void setShowingPocket(bool showing);
    void setEditingLayout(bool editing);

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    platform::screens::Pointer& m_pointer;
    platform::wake::Wake& m_wake;
    std::function<QIcon()> m_statusImage;
    platform::workspace::Workspace* m_workspace;

    std::unique_ptr<DeskPocket> m_pocket;
    std::unique_ptr<DeskCompanion> m_pet;
    std::unique_ptr<DeskSceneLibrary> m_deskScenes;
    std::unique_ptr<DesktopBarController> m_desktopBar;
    bool m_showingPocket = false;
    bool m_recordDragging = false;

    std::function<void(Module)> m_openDashboard;
    QPointer<VeskModel> m_model;
    QSystemTrayIcon* m_statusItem = nullptr;
    std::unique_ptr<QuickPanelWindow> m_window;
    std::unique_ptr<QuickPanelWindow> m_bridgeWindow;

    std::optional<Glance> m_glance;
    platform::clock::Handle m_glanceEnd;
    platform::clock::Handle m_glanceReturn;
    bool m_showsGlances = true;
    Mode m_mode = Mode::hidden;
    bool m_showsNotchTab = true;
    PanelDisplay m_display = PanelDisplay::active;
    bool m_opensOnHover = true;
    std::optional<NotchGeometry> m_notch;
    NotchPresets m_presets;
    OutputLayouts m_outputLayouts;
    std::unique_ptr<SmartLayoutSettings> m_smartLayouts;
    std::unique_ptr<DeskShortcuts> m_shortcuts;
    platform::clock::Handle m_smartReviewTask;
    // The output layout a review applied last: output uid and layout id.
    std::optional<std::pair<QString, QString>> m_appliedOutputLayout;
    StatusMenu* m_statusMenu = nullptr;
    std::unique_ptr<CameraMirror> m_cameraMirror;
    std::unique_ptr<AssistantPanel> m_assistantPanel;
    VeskSettingsTab m_settingsTab = VeskSettingsTab::general;
    std::optional<QString> m_shortcutSettingsScene;
    bool m_editingLayout = false;
    std::optional<platform::screens::Screen> m_anchorScreen;
    std::optional<double> m_anchorX;
    // The pending hover-open delay or the running exit monitor, never both.
    platform::clock::Handle m_pointerTask;
    platform::clock::Handle m_reentryTask;
    bool m_needsNotchReentry = false;
    // Since when the exit monitor has seen the pointer outside both windows, on the continuous clock.
    std::optional<double> m_outsideSince;
    platform::appearance::DesktopAppearance* m_desktopAppearance = nullptr;
    NotchBackdrop m_backdrop = NotchBackdrop::black;
    NotchTint m_backdropTint = NotchTint::violet;
    std::optional<QImage> m_backdropPicture;
    std::optional<QString> m_pictureNotice;
};

} // namespace vesk
