/*
 * Advances the scripted processor counters. Absent counters start from zero, so adding ticks also
 * makes them present.
 */
#include "platform/performance/SimulatedPerformance.h"

namespace platform::performance {

void SimulatedPerformance::addTicks(const CpuLoad& ticks)
{
    CpuLoad now = m_cpu.value_or(CpuLoad{});
    now.user += ticks.user;
    now.system += ticks.system;
    now.idle += ticks.idle;
    now.nice += ticks.nice;
    m_cpu = now;
}

} // namespace platform::performance
