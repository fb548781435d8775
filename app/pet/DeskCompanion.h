#pragma once

#include "app/focus/FocusProgress.h"
#include "app/pet/CompanionPanel.h"
#include "app/pet/CompanionPreferences.h"
#include "app/pet/PetFocusClock.h"
#include "app/pet/PetMessages.h"
#include "platform/clock/Clock.h"
#include "platform/screens/Screen.h"
#include "shared/CalendarContext.h"
#include "shared/FocusSession.h"
#include "shared/Geometry.h"
#include "shared/VeskFinish.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QWidget;

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::clock {
class DayChange;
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
class ProcessEnd;
class Workspace;
} // namespace platform::workspace

namespace vesk {

class BoundaryPicker;
class DesktopMusicStore;

// The desk pet: its stored settings, whether and where it is shown, and its stage. Every input
// ends in one placement pass, `refresh`, which touches the stage only when what it would show
// differs from what it shows. Main thread only.
class DeskCompanion final : public QObject {
    Q_OBJECT

public:
    static inline const QString settingsKey = QStringLiteral("vesk-desk-companion-v1");
    static constexpr double secondLook = 0.8; // seconds after a presentation change

    struct Platform {
        platform::clock::Clock& clock;
        platform::defaults::Defaults& defaults;
        platform::screens::Screens& screens;
        platform::windows::Windows& windows;
        platform::screens::Pointer& pointer;
        platform::wake::Wake& wake;
        platform::appearance::DesktopAppearance* appearance = nullptr;
        // Tells whether a footprint's process is our own Live Music helper; without it none is.
        platform::workspace::Workspace* workspace = nullptr;
        // The Live Music store; without it the player is never found.
        const DesktopMusicStore* musicStore = nullptr;
        // The display numbers a full-screen window covers now; without it none.
        std::function<std::set<std::uint32_t>()> fullScreen;
        QString helperProgram; // the Live Music helper's path in this install
        // The user's calendar, which decides the meal's day.
        std::function<CalendarContext()> calendar = &CalendarContext::current;
        // A whole number from `lower` to `upper`, both included; uniformly random unless a test says.
        std::function<int(int lower, int upper)> draw = &DeskCompanion::drawUniform;
    };

    // What the environment told: the workspace notifications the pet follows.
    enum class Notice {
        screensDidSleep,
        screensDidWake,
        sessionDidResignActive,
        sessionDidBecomeActive,
        applicationActivated,
        desktopChanged,
        displayOptionsChanged, // reduced motion
        helperTerminated,      // the Live Music helper
    };

    explicit DeskCompanion(Platform platform, QObject* parent = nullptr);
    static int drawUniform(int lower, int upper);
    ~DeskCompanion() override;

    // ---- getters ----
    bool enabled() const { return m_preferences.enabled; }
    CompanionSkin skin() const { return m_preferences.skin; }
    CompanionPace pace() const { return m_preferences.pace; }
    CompanionSize size() const { return m_preferences.size.value_or(CompanionSize::medium); }
    bool napping() const { return m_preferences.napping.value_or(false); }
    PetIdentity identity() const { return m_preferences.identity.value_or(PetIdentity()); }
    QString displayName() const { return identity().displayName(skin::title(skin())); }
    PetPersonality personality() const { return identity().personality; }
    PetWearable accessory() const { return identity().accessory; }
    bool focusBuddy() const { return identity().focusBuddy; }
    bool hasDockFit() const { return m_preferences.dockFit || m_preferences.dockSpan; }
    const std::vector<WidgetBoundary>& zones() const { return m_preferences.zones; }
    CompanionDestination selected() const { return m_preferences.selected; }
    bool bubblesEnabled() const { return m_preferences.bubbles.value_or(true); }
    const CompanionPreferences& preferences() const { return m_preferences; }
    const std::optional<QImage>& customImage() const { return m_customImage; }
    const std::optional<QString>& message() const { return m_message; }
    const QString& status() const { return m_status; }
    // Focus-buddy mode: the buddy is on and a focus session runs or the cycle is paused in focus.
    bool focusing() const { return m_focusing; }
    // The running session's end while in focus-buddy mode.
    std::optional<Date> focusEnd() const;
    bool focusPaused() const { return m_focusPaused; }
    bool focusBreak() const { return m_focusBreak; }
    // On, awake, out of focus-buddy mode and shown.
    bool canSpeak() const;
    // Today's musical meal for the settings: "Waiting for music", "Fed today" or none.
    std::optional<QString> mealStatus() const;
    const PetMessages& words() const { return m_words; }
    // The share of the panel's length the pet walks.
    double dockSpan() const;
    std::optional<platform::screens::Screen> dockScreen() const;
    bool hiddenByFullScreen(const platform::screens::Screen& screen) const;
    // The stage while the pet is shown.
    CompanionPanel* overlay() const { return m_overlay.get(); }
    // The open marking windows, one per screen; empty while the user marks nothing.
    std::vector<BoundaryPicker*> pickers() const;
    bool picking() const { return !m_selectors.empty(); }

    // ---- setters: each stores the whole record, then places the pet ----
    void setEnabled(bool enabled);
    void setSkin(CompanionSkin skin);
    void setPace(CompanionPace pace);
    void setSize(CompanionSize size);
    void setNapping(bool napping);
    void setBubbles(bool bubbles);
    void select(const CompanionDestination& destination);
    void resetDockFit();
    void setDockSpan(double share);
    void restoreIdentity(const PetIdentity& identity);
    void setName(const QString& name);
    void setPersonality(PetPersonality personality);
    void setAccessory(PetWearable accessory);
    void setFocusBuddy(bool on);
    void performTrick();

    // ---- marking areas on the desktop ----
    static inline const QString noPanelMessage = QStringLiteral(
        "Turn on a panel at the bottom or side of a screen in your desktop’s settings before fitting a route.");
    static constexpr std::size_t mostZones = 4;
    // Starts marking a widget area while fewer than four are saved.
    void markWidget();
    // Starts marking the stretch of the panel the pet walks.
    void fitDock();
    // Opens one marking window per screen (in panel mode per screen with a panel); nothing while
    // they are open.
    void beginPicking(bool dock);
    // Closes the marking windows, shows the hidden windows again, saves the area when one is given
    // and places the pet.
    void finishPicking(const std::optional<WidgetBoundary>& boundary);
    // Forgets every saved area with the id; the notch takes over when the pet walked around it.
    void remove(const QUuid& id);
    // Asks for a PNG in a window-modal dialog over `parent` and takes it as the custom character.
    void importArtwork(QWidget* parent);
    // Takes the PNG at `path` as the custom character; false, with the message, when it is refused.
    bool importArtwork(const QString& path);

    // ---- the owner's reports ----
    void updateAnchor(const std::optional<platform::screens::Screen>& screen, const std::optional<Rect>& frame,
        bool enabled, VeskFinish finish);
    static inline const QString stretchPhrase = QStringLiteral("Nice work. Time for a little stretch.");
    static inline const QString focusingHint =
        QStringLiteral("Your buddy is focusing. Try the preview after the session.");
    static inline const QString hiddenHint = QStringLiteral("Show your pet on the desktop to preview its celebration.");
    // The focus session and the cycle's phase, from the owner at start-up and on every change.
    void updateFocus(const std::optional<FocusSession>& session);
    void updateFocusPhase(const std::optional<FocusProgress>& progress);
    // Plays the end-of-session celebration without touching any session or receipt.
    void previewCelebration();
    // Says the next phrase now, when the pet may.
    void previewMessage();
    // The calendar day turned or the system's time zone changed.
    void dayChanged();
    // The bundle identifier of the player that plays, none while nothing plays.
    void setPlayingSource(const std::optional<QString>& source);
    const std::optional<QString>& playingSource() const { return m_playingSource; }
    // Asks the owner to re-read the connected music player; set once at start-up.
    std::function<void()> refreshPlayback;

    void notice(Notice notice);
    // The playing player's program ended.
    void playerTerminated(const QString& source);
    // Screens, desktop, activation or presentation changed: take the full-screen snapshot again.
    void presentationChanged();
    void refresh();

signals:
    void preferencesChanged();
    void enabledChanged();
    void customImageChanged();
    void messageChanged();
    void statusChanged();
    void focusingChanged();
    void focusEndChanged();
    void canSpeakChanged();
    void mealStatusChanged();
    void bubblesEnabledChanged();
    void focusBuddyChanged();
    // A user's edit through a setter.
    void userEdited();
    void pickingChanged();

private:
    struct Presentation {
        Rect frame;
        std::vector<Point> route;
        double size = 0;
        bool orbit = false;
        std::optional<PetDockEdge> dockEdge;
        CompanionSkin skin = CompanionSkin::pip;
        CompanionPace pace = CompanionPace::stroll;
        VeskFinish finish = VeskFinish::graphite;
        bool reducedMotion = false;
        PetPersonality personality = PetPersonality::playful;
        PetWearable accessory = PetWearable::none;
        bool operator==(const Presentation&) const = default;
    };

    template <typename Change>
    void edit(Change change, bool userEdit = true);
    void persist();
    void setStatus(const QString& status);
    void setMessage(const std::optional<QString>& message);
    void observe();
    void hide(bool fullScreen);
    void pick(const std::optional<Rect>& selection, bool dock, const platform::screens::Screen& screen);
    // A display came or went while marking: no marking window may outlive its screen.
    void cancelPickingOnDisplayChange();
    bool reducedMotion() const;
    CalendarContext calendar() const;
    std::optional<std::pair<platform::screens::Screen, Rect>> liveMusicPlace();
    QString waitingText() const;
    // Starts the missing phrase and meal loops while the pet may talk, else stops both.
    void syncMessages();
    void stopMessages();
    bool showMessage();
    void waitForPhrase(double seconds);
    void phraseDue();
    void waitForMeal();
    double nextMealCheck() const;
    void inviteToMeal();
    void storeMeal(const PetMeal& meal);
    // Keeps the dance with the music and feeds a hungry pet.
    void syncMusic(bool started);
    void syncFocusState();
    void completeFocus(const FocusSession& session);
    // Tells what the settings read of the derived values that changed.
    void announce();
    void announceMealStatus();

    Platform m_platform;
    CompanionPreferences m_preferences;
    bool m_unreadable = false; // the stored record did not decode; it is kept aside before a store
    std::optional<QImage> m_customImage;
    std::optional<QString> m_message;
    QString m_status = QStringLiteral("Off");
    bool m_focusing = false;
    bool m_focusPaused = false;
    bool m_focusBreak = false;
    std::optional<Date> m_announcedFocusEnd;
    bool m_announcedCanSpeak = false;
    std::optional<QString> m_announcedMealStatus;
    PetMessages m_words;
    platform::clock::Handle m_quoteTask;
    platform::clock::Handle m_mealTask;
    bool m_quoting = false; // the phrase loop runs (between its waits too)
    bool m_mealLoop = false;
    std::unique_ptr<platform::clock::DayChange> m_dayChange;
    PetFocusClock m_focusClock;
    std::optional<FocusSession> m_focusSession;
    std::optional<QString> m_playingSource;
    bool m_observing = false;
    platform::clock::Handle m_spaceTransition;
    std::set<std::uint32_t> m_fullScreenDisplays;
    std::unique_ptr<QObject> m_playerWatch;
    std::unique_ptr<platform::workspace::ProcessEnd> m_helperEnd;
    std::optional<Presentation> m_lastPresentation;
    std::unique_ptr<CompanionPanel> m_overlay;
    std::vector<std::unique_ptr<BoundaryPicker>> m_selectors;
    // Closed pickers kept hidden with their windows and buffers, so the next marking only shows them.
    std::vector<std::unique_ptr<BoundaryPicker>> m_idlePickers;
    std::vector<QPointer<QWidget>> m_restoreWindows; // front-most first
    bool m_suspended = false;
    bool m_displaySleeping = false;
    std::optional<Rect> m_notchFrame;
    std::optional<platform::screens::Screen> m_notchDisplay;
    bool m_notchEnabled = true;
    VeskFinish m_finish = VeskFinish::graphite;
};

} // namespace vesk
