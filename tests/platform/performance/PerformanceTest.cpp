#include "platform/performance/linux/LinuxPerformance.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using platform::performance::CpuLoad;
using platform::performance::LinuxPerformance;

namespace {
QString fixture(const char* machine)
{
    return QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/performance/fixtures/") + QLatin1String(machine);
}
} // namespace

TEST(LinuxPerformance, ReadsTheAggregateProcessorLine)
{
    // user 2255734 nice 3310 system 612384 idle 38471035 iowait 41127 irq 0 softirq 17843 steal 0
    EXPECT_EQ(LinuxPerformance(fixture("laptop-intel")).hostCpuLoad(),
        (CpuLoad{2255734, 612384 + 17843, 38471035 + 41127, 3310}));
    EXPECT_EQ(LinuxPerformance(fixture("desktop-amd")).hostCpuLoad(),
        (CpuLoad{9922113, 1733450 + 30982, 187263411 + 212331, 21}));
}

TEST(LinuxPerformance, MalformedOrMissingStatisticsGiveNoSample)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"cpu  1 2 3 4\n", true}, // the oldest kernels give four fields
        {"cpu  1 2 3\n", false},
        {"cpu0 1 2 3 4 5 6 7\n", false}, // a single processor is not the host
        {"cpu  1 2 x 4 5\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxPerformance::parseProcStat(c.text).has_value(), c.valid) << c.text;
    EXPECT_FALSE(LinuxPerformance(fixture("broken")).hostCpuLoad().has_value());
    EXPECT_FALSE(LinuxPerformance(vesk::test::TestEnvironment::current().home()).hostCpuLoad().has_value());
}

TEST(LinuxPerformance, CountersWrapAt32Bits)
{
    const auto load = LinuxPerformance::parseProcStat("cpu  4294967301 0 4294967296 10 0 0 0 0 0 0\n");
    ASSERT_TRUE(load.has_value());
    EXPECT_EQ(load->user, 5u);
    EXPECT_EQ(load->system, 0u);
}

TEST(LinuxPerformance, GraphicsProcessorsReportTheDriversBusyFigure)
{
    // card0, card1, card10 in number order; connectors are not processors; a figure that is not a
    // number is no statistic.
    const auto amd = LinuxPerformance(fixture("desktop-amd")).acceleratorStatistics();
    ASSERT_TRUE(amd && amd->size() == 3);
    EXPECT_EQ((*amd)[0]->value(platform::performance::deviceUtilizationKey).toInt(), 12);
    EXPECT_EQ((*amd)[1]->value(platform::performance::deviceUtilizationKey).toInt(), 64);
    EXPECT_FALSE((*amd)[2].has_value());

    // Intel's driver gives no figure: one processor without statistics.
    const auto intel = LinuxPerformance(fixture("laptop-intel")).acceleratorStatistics();
    ASSERT_TRUE(intel && intel->size() == 1);
    EXPECT_FALSE(intel->front().has_value());

    const auto none = LinuxPerformance(vesk::test::TestEnvironment::current().home()).acceleratorStatistics();
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}
