#pragma once

#include "platform/clock/Clock.h"
#include "shared/FocusSession.h"

#include <QObject>

#include <optional>

namespace vesk {

// Waits for the end of the watched focus session and reports it once. The wait runs on the
// continuous clock, so a machine asleep past the end reports as it wakes. Main thread only.
class PetFocusClock final : public QObject {
    Q_OBJECT

public:
    explicit PetFocusClock(platform::clock::Clock& clock, QObject* parent = nullptr);
    ~PetFocusClock() override;

    // Watches `session` instead of the previous one; a session already over is only stored.
    void observe(const std::optional<FocusSession>& session);
    bool waiting() const { return m_task.active(); }

signals:
    void completed(const FocusSession& session);

private:
    platform::clock::Clock& m_clock;
    platform::clock::Handle m_task;
    std::optional<FocusSession> m_session;
};

} // namespace vesk
