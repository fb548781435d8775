#pragma once

#include "app/focus/FocusProgress.h"
#include "app/notch/Glance.h"
#include "app/tools/notices/NotchActivity.h"
#include "platform/clock/Clock.h"
#include "shared/Date.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

struct AudioState;
class NotchPlacement;
struct NowPlaying;
class VeskModel;

// The glances of the closed strip: the one glance showing, its expiry, the return of a dropped
// strip, the glances setting and the live focus timer, and the reactions to sound and track
// changes. Main thread only.
class NotchGlances final : public QObject {
    Q_OBJECT

public:
    static inline const QString glancesKey = QStringLiteral("vesk-panel-glances");
    static constexpr double activityDuration = 3.4;
    static constexpr double noticeDuration = 2.6;
    static constexpr double soundDuration = 2.6;
    static constexpr double brightnessDuration = 2.6;
    static constexpr double trackDuration = 2.6;
    // How long a dropped strip stays down after its glance cleared, while the island leaves.
    static constexpr double dropReturnDelay = 0.4;
    static constexpr double maxGlanceExtension = 92;
    static constexpr double segmentEndDuration = 5;

    // Reads the glances setting; a glance shows only while the placement is compact on a notch, and
    // leaves as the mode changes.
    NotchGlances(platform::clock::Clock& clock, platform::defaults::Defaults& defaults, NotchPlacement& placement,
        QObject* parent = nullptr);
    ~NotchGlances() override;

    // Keeps the model weakly for its focus progress, and follows that progress.
    void install(VeskModel& model);

    // Closed to the strip, glances on and a notch on the panel's screen.
    bool canShowGlance() const;
    // Each shows its glance when one can show; a refused request is dropped. The latest accepted
    // request wins at once; there is no queue.
    void presentGlance(const Glance& glance, double lasting);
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

    // Whether two sound states have the same output device (two missing devices are the same).
    static bool sameOutput(const AudioState& previous, const AudioState& next);
    // A volume or mute change on the same output, or a switch to another output.
    void audioChanged(const AudioState& previous, const AudioState& next);
    // A new track the player reports: a glance while it plays and has a title.
    void trackChanged(const NowPlaying& reading);

signals:
    void glanceChanged();
    void showsGlancesChanged();
    // The focus progress may have changed, and with it the live timer.
    void liveTimerChanged();

private:
    void clearGlance();
    // The widening a glance gets on this screen, whether or not one shows.
    double screenExtension() const;

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    NotchPlacement& m_placement;
    QPointer<VeskModel> m_model;
    std::optional<Glance> m_glance;
    platform::clock::Handle m_glanceEnd;
    platform::clock::Handle m_glanceReturn;
    bool m_showsGlances = true;
};

} // namespace vesk
