#pragma once

#include "app/pet/CompanionFrames.h"
#include "app/pet/CompanionPace.h"
#include "app/pet/CompanionRoute.h"
#include "app/pet/CompanionScore.h"
#include "app/pet/DockFit.h"
#include "app/pet/PetPersonality.h"
#include "app/pet/PetTrackingSurface.h"
#include "platform/clock/Clock.h"

#include <QObject>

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

// The pet's stage: its window and the animator that walks the sprite along the route and switches
// poses as the controller and the pointer change its flags. The walk is evaluated from the media
// clock (`Clock::uptime`); the window is repainted only where and when the picture changes, and
// between changes the stage sleeps until the next one. Main thread only.
class CompanionPanel final : public QObject {
    Q_OBJECT

public:
    enum class Pose { walk, nap, hover, trick, talk, dance, eat, focus, celebrate };

    static constexpr double trickSeconds = 1.35;
    static constexpr double celebrationSeconds = 1.6;
    static constexpr double celebrationMotion = 1.3;
    static constexpr double nearPolling = 0.07;
    static constexpr double farPolling = 0.26;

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

    bool isCelebrating() const { return m_celebrating; }
    // No speech bubble or meal exists yet: nothing is ever said or eaten.
    bool isSpeaking() const { return false; }
    bool isFeeding() const { return false; }

    Pose pose() const { return m_pose; }
    bool hovered() const { return m_hovered; }
    bool visible() const;
    // Screen points, y up.
    Rect petRect() const;
    Point mouthOnScreen() const;
    const QString& displayName() const { return m_displayName; }
    PetTrackingSurface& surface() { return *m_surface; }
    const PetTrackingSurface& surface() const { return *m_surface; }

signals:
    // A celebration ended; a meal may follow.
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
    // Shows the nameplate with the name; there is no nameplate yet, so it shows nothing.
    void updateNameplate() {}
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

    platform::clock::Handle m_pointerTask;
    platform::clock::Handle m_resumeTask;
    platform::clock::Handle m_wake;
};

QString poseName(CompanionPanel::Pose pose);

} // namespace vesk
