#pragma once

#include "app/focus/FocusCycleSaved.h"
#include "platform/clock/Clock.h"
#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/FocusSession.h"
#include "shared/InstrumentReading.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The one place where focus state changes: cycles of focus rounds and breaks that follow the
// stored plan, single focus timers and plain timers. It keeps the seven-day journal, stores plan,
// progress and journal after every change and arms one deadline timer while a segment runs; the
// clock's timers count through suspend. Main thread only.
class FocusCycleController final : public QObject {
    Q_OBJECT

public:
    using Saved = FocusCycleSaved;

    static inline const QString defaultKey = QStringLiteral("vesk-focus-cycle-v1");
    static inline const QString defaultLegacyKey = QStringLiteral("vesk-focus-session");

    static constexpr double grace = 120;        // an end noticed later is not announced
    static constexpr double roundSlack = 0.001; // a round ending at midnight counts on the day it was worked

    // Loads the stored record (the default one when it does not decode), takes over an active older
    // session when nothing at all is stored under `key`, trims the journal and settles a passed
    // deadline. `schedules` false arms no deadline timer.
    FocusCycleController(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
        QString key = defaultKey, std::optional<QString> legacyKey = std::nullopt, bool schedules = true,
        std::function<CalendarContext()> calendar = &CalendarContext::current, QObject* parent = nullptr);
    ~FocusCycleController() override;

    const Saved& saved() const { return m_saved; }
    const FocusPlan& plan() const { return m_saved.plan; }
    // What runs, or none when idle.
    const std::optional<FocusProgress>& progress() const { return m_saved.progress; }
    const FocusJournal& journal() const { return m_saved.journal; }
    // The running focus segment; absent during breaks, pauses, waits, plain timers and when idle.
    std::optional<FocusSession> session() const;
    // A focus segment runs and its session holds now.
    bool isFocusing() const;
    // The timer module's reading: "—" and "Ready" while idle.
    InstrumentReading reading() const;

    // Stores a valid plan while idle; anything else is ignored.
    void setPlan(const FocusPlan& plan);
    // Round 1 of the plan, only while idle and with a valid plan. Gives whether it started.
    bool startCycle();
    // A single focus timer ending at `end`, only while idle and the end lies more than 0 and at most
    // 26 hours ahead. Gives whether it started.
    bool startSingle(Date end, const std::optional<QString>& name = std::nullopt, bool keepAwake = false);
    // A plain timer of 1 to 180 minutes, only while idle. Gives whether it started.
    bool startTimer(int minutes);
    // Keeps the seconds left and stops counting; settles a passed deadline first.
    void pause();
    // Counts a paused or waiting segment down from now; nothing while counting or with nothing left.
    void resume();
    // Ends whatever runs; settles a passed deadline first.
    void stop();
    // Ends a running, paused or waiting break and prepares the next round.
    void skipBreak();
    // Settles one segment whose deadline has passed (after a sleep, say).
    void reconcile();

signals:
    // After every start, pause, resume, stop, skipped break and settled deadline, with the session
    // that runs now.
    void changed(const std::optional<FocusSession>& session);
    // A segment ended and it was noticed within `grace`: the segment as it stood at its end.
    void segmentEnded(const FocusProgress& ended);
    void planChanged();
    void progressChanged();
    void journalChanged();

private:
    // Takes the new record, telling the observers of each field that changed.
    void store(Saved next);
    void persist();
    // Stores, re-arms the deadline timer and tells of the session now running.
    void announce();
    void schedule();
    void credit(FocusJournal& journal, FocusProgress& progress, Date through);
    void prepareNextRound(FocusProgress& progress, bool allowAutomatic);
    void start(FocusProgress progress);
    void keepUnreadable();

    platform::defaults::Defaults& m_defaults;
    platform::clock::Clock& m_clock;
    QString m_key;
    QString m_legacyKey;
    bool m_schedules;
    std::function<CalendarContext()> m_calendar;
    platform::clock::Handle m_deadlineTask;
    Saved m_saved;
    bool m_settling = false; // a segment's end is being told
};

} // namespace vesk
