#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::performance {

// The host's cumulative processor tick counters, 32 bits each, wrapping as the host reports them.
struct CpuLoad {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;
    bool operator==(const CpuLoad&) const = default;
};

inline const QString deviceUtilizationKey = QStringLiteral("Device Utilization %");
inline const QString gpuActivityKey = QStringLiteral("GPU Activity(%)");

// Processor and graphics-processor load. Every call is synchronous, quick and safe on any thread.
class Performance {
public:
    virtual ~Performance() = default;

    // Absent when the host refuses the query.
    virtual std::optional<CpuLoad> hostCpuLoad() const = 0;
    // One entry per graphics processor in the system's order: its performance statistics, a map
    // that may hold "Device Utilization %" or "GPU Activity(%)"; an entry is absent when the
    // driver publishes no statistics. Absent as a whole when the processors cannot be listed.
    virtual std::optional<std::vector<std::optional<QVariantMap>>> acceleratorStatistics() const = 0;
};

// The performance backend the services select: simulated when TALLOWMERE_SIMULATE names "performance".
std::unique_ptr<Performance> makePerformance(const platform::Services& services);

} // namespace platform::performance
