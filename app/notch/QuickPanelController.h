#pragma once

#include "app/desk/DashboardSheet.h"
#include "app/tools/NotchActivity.h"
#include "platform/clock/Clock.h"
#include "shared/Module.h"
#include "shared/NotchPresets.h"
#include "shared/OutputLayouts.h"
#include "shared/PanelLayout.h"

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
class Screens;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class DeskSceneLibrary;
class DeskShortcuts;
class DesktopBarController;
class DesktopMusicController;
class SmartLayoutSettings;
class VeskModel;

// The notch panel: the strip beside the notch, the panel under it, the glances, the notch layouts
// and the status item. The main program's composition root makes exactly one. Main thread only.
class QuickPanelController final : public QObject {
    Q_OBJECT

public:
    enum class Mode { hidden, compact, hovering, pinned };

    // What the closed strip shows for a moment.
    struct Glance {
        enum class Kind { sound, track, notice, brightness, activity };
        Kind kind = Kind::notice;
        std::optional<NotchActivity> activity; // activity
        QString symbol;                         // notice
        QString text;                           // notice
        bool operator==(const Glance&) const = default;
    };

    static inline const QString showsNotchTabKey = QStringLiteral("shows-notch-tab");
    static inline const QString glancesKey = QStringLiteral("vesk-panel-glances");
    static inline const QString displayKey = QStringLiteral("vesk-panel-display");
    static inline const QString presetsKey = QStringLiteral("vesk-panel-modules-presets");
    static constexpr double activityDuration = 3.4;
    static constexpr double noticeDuration = 2.6;

    struct Platform {
        platform::clock::Clock& clock;
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        // The image of the status item.
        std::function<QIcon()> statusImage;
        // Opens the app shortcuts; without it none opens.
        platform::workspace::Workspace* workspace = nullptr;
        // When given, the status item asks for its image again whenever the colour scheme changes.
        platform::appearance::DesktopAppearance* appearance = nullptr;
    };

    explicit QuickPanelController(Platform platform, QObject* parent = nullptr);
    ~QuickPanelController() override;

    // Every call stores the callback; the first also keeps the model weakly, makes the status item
    // and shows the compact strip. Later calls change nothing else.
    void install(VeskModel& model, std::function<void(Module)> openDashboard);
    bool installed() const { return m_statusItem != nullptr; }
    VeskModel* model() const;
    // The status item, once installed; it stays even where the desktop has no tray.
    QSystemTrayIcon* statusItem() const { return m_statusItem; }

    // Weak; the start-up sets it.
    QPointer<DesktopMusicController> desktopMusic;
    DeskSceneLibrary& deskScenes() const { return *m_deskScenes; }
    DesktopBarController& desktopBar() const { return *m_desktopBar; }

    // Closed to the strip, glances on and a notch on the panel's screen.
    bool canShowGlance() const;
    // Shows the notice for `lasting` seconds when a glance can show; otherwise nothing.
    void showActivity(const NotchActivity& activity, double lasting = activityDuration);
    void showNotice(const QString& symbol, const QString& text);
    const std::optional<Glance>& glance() const { return m_glance; }

    Mode mode() const { return m_mode; }
    // The display the panel stands on, once placed.
    std::optional<std::uint32_t> displayNumber() const { return m_displayNumber; }
    // Opens the panel pinned on the screen the display setting names (the key window's screen when
    // it follows the active screen).
    void showForDashboardScreen();

    // Close the panel, then open the dashboard on the module (with the sheet over the overview).
    void open(Module module);
    void showDashboardSheet(DashboardSheet sheet);

    bool showsNotchTab() const { return m_showsNotchTab; }
    void setNotchEnabled(bool enabled);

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

signals:
    void glanceChanged();
    void modeChanged();
    void showsNotchTabChanged();
    void presetsChanged();
    void layoutChanged();
    void outputLayoutsChanged();

private:
    void loadLayouts();
    // Reviews the output layouts now and after each change of the sound state.
    void followOutputs(VeskModel& model);
    // The one update path of every change of `presets`.
    void updatePresets(const std::function<void(NotchPresets&)>& change);
    void reviewSmartLayout();

    void setGlance(std::optional<Glance> glance, double lasting);
    void setMode(Mode mode);
    void close();

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    std::function<QIcon()> m_statusImage;
    platform::workspace::Workspace* m_workspace;

    std::function<void(Module)> m_openDashboard;
    QPointer<VeskModel> m_model;
    QSystemTrayIcon* m_statusItem = nullptr;
    std::unique_ptr<DeskSceneLibrary> m_deskScenes;
    std::unique_ptr<DesktopBarController> m_desktopBar;

    std::optional<Glance> m_glance;
    platform::clock::Handle m_glanceEnd;
    Mode m_mode = Mode::hidden;
    std::optional<std::uint32_t> m_displayNumber;
    bool m_showsNotchTab = true;
    NotchPresets m_presets;
    OutputLayouts m_outputLayouts;
    std::unique_ptr<SmartLayoutSettings> m_smartLayouts;
    std::unique_ptr<DeskShortcuts> m_shortcuts;
    platform::clock::Handle m_smartReviewTask;
    // The output layout a review applied last: output uid and layout id.
    std::optional<std::pair<QString, QString>> m_appliedOutputLayout;
};

} // namespace vesk
