// The whole desk on a private desktop, disturbed once in every way a long session sees: after each
// disturbance every program still runs and answers, the panel opens and the widgets reload. It asks
// for survival only; the soak benchmark takes the figures.
#include "tests/support/WholeDesk.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

TEST(WholeDesk, SurvivesEveryDisturbanceOnceAndQuitsCleanly)
{
    WholeDesk desk;
    const QString started = desk.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const QString before = desk.survival();
    ASSERT_TRUE(before.isEmpty()) << "before any disturbance:\n" << before.toStdString();
    for (const WholeDesk::Disturbance disturbance : WholeDesk::disturbances()) {
        SCOPED_TRACE(WholeDesk::name(disturbance).toStdString());
        const QString done = desk.disturb(disturbance);
        ASSERT_TRUE(done.isEmpty()) << done.toStdString();
        const QString survived = desk.survival();
        EXPECT_TRUE(survived.isEmpty()) << survived.toStdString();
    }
    const auto statuses = desk.quit();
    EXPECT_EQ(statuses.size(), 3u);
    for (const auto& [program, status] : statuses)
        EXPECT_EQ(status, 0) << program.toStdString();
}

} // namespace
} // namespace vesk::test
