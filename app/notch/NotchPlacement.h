#pragma once

#include "app/notch/PanelDisplay.h"
#include "platform/clock/Clock.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"
#include "shared/NotchGeometry.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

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
namespace platform::windows {
class Windows;
}

namespace vesk {

class NotchGlances;
class NotchLayouts;
class QuickPanelHostingView;
class QuickPanelWindow;
class VeskModel;

// Where the notch stands and how open it is: the mode, the screen and x it is anchored on, the
// strip and panel windows, the settings that move them, the pointer's hover open, exit and
// re-entry. Main thread only.
class NotchPlacement final : public QObject {
    Q_OBJECT

public:
    // hidden; compact: the strip only; hovering: opened by the pointer, closed when it leaves;
    // pinned: opened by a click, the menu or a command, key, open until closed.
    enum class Mode { hidden, compact, hovering, pinned };

    static inline const QString showsNotchTabKey = QStringLiteral("shows-notch-tab");
    static inline const QString hoverKey = QStringLiteral("vesk-panel-hover");
    static inline const QString displayKey = QStringLiteral("vesk-panel-display");
    static inline const QString windowTitle = QStringLiteral("Tallowmere Notch");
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
        platform::appearance::DesktopAppearance* appearance = nullptr;
    };

    // Reads the stored settings; the layouts give the panel its size and re-lay it out on a change.
    NotchPlacement(Platform platform, const NotchLayouts& layouts, QObject* parent = nullptr);
    ~NotchPlacement() override;

    // Makes both windows around their content; once, at install. The model is kept weakly.
    void makeWindows(QuickPanelHostingView* panel, QuickPanelHostingView* strip, VeskModel& model);
    // What widens and drops the strip; set once by the owner.
    void setGlances(const NotchGlances& glances) { m_glances = &glances; }
    QuickPanelWindow* window() const { return m_window.get(); }
    QuickPanelWindow* bridgeWindow() const { return m_bridgeWindow.get(); }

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
    // The record handle or Pocket says while something is dragged; the panel then stays open.
    void setRecordDragging(bool dragging) { m_recordDragging = dragging; }
    // The panel shows the Pocket shelf, or the layout editor, in place of the tiles.
    void setShowingPocket(bool showing);
    void setEditingLayout(bool editing);
    // The current layout holds exactly music and audio, and neither Pocket nor the editor shows.
    bool showsMusicAndSound() const;
    VeskAppearance panelAppearance() const;
    VeskFinish finish() const;
    // The display the panel stands on, once placed.
    std::optional<std::uint32_t> displayNumber() const;
    // The screen as it is now among the current screens, found by id.
    std::optional<platform::screens::Screen> current(const std::optional<platform::screens::Screen>& screen) const;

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
    // The screens changed: a pinned panel follows its pinned screen, else the notch is placed anew.
    void displayConfigurationChanged();

    // ---- pointer ----
    // The strip reports the pointer entering or moving over it (true) or leaving it (false).
    void notchPointerChanged(bool inside);
    // Follows the pointer while the panel hovers: it closes once the pointer has stayed outside
    // both windows and their margin for the exit delay, looking every poll interval while the
    // pointer is outside a window, and resting while the pointer is on one until it leaves.
    void monitorHoverExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void modeChanged();
    void notchChanged();
    void showsNotchTabChanged();
    void displayChanged();
    void opensOnHoverChanged();
    void showingPocketChanged();
    void editingLayoutChanged();
    // Both windows were laid out for the mode in force, at the end of every `setMode`.
    void laidOut();

private:
    void startHoverOpen();
    void startReentryWait();
    void followPointer();
    void checkHoverExit();
    // The pointer is on the window and Qt has it under the mouse, so a leave event will follow.
    bool restsOn(const QuickPanelWindow* window) const;
    std::optional<Rect> panelFrame() const;
    bool pointerOn(const QuickPanelWindow* window, double margin = 0) const;

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    platform::screens::Pointer& m_pointer;
    platform::appearance::DesktopAppearance* m_desktopAppearance;
    const NotchLayouts& m_layouts;
    const NotchGlances* m_glances = nullptr;
    QPointer<VeskModel> m_model;

    std::unique_ptr<QuickPanelWindow> m_window;
    std::unique_ptr<QuickPanelWindow> m_bridgeWindow;
    Mode m_mode = Mode::hidden;
    bool m_showsNotchTab = true;
    PanelDisplay m_display = PanelDisplay::active;
    bool m_opensOnHover = true;
    std::optional<NotchGeometry> m_notch;
    bool m_showingPocket = false;
    bool m_editingLayout = false;
    bool m_recordDragging = false;
    std::optional<platform::screens::Screen> m_anchorScreen;
    std::optional<double> m_anchorX;
    // The pending hover-open delay or the running exit monitor, never both.
    platform::clock::Handle m_pointerTask;
    platform::clock::Handle m_reentryTask;
    bool m_needsNotchReentry = false;
    // Since when the exit monitor has seen the pointer outside both windows, on the continuous clock.
    std::optional<double> m_outsideSince;
};

} // namespace vesk
