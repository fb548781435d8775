#pragma once

#include "platform/clock/Clock.h"
#include "shared/Date.h"
#include "shared/FocusSession.h"
#include "shared/InstrumentReading.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// Focus cycles, single focus timers and plain timers. Idle until something starts one; a running
// single focus timer ends by itself at its deadline. Main thread only.
class FocusCycleController final : public QObject {
    Q_OBJECT

public:
    explicit FocusCycleController(platform::clock::Clock& clock, QObject* parent = nullptr);
    ~FocusCycleController() override;

    // Called after every change of state with the running focus segment, or none.
    std::function<void(const std::optional<FocusSession>&)> onChange;

    // The running focus segment; absent during breaks, pauses, plain timers and when idle.
    std::optional<FocusSession> session() const;

    // A single focus timer ending at `end`, only while nothing runs and the end lies more than 0 and
    // at most 93,600 seconds ahead. Gives whether it started.
    bool startSingle(Date end, const std::optional<QString>& name = std::nullopt, bool keepAwake = false);
    // Ends whatever runs; nothing when idle.
    void stop();

    // The timer module's reading: "—" and "Ready" while idle.
    InstrumentReading reading() const;

    // Minutes and two-digit seconds of a time left, the seconds rounded up.
    static QString time(double seconds);

private:
    struct Progress {
        Date segmentStart;
        Date deadline;
        double total = 0;
        std::optional<QString> name;
        bool keepAwake = false;
    };

    void changed();
    void armDeadline();
    void reconcile();

    platform::clock::Clock& m_clock;
    std::optional<Progress> m_progress;
    platform::clock::Handle m_deadlineTask;
};

} // namespace vesk
