#pragma once

#include "app/focus/FocusProgress.h"
#include "platform/clock/Clock.h"
#include "shared/Date.h"
#include "shared/FocusSession.h"
#include "shared/InstrumentReading.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// Focus cycles, single focus timers and plain timers. Idle until something starts one; so far only
// single focus timers start, and a running one ends by itself at its deadline. Main thread only.
class FocusCycleController final : public QObject {
    Q_OBJECT

public:
    explicit FocusCycleController(platform::clock::Clock& clock, QObject* parent = nullptr);
    ~FocusCycleController() override;

    // Called after every change of state with the running focus segment, or none.
    std::function<void(const std::optional<FocusSession>&)> onChange;

    // Called with the progress of a segment whose end was noticed within `grace` of its deadline.
    std::function<void(const FocusProgress&)> onSegmentEnd;

    static constexpr double grace = 120;

    // What runs, or none when idle.
    const std::optional<FocusProgress>& progress() const { return m_progress; }
    // The running focus segment; absent during breaks, pauses, plain timers and when idle.
    std::optional<FocusSession> session() const;

    // A single focus timer ending at `end`, only while nothing runs and the end lies more than 0 and
    // at most 93,600 seconds ahead. Gives whether it started.
    bool startSingle(Date end, const std::optional<QString>& name = std::nullopt, bool keepAwake = false);
    // Round 1 of a focus cycle from the plan, only while nothing runs and the plan is valid. Gives
    // whether it started.
    bool startCycle();
    // A plain timer of 1 to 180 minutes, only while nothing runs. Gives whether it started.
    bool startTimer(int minutes);
    // The plan a cycle follows.
    FocusPlan plan() const;
    // Ends whatever runs; nothing when idle.
    void stop();
    // Keeps the seconds left and stops counting; nothing unless a segment counts down.
    void pause();
    // Counts the seconds left down from now; nothing while counting or with nothing left.
    void resume();
    // Settles a segment whose deadline has passed (after a sleep, say).
    void reconcile();

    // The timer module's reading: "—" and "Ready" while idle.
    InstrumentReading reading() const;

    // Minutes and two-digit seconds of a time left, the seconds rounded up.
    static QString time(double seconds);

signals:
    void progressChanged();

private:
    void changed();
    void armDeadline();

    platform::clock::Clock& m_clock;
    std::optional<FocusProgress> m_progress;
    platform::clock::Handle m_deadlineTask;
};

} // namespace vesk
