#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/desktop-music/PlayerFootprint.h"
#include "platform/clock/Clock.h"
#include "shared/Geometry.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::screens {
class Screens;
struct Screen;
} // namespace platform::screens
namespace platform::windows {
class Windows;
}
namespace platform::workspace {
class ProcessEnd;
class Workspace;
} // namespace platform::workspace

namespace vesk {

class DesktopMusicWindow;
class VeskModel;

// The desktop player's controller in either program. The main program mirrors the store's settings,
// writes through it and starts the Live Music helper; the helper follows the store, shows and places
// the player window and ends when the store says the player is off. Main thread only; one per program.
class DesktopMusicController final : public QObject {
    Q_OBJECT

public:
    static inline const QString saveIssue = QStringLiteral("Live Music settings couldn’t be saved.");
    static inline const QString openIssue = QStringLiteral("The desktop player couldn’t open.");
    // The main program's build at the last start of the helper.
    static inline const QString buildSetting = QStringLiteral("vesk-live-music-build");
    static constexpr double refreshInterval = 2.5; // seconds between music reads while the player shows

    struct Platform {
        DesktopMusicStore& store;
        platform::clock::Clock& clock;
        // The main program's settings: the older player settings and the build last started.
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        platform::windows::Windows* windows = nullptr;       // the helper's window traits
        platform::workspace::Workspace* workspace = nullptr; // the main program starts the helper with it
        bool isPlayer = DesktopMusicStore::isPlayer();
        // Ends the helper.
        std::function<void()> terminate = &quitApplication;
        // The main program's build; absent when it has none.
        std::optional<QString> build = ownBuild();
        QString helper = helperProgram(); // the helper program's path
        std::int32_t pid = ownPid();      // the running program's process id
        // The desktop's colour scheme, for the player's system appearance; none draws light.
        platform::appearance::DesktopAppearance* appearance = nullptr;
    };
    static void quitApplication();
    static std::optional<QString> ownBuild();
    static QString helperProgram();
    static std::int32_t ownPid();

    explicit DesktopMusicController(Platform platform, QObject* parent = nullptr);
    ~DesktopMusicController() override;

    // Binds the model once, starts following the store folder and applies what it holds.
    void install(VeskModel& model);
    VeskModel* model() const;
    bool isPlayer() const { return m_platform.isPlayer; }
    // The store both programs share.
    DesktopMusicStore& store() const { return m_store; }

    // Re-reads every key the controller follows and applies it.
    void reloadPreferences();

    bool enabled() const { return m_enabled; }
    double scale() const { return m_scale; }
    DesktopMusicLayout layout() const { return m_layout; }
    VeskAppearance appearance() const { return m_appearance; }
    VeskFinish finish() const { return m_finish; }
    bool isVisible() const { return m_isVisible; }
    const std::optional<QString>& issue() const { return m_issue; }
    bool launchPending() const { return m_launchPending; }
    // The layout's size times the scale.
    Size size() const;
    // The wide layouts are always dark; the small one follows the appearance.
    VeskAppearance panelAppearance() const;

    // Write a setting through the store; a failed write leaves the setting as it was and sets `issue`.
    void setEnabled(bool on);
    void setScale(double value);
    void setLayout(DesktopMusicLayout layout);

    // Makes sure a helper of this build runs (main program). A helper that then dies while the
    // store says the player is on is started again, at most three times a minute; after that the
    // issue says the player couldn't open.
    void launchPlayer();
    // A write of the player's look into the store failed: the user hears of it as of the others.
    void reportSaveFailure() { setIssue(saveIssue); }

    // ---- placement, main program ----
    // Where the player is, or would be, on `screen`: the helper's footprint while the player is on.
    Rect frameOnDesk(const platform::screens::Screen& screen) const;
    // Asks the helper to move the player to `origin`, kept inside the screen.
    void placeOnDesk(Point origin, const platform::screens::Screen& screen);
    // Asks the helper to move the player to a stored position, or to the default spot without one.
    void restoreScenePosition(const std::optional<QString>& position);
    // The notch's record was dropped at `point`: the player shows up centred there, switched on.
    // False when no screen holds the point or a write fails.
    bool detach(Point point);

    // ---- the window, helper ----
    DesktopMusicWindow* panel() const { return m_panel.get(); }
    // Keeps the window inside `visibleFrame`, sets its frame and reports the footprint.
    void place(DesktopMusicWindow& window, Point origin, const Rect& visibleFrame);
    void displaysChanged();
    void updateVisibility();
    // After a drag that moved the window: keeps it inside its screen and stores its origin. A window
    // dropped on no screen stays where it lies and nothing is stored.
    void savePosition();
    // Sends the window to a corner of its screen's visible frame, 24 points in.
    void moveToCorner(DesktopMusicCorner corner);
    platform::clock::Clock& clock() const { return m_platform.clock; }
    platform::appearance::DesktopAppearance* desktopAppearance() const { return m_platform.appearance; }

    // The default spot on a screen: centred, 24 points above the bottom of the visible frame.
    static Point defaultOrigin(const Rect& visibleFrame, Size size);
    // An origin kept inside `visibleFrame` for a rectangle of `size`; a larger one is pinned to the
    // left or bottom edge.
    static Point keptInside(Point origin, Size size, const Rect& visibleFrame);
    // Point text as the other program's parser reads it: the first two numbers, missing ones 0.
    static Point parsePoint(const QString& text);

signals:
    void enabledChanged();
    void scaleChanged();
    void layoutChanged();
    void appearanceChanged();
    void finishChanged();
    void isVisibleChanged();
    void issueChanged();
    // The footprint the helper reports or the stored position changed in the store: what
    // `frameOnDesk` gives may have moved.
    void frameChanged();

private:
    void applyScale(double value);
    void applyLayout(DesktopMusicLayout layout);
    void show();
    void restorePosition(const std::optional<QString>& position);
    // Keeps the window's top-left corner while its size changes, then stores its origin.
    void resizeKeepingTop(const Rect& before, const platform::screens::Screen& screen);
    std::optional<platform::screens::Screen> windowScreen() const;
    Rect windowFrame() const;
    void dropPanel();
    void refreshMusic();
    void openHelper();
    void waitForQuit(std::vector<std::int64_t> helpers, int pass);
    // Follows the end of each of these running helpers not yet followed.
    void watchHelpers(const std::vector<std::int64_t>& helpers);
    void helperEnded(std::int64_t pid);
    void setIssue(std::optional<QString> text);
    void noticeFrame();
    bool writeEnabled(bool on);
    void storeWindowOrigin();

    Platform m_platform;
    DesktopMusicStore& m_store;
    QPointer<VeskModel> m_model;
    std::unique_ptr<DesktopMusicStore::Watch> m_watch;
    bool m_enabled = false;
    std::optional<QUuid> m_lastPlacement;
    bool m_launchPending = false;
    double m_scale = 1.0;
    DesktopMusicLayout m_layout = DesktopMusicLayout::vertical;
    VeskAppearance m_appearance = VeskAppearance::system;
    VeskFinish m_finish = VeskFinish::graphite;
    bool m_isVisible = false;
    std::optional<QString> m_issue;
    std::unique_ptr<DesktopMusicWindow> m_panel;
    platform::clock::Handle m_monitoring;
    platform::clock::Handle m_wait;
    struct HelperWatch {
        std::unique_ptr<platform::workspace::ProcessEnd> end;
        double since = 0; // continuous time it was first seen running
    };
    std::map<std::int64_t, HelperWatch> m_helperEnds;
    std::deque<double> m_restarts; // continuous times of the restarts since a helper last ran settled
    std::optional<PlayerFootprint> m_lastFootprint;
    // The footprint and position the store held at its last change, to tell a move.
    std::pair<std::optional<PlayerFootprint>, std::optional<QString>> m_seenFrame;
};

} // namespace vesk
