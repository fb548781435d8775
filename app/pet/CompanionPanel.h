#pragma once

#include "app/pet/CompanionFrames.h"
#include "app/pet/CompanionPace.h"
#include "app/pet/CompanionRoute.h"
#include "app/pet/CompanionScore.h"
#include "app/pet/DockFit.h"
#include "app/pet/PetPersonality.h"
#include "app/pet/PetTrackingSurface.h"
#include "platform/clock/Clock.h"
#include "platform/screens/Screen.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace platform::screens {
class Pointer;
class Screens;
} // namespace platform::screens

namespace platform::windows {
class Windows;
}

namespace vesk {

class PetAccessoryPanel;

// The pet's stage: its window and the animator that walks the sprite along the route and switches
// poses as the controller and the pointer change its flags. The walk is evaluated from the media
// clock (`Clock::uptime`) and shown at the sprite's own frame rate: each new frame moves the
// sprite-sized window to where the pet has got to and repaints it only when the picture changed;
// between frames the stage sleeps. Main thread only.
class CompanionPanel final : public QObject {
    Q_OBJECT

public:
    enum class Pose { walk, nap, hover, trick, talk, dance, eat, focus, celebrate };

    static constexpr double trickSeconds = 1.35;
    static constexpr double celebrationSeconds = 1.6;
    static constexpr double celebrationMotion = 1.3;
    static constexpr double nearPolling = 0.07;
    static constexpr double farPolling = 0.26;
    static constexpr double speechSeconds = 7;
    // The meal's notes keep flying a moment past their last arrival.
    static constexpr double feastSeconds = 3.62 + 0.06;

    struct Platform {
        platform::clock::Clock& clock;
        platform::screens::Pointer& pointer;
        platform::windows::Windows& windows;
        const platform::screens::Screens& screens;
    };

    struct Presentation {
        CompanionRoute route;
        CompanionFrames frames;
        double size = 36;
        CompanionPace pace = CompanionPace::stroll;
        bool orbit = false;
        std::optional<PetDockEdge> dock;
        CompanionSkin skin = CompanionSkin::pip;
        bool reducedMotion = false;
        bool monochrome = false;
        PetPersonality personality = PetPersonality::playful;
    };

    explicit CompanionPanel(Platform platform, QObject* parent = nullptr);
    ~CompanionPanel() override;

    // Shows the pet on a new route from its first point.
    void present(Presentation presentation);
    // Ends every effect and task; the window stays shown until `close`.
    void stop();
    void close();

    void setResting(bool resting);
    void setFocusing(bool focusing);
    void setMusic(bool music);
    void setDisplayName(const QString& name);
    bool celebrate();
    void performTrick();

    // Shows `text` in a bubble for 7 seconds; false, showing nothing, while hidden, off every screen,
    // focusing, eating or already speaking. A resting pet may talk.
    bool say(const QString& text);
    void dismissBubble();
    // Eats the notes of a musical meal and calls `onFinished` when it ends by itself; nothing (and no
    // call) unless music plays and the pet is free: not resting, focusing, celebrating, speaking or
    // eating.
    void feed(std::function<void()> onFinished);
    // Closes the bubble and the notes.
    void clearEffects();

    bool isCelebrating() const { return m_celebrating; }
    bool isSpeaking() const { return m_bubble != nullptr; }
    bool isFeeding() const { return m_notes != nullptr; }
    PetAccessoryPanel* bubble() const { return m_bubble.get(); }
    PetAccessoryPanel* nameplate() const { return m_nameplate.get(); }
    PetAccessoryPanel* notes() const { return m_notes.get(); }

    Pose pose() const { return m_pose; }
    bool hovered() const { return m_hovered; }
    bool visible() const;
    // Screen points, y up.
    Rect petRect() const;
    // The frame the route runs in.
    Rect routeFrame() const;
    Point mouthOnScreen() const;
    const QString& displayName() const { return m_displayName; }
    PetTrackingSurface& surface() { return *m_surface; }
    const PetTrackingSurface& surface() const { return *m_surface; }

signals:
    // Speech or a celebration ended by its timer (never when cancelled); a meal may follow.
    void speechEnded();

private:
    struct Course {
        Point position; // route-local
        double facing = 1;
        const QImage* picture = nullptr;
        double scaleY = 1;
        Point offset;    // of the picture, y up
        double wake = 0; // seconds until the next visible change; infinite when none comes
    };

    void animate(bool dancing, double phase);
    void applyPose(bool force = false);
    // Enters or leaves rest or focus.
    void quiet(bool on);
    void startPointer();
    void pollPointer();
    void stopPointer();
    // Shows the one-line name while the pointer is over a pet that is free to greet.
    void updateNameplate();
    void closeBubble();
    void closeNotes();
    // The screen the pet stands on.
    std::optional<platform::screens::Screen> screen() const;
    double travelerTime() const;
    void pauseTraveler();
    void resumeTraveler();
    Course travelerCourse(double now) const;
    Course guestCourse(double now) const;
    Point travelerPosition() const;
    // Evaluates the look now, shows it and sleeps until it next changes.
    void refresh();
    const CompanionScore* course() const;
    const QImage& middleTrick() const;

    Platform m_platform;
    std::unique_ptr<PetTrackingSurface> m_surface;
    std::optional<Presentation> m_shown;
    QPoint m_stageOrigin; // the route frame's top-left, Qt points
    int m_reach = 0;      // from the sprite's anchor to the window's edges, points
    QString m_displayName;

    Pose m_pose = Pose::walk;
    bool m_hovered = false;
    bool m_performingTrick = false;
    bool m_music = false;
    bool m_focusing = false;
    bool m_celebrating = false;
    bool m_resting = false;
    bool m_interrupted = false;

    std::optional<CompanionScore> m_walkingScore;
    std::optional<CompanionScore> m_dancingScore;
    bool m_dancingCourse = false;
    double m_courseStart = 0; // traveler time of the course's time 0
    double m_cadence = 0.38;  // seconds per walk cycle
    // The traveler's own time: media time less the pauses.
    bool m_travelerPaused = false;
    double m_travelerShift = 0;
    double m_travelerPausedAt = 0;
    Point m_guestPosition;
    bool m_guestMirrored = false;
    double m_poseStart = 0;

    std::unique_ptr<PetAccessoryPanel> m_bubble;
    std::unique_ptr<PetAccessoryPanel> m_nameplate;
    std::unique_ptr<PetAccessoryPanel> m_notes;
    double m_feastStart = 0; // the uptime the meal's bites count from

    platform::clock::Handle m_bubbleTask;
    platform::clock::Handle m_feastTask;
    platform::clock::Handle m_pointerTask;
    platform::clock::Handle m_resumeTask;
    platform::clock::Handle m_wake;
};

QString poseName(CompanionPanel::Pose pose);

} // namespace vesk
