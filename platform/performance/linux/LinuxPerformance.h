#pragma once

#include "platform/performance/Performance.h"

#include <QByteArray>

namespace platform::performance {

// Load from <root>/proc/stat and the busy figures the graphics drivers publish under
// <root>/sys/class/drm (amdgpu's gpu_busy_percent; drivers without one give no statistics).
class LinuxPerformance final : public Performance {
public:
    explicit LinuxPerformance(QString root = QStringLiteral("/"));

    std::optional<CpuLoad> hostCpuLoad() const override;
    std::optional<std::vector<std::optional<QVariantMap>>> acceleratorStatistics() const override;

    // The aggregate "cpu" line of /proc/stat as the four host counters: interrupt and steal time
    // count as system time, waiting for I/O as idle.
    static std::optional<CpuLoad> parseProcStat(const QByteArray& text);

private:
    QString m_root;
};

} // namespace platform::performance
