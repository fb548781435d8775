// The notice for the end of a focus segment or timer.
#include "app/tools/timer/TimerAlert.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The order of the rules matters where rows overlap: a single focus segment in round 1 gives
// "Time’s up" with timer set and "Focus done" without it.
TEST(TimerAlert, TheFirstMatchingRuleNamesTheNotice)
{
    struct Case {
        const char* what;
        FocusStage stage;
        std::int64_t round;
        bool single;
        // Set only for the plain timer. The other rows leave it empty, which is how a focus
        // segment looks.
        std::optional<bool> timer;
        QString symbol;
        QString title;
    };
    // The round named after a break is the next one, but not beyond the plan: round 2 gives 3,
    // while round 4 of 4 stays at 4.
    const std::vector<Case> cases{
        {"a plain timer", FocusStage::focus, 1, true, true, QStringLiteral("timer"), QStringLiteral("Time’s up")},
        {"a break", FocusStage::rest, 2, false, std::nullopt, QStringLiteral("brain.head.profile"),
            QStringLiteral("Break over · round 3")},
        {"the break after the last round", FocusStage::rest, 4, false, std::nullopt,
            QStringLiteral("brain.head.profile"), QStringLiteral("Break over · round 4")},
        {"a focus round with rounds left", FocusStage::focus, 2, false, std::nullopt,
            QStringLiteral("cup.and.saucer.fill"), QStringLiteral("Break · 5 min")},
        {"the last round", FocusStage::focus, 4, false, std::nullopt, QStringLiteral("checkmark.circle.fill"),
            QStringLiteral("Focus done")},
        {"a single focus timer", FocusStage::focus, 1, true, std::nullopt, QStringLiteral("checkmark.circle.fill"),
            QStringLiteral("Focus done")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FocusProgress ended;
        // The 5 comes back as "Break · 5 min", and the 4 makes round 4 the last.
        ended.plan = FocusPlan{25, 5, 4, false};
        ended.stage = c.stage;
        ended.round = c.round;
        ended.single = c.single;
        ended.timer = c.timer;
        const auto [symbol, title] = TimerAlert::notice(ended);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(title, c.title);
    }
}

} // namespace
} // namespace vesk
