#pragma once

#include "platform/power/PowerAssertions.h"

#include <map>
#include <utility>

namespace platform::power {

// Holds a test can make refuse; it holds nothing real.
class SimulatedPowerAssertions final : public PowerAssertions {
public:
    std::optional<ID> create(const QString& who, const QString& why) override;
    void release(ID id) override;

    void setRefuses(bool refuses) { m_refuses = refuses; }
    // The holds granted and not yet released: who and why of each.
    const std::map<ID, std::pair<QString, QString>>& held() const { return m_held; }
    // Releases of identifiers that held nothing: a stale handle ending another's hold shows here.
    int staleReleases() const { return m_staleReleases; }

private:
    std::map<ID, std::pair<QString, QString>> m_held;
    ID m_next = 1;
    bool m_refuses = false;
    int m_staleReleases = 0;
};

} // namespace platform::power
