#pragma once

#include "app/bar/DesktopBarApp.h"
#include "app/bar/DesktopBarConfiguration.h"
#include "platform/clock/Clock.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QFileDialog;

namespace platform::defaults {
class Defaults;
}
namespace platform::screens {
class Screens;
}
namespace platform::wake {
class Wake;
}
namespace platform::windows {
class DesktopWatch;
class Windows;
} // namespace platform::windows
namespace platform::workspace {
class RunningApplications;
class Workspace;
} // namespace platform::workspace

namespace vesk {

class DesktopBarPanel;
class QuickPanelController;
class VeskModel;

// The one object behind the Desktop Bar: its stored configuration and the edits of it, its window
// (shown, sized and placed from the configuration, hidden in full screen, while the screens sleep
// and while the session is away), and the modules it tells the model it shows. Owned by the notch
// panel controller; installed once by the start-up. Main thread only.
class DesktopBarController final : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("vesk-desktop-bar-v1");
    static constexpr double minimumScale = 0.65;
    static constexpr double maximumScale = 1.6;
    // The length the brand button, grips and customize button take at scale 1.
    static constexpr double fixedLength = 114;
    // Seconds after a screen change until the window is looked at again.
    static constexpr double settleDelay = 0.8;
    // What a stored configuration keeps of the pins; a pin the user adds meets the same limits.
    static constexpr std::size_t maximumPins = 32;
    static constexpr int maximumPinID = 255;
    static constexpr int maximumPinName = 80;
    // Where the application picker starts.
    static inline const QString applicationsFolder = QStringLiteral("/usr/share/applications");

    struct Platform {
        platform::clock::Clock& clock;
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        platform::windows::Windows& windows;
        platform::wake::Wake& wake;
        platform::windows::DesktopWatch& desktopWatch;
        platform::workspace::Workspace& workspace;
        platform::workspace::RunningApplications& runningApplications;
    };

    // Reads the stored configuration.
    explicit DesktopBarController(Platform platform, QObject* parent = nullptr);
    ~DesktopBarController() override;

    // Connects the bar once: the model and the notch panel weakly, the workspace and screen
    // notices, the notch's display; then looks at the window.
    void install(VeskModel& model, QuickPanelController& quickPanel);
    VeskModel* model() const;

    // ---- the configuration ----
    bool enabled() const { return m_settings.enabled; }
    DesktopBarMode mode() const { return m_settings.mode; }
    DesktopBarPlacement placement() const { return m_settings.placement; }
    DesktopBarDisplay display() const { return m_settings.display; }
    double scale() const { return m_settings.scale.value_or(1); }
    DesktopBarOrientation orientation() const
    {
        return m_settings.orientation.value_or(DesktopBarOrientation::horizontal);
    }
    const std::vector<DesktopBarModule>& modules() const { return m_settings.modules; }
    const std::optional<DeskDisplayAnchor>& anchor() const { return m_settings.anchor; }
    DesktopBarConfiguration sceneConfiguration() const { return m_settings; }
    // The last problem the user should read; cleared by every save.
    const std::optional<QString>& issue() const { return m_issue; }

    void setEnabled(bool enabled);
    void setMode(DesktopBarMode mode);
    void setPlacement(DesktopBarPlacement placement);
    void setDisplay(DesktopBarDisplay display);
    void setOrientation(DesktopBarOrientation orientation);
    void setScale(double scale);
    void toggle(DesktopBarModule module);
    void move(DesktopBarModule module, int offset);
    // Replaces the configuration with a cleaned copy and saves it.
    void restoreConfiguration(const DesktopBarConfiguration& configuration);

    // ---- apps and pins ----
    // The pinned apps in pin order, then the other running applications by name; empty until the
    // first refresh.
    const std::vector<DesktopBarApp>& apps() const { return m_apps; }
    // Builds the list again and tells its observers, every time.
    void refreshApps();
    void pin(const DesktopBarApp& app);
    // Removes every pin of the app's id.
    void unpin(const DesktopBarApp& app);
    // Opens the application picker, or raises the open one.
    void chooseApp();
    // The open picker, if any.
    QFileDialog* picker() const;
    // Brings a running application forward, else opens it; a failure lands in `issue`.
    void activate(const DesktopBarApp& app);

    // ---- the window, its size and place ----
    // The bar's length at scale 1.
    double unscaledLength() const;
    // The bar's size on a screen: the length limited to the visible frame less 24 points.
    Size size(const platform::screens::Screen& screen) const;
    // The window's frame; none without a window.
    std::optional<Rect> deskFrame() const;
    // The window's frame while one exists, else the frame the bar would get on the screen.
    Rect frameOnDesk(const platform::screens::Screen& screen) const;
    // Pins the bar at a window origin on a screen and saves.
    void place(Point origin, const platform::screens::Screen& screen);
    // The drag grip took hold of the window: updates leave its frame alone until the drag ends.
    void beginDragging();
    // Pins the bar where its window now stands and saves; ends a drag.
    void finishDragging();
    void beginResizing();
    // A live size: stored in memory and shown at once, saved by finishResizing.
    void previewScale(double scale);
    void finishResizing();

    bool sleeping() const { return m_sleeping; }
    bool locked() const { return m_locked; }
    // The window while one exists.
    DesktopBarPanel* window() const { return m_window.get(); }
    // The screen the window stands on (the one holding most of it).
    std::optional<platform::screens::Screen> windowScreen() const;

signals:
    // Any field of the configuration changed (the setters also announce an unchanged value).
    void configurationChanged();
    void issueChanged();
    void appsChanged();
    // The user edited the bar: runs at the start of every save.
    void userEdited();
    // The window was looked at again (shown, moved, hidden or left as it was).
    void windowUpdated();

private:
    void assign(DesktopBarConfiguration next, bool announce);
    void save();
    void setIssue(std::optional<QString> issue);
    void setEffective(const std::set<DesktopBarModule>& modules);
    void workspaceChanged();
    bool showsApps() const;
    void addPin(const QString& id, const QString& name);
    void pinChosen(const QString& path);
    void screenChanged();
    void updateWindow();
    void hide();
    std::optional<platform::screens::Screen> chosenScreen() const;
    std::optional<platform::screens::Screen> screenWithID(const QString& id) const;
    // The frame on a screen; an unanchored origin is rounded to whole points when asked.
    Rect computedFrame(const platform::screens::Screen& screen, bool rounded) const;
    void keepUnreadable(const QByteArray& data);

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    platform::wake::Wake& m_wake;
    platform::windows::DesktopWatch& m_desktopWatch;
    platform::workspace::Workspace& m_workspace;
    platform::workspace::RunningApplications& m_running;

    DesktopBarConfiguration m_settings;
    std::optional<QString> m_issue;
    std::vector<DesktopBarApp> m_apps;
    QPointer<QFileDialog> m_picker;
    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_quickPanel;
    std::unique_ptr<DesktopBarPanel> m_window;
    platform::clock::Handle m_settleTask;
    std::set<DesktopBarModule> m_effectiveModules;
    bool m_sleeping = false;
    bool m_locked = false;
    bool m_dragging = false;
    bool m_resizing = false;
    std::optional<Point> m_resizeOrigin;
    std::optional<QString> m_resizeDisplay;
    std::optional<double> m_resizeTop;
};

} // namespace vesk
