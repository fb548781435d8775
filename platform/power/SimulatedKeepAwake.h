#pragma once

#include "platform/power/KeepAwake.h"

namespace platform::power {

// A keep-awake a test can make refuse; it holds nothing real.
class SimulatedKeepAwake final : public KeepAwake {
public:
    bool active() const override { return m_active; }
    void toggle() override;

    // While refusing, toggling on keeps `active` false.
    void setRefuses(bool refuses) { m_refuses = refuses; }
    int requests() const { return m_requests; }

private:
    bool m_active = false;
    bool m_refuses = false;
    int m_requests = 0;
};

} // namespace platform::power
