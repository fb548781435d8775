#pragma once

#include "platform/wake/Wake.h"

namespace platform::wake {

// logind's PrepareForSleep on the system bus: the signal with false is sent after the wake. Where
// the bus or logind is missing nothing is ever announced; the match follows logind when it starts
// later.
class LogindWake final : public Wake {
    Q_OBJECT

public:
    explicit LogindWake(QObject* parent = nullptr);

    // Whether the match on the system bus was set up.
    bool listening() const { return m_listening; }

private slots:
    void prepareForSleep(bool start);

private:
    bool m_listening = false;
};

} // namespace platform::wake
