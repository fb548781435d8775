#pragma once

#include "platform/performance/Performance.h"

namespace platform::performance {

// Scripted load figures for tests.
class SimulatedPerformance final : public Performance {
public:
    std::optional<CpuLoad> hostCpuLoad() const override { return m_cpu; }
    std::optional<std::vector<std::optional<QVariantMap>>> acceleratorStatistics() const override { return m_gpus; }

    void setCpuLoad(std::optional<CpuLoad> load) { m_cpu = load; }
    // Adds `ticks` to the counters, wrapping at 2^32 as the host's do.
    void addTicks(const CpuLoad& ticks);
    void setAccelerators(std::optional<std::vector<std::optional<QVariantMap>>> gpus) { m_gpus = std::move(gpus); }

private:
    std::optional<CpuLoad> m_cpu = CpuLoad{};
    std::optional<std::vector<std::optional<QVariantMap>>> m_gpus = std::vector<std::optional<QVariantMap>>{};
};

} // namespace platform::performance
