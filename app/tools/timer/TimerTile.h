#pragma once

#include "app/focus/CountdownTick.h"
#include "platform/clock/Clock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QVBoxLayout;

namespace vesk {

class FocusCycleController;
class TimerSoundSetting;
class VeskModel;
struct FocusProgress;

// The timer module: preset and custom plain timers, the focus cycle and (full form) the end sound's
// switch while nothing runs; the ring with the time left and the pause or resume, skip-break and
// stop buttons while something does. It follows the
// model's focus cycle controller by itself. Main thread only.
class TimerTile final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::array presets{1, 5, 10, 15, 25, 45}; // minutes
    static constexpr int customStart = 20;

    // `engage` runs before most buttons act, so the host stays open while the user works here.
    TimerTile(VeskModel& model, platform::clock::Clock& clock, bool compact = true, bool dense = false,
        std::function<void()> engage = {}, QWidget* parent = nullptr);
    ~TimerTile() override;

    bool running() const;
    // The minutes of the custom timer (full form only).
    int custom() const { return m_custom; }
    double ringSide() const { return !m_compact ? 140 : m_dense ? 62 : 78; }

    // The short state text of what runs.
    static QString label(const FocusProgress& progress);

private:
    void rebuild();
    void idle();
    void runningView();
    void tick(Date now);

    QPointer<VeskModel> m_model;
    FocusCycleController& m_focus;
    TimerSoundSetting& m_sound;
    platform::clock::Clock& m_clock;
    bool m_compact;
    bool m_dense;
    std::function<void()> m_engage;
    int m_custom = customStart;
    QVBoxLayout* m_stack = nullptr;
    QWidget* m_ring = nullptr;
    CountdownTick m_timeline;
};

} // namespace vesk
