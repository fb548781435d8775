// Desk-session recipes and the keep-awake hold, on the manual clock and simulated holds.
#include "app/desk/DeskSessions.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/power/SimulatedPowerAssertions.h"

#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// The sessions object is declared last, so it is destroyed before the clock, the defaults and the
// holds it was built on. GoogleTest makes a new fixture for each test, so neither stored recipes
// nor clock time carry over from one test to the next.
class Sessions : public ::testing::Test {
protected:
    // Builds a new object over the same defaults, as a restart would. A second call destroys the
    // previous object, and references from earlier calls dangle after that.
    DeskSessions& make()
    {
        sessions = std::make_unique<DeskSessions>(DeskSessions::Platform{clock, *defaults, &assertions});
        return *sessions;
    }
    // Both offsets are seconds from the clock's present time, so -1 began a second ago and 0 is
    // right now. Passing no keep-awake value is a different case from passing false.
    FocusSession session(double startsIn, double endsIn, std::optional<bool> keepAwake = true) const
    {
        return FocusSession{
            clock.now().adding(startsIn), clock.now().adding(endsIn), QStringLiteral("Work"), keepAwake};
    }
    std::optional<QByteArray> stored() const { return defaults->data(DeskSessions::key); }

    platform::clock::ManualClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::power::SimulatedPowerAssertions assertions;
    std::unique_ptr<DeskSessions> sessions;
};

TEST_F(Sessions, EachLayoutHasADefaultUntilARecipeOfAnAllowedLengthIsSaved)
{
    DeskSessions& desk = make();
    struct Case {
        const char* id;
        qint64 minutes;
    };
    // The last two ids have no default of their own and get 25 minutes. "Music" is one of them,
    // since ids match by case: "music" would give 50.
    for (const Case& c : {Case{"music", 50}, Case{"laptop", 15}, Case{"work", 25}, Case{"Music", 25},
             Case{"3F2504E0-4F89-11D3-9A0C-0305E82C3301", 25}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(desk.recipe(QString::fromLatin1(c.id)), (DeskSessionRecipe{c.minutes, false, false}));
    }
    // Asking for a default does not write it.
    EXPECT_FALSE(stored());

    QSignalSpy changes(&desk, &DeskSessions::recipesChanged);
    // 30 is not an allowed length, so the call is dropped whole: no signal and nothing stored. 90,
    // 50 and 15 are accepted in these tests.
    desk.save(DeskSessionRecipe{30, true, true}, QStringLiteral("work"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(stored());
    desk.save(DeskSessionRecipe{90, false, true}, QStringLiteral("work"));
    desk.save(DeskSessionRecipe{50, true, false}, QStringLiteral("music"));
    EXPECT_EQ(changes.count(), 2);
    const std::map<QString, DeskSessionRecipe> both{
        {QStringLiteral("work"), {90, false, true}}, {QStringLiteral("music"), {50, true, false}}};
    EXPECT_EQ((decode<std::map<QString, DeskSessionRecipe>>(*stored())), both);

    // Forgetting a layout without a recipe still tells and writes the dictionary as it is.
    desk.forget(QStringLiteral("laptop"));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ((decode<std::map<QString, DeskSessionRecipe>>(*stored())), both);
    desk.forget(QStringLiteral("work"));
    // The 90 minutes saved above are gone, and a fresh object falls back to 25. make() has just
    // destroyed the object behind desk, so the next line has to go through sessions.
    EXPECT_EQ(make().recipe(QStringLiteral("work")).minutes, 25);
    EXPECT_EQ(sessions->recipe(QStringLiteral("music")), (DeskSessionRecipe{50, true, false}));
}

TEST_F(Sessions, OneBadRecipeFailsTheWholeDictionaryWhichIsKeptAside)
{
    // The music entry is complete; the work entry lacks keepAwake. The missing field costs both
    // entries.
    const QByteArray bad =
        R"({"music":{"minutes":90,"launchApps":true,"keepAwake":true},"work":{"minutes":25,"launchApps":true}})";
    defaults->setData(DeskSessions::key, bad);
    DeskSessions& desk = make();
    EXPECT_TRUE(desk.recipes().empty());
    // 50 is the default for music, not the 90 of its readable entry.
    EXPECT_EQ(desk.recipe(QStringLiteral("music")).minutes, 50);
    // Loading leaves the bad bytes where they are. The save that follows copies them under the
    // "-unreadable" key before it replaces them, and the new dictionary holds just the laptop
    // recipe.
    EXPECT_EQ(stored(), bad);
    desk.save(DeskSessionRecipe{15, false, false}, QStringLiteral("laptop"));
    EXPECT_EQ(defaults->data(DeskSessions::key + QStringLiteral("-unreadable")), bad);
    EXPECT_EQ((decode<std::map<QString, DeskSessionRecipe>>(*stored())->size()), 1u);
}

TEST_F(Sessions, AKeepAwakeSessionIsHeldUntilItsEndAndReleasedOnce)
{
    DeskSessions& desk = make();
    QSignalSpy held(&desk, &DeskSessions::assertionChanged);
    struct Case {
        const char* what;
        FocusSession session;
        bool holds;
    };
    // The order matters: the one session that holds comes last, because the checks after the loop
    // read the hold it leaves. An end equal to now counts as ended.
    const Case cases[] = {
        {"ended already", session(-60, 0), false},
        {"not started yet", session(5, 60), false},
        {"without keep-awake", session(-1, 60, std::nullopt), false},
        {"keep-awake off", session(-1, 60, false), false},
        {"running", session(-1, 60), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk.applyPower(c.session);
        EXPECT_EQ(desk.assertion().has_value(), c.holds);
        EXPECT_EQ(assertions.held().size(), c.holds ? 1u : 0u);
    }
    const auto& [who, why] = assertions.held().begin()->second;
    EXPECT_EQ(who, QStringLiteral("Tallowmere Desk Session"));
    EXPECT_EQ(why, QStringLiteral("Keep this computer awake until the desk session ends."));

    // No session at all releases what is held.
    desk.applyPower(std::nullopt);
    EXPECT_EQ(desk.assertion(), std::nullopt);
    EXPECT_TRUE(assertions.held().empty());

    // A session 0.4 s from its end is held for a full second, then let go by itself.
    desk.applyPower(session(-10, 0.4));
    ASSERT_TRUE(desk.assertion());
    clock.advance(0.99);
    EXPECT_TRUE(desk.assertion());
    clock.advance(0.01);
    EXPECT_EQ(desk.assertion(), std::nullopt);
    EXPECT_TRUE(assertions.held().empty());
    // The timer has released the hold already, so this call must not release it a second time.
    desk.applyPower(std::nullopt);
    EXPECT_EQ(assertions.staleReleases(), 0) << "a hold is let go only once";
    // Two holds and two releases: the running session, its release, the short session, its release
    // by the timer. The four sessions that hold nothing and the last call without a session signal
    // nothing.
    EXPECT_EQ(held.count(), 4);
}

TEST_F(Sessions, ARefusedHoldSaysSoUntilTheNextChange)
{
    DeskSessions& desk = make();
    assertions.setRefuses(true);
    desk.applyPower(session(-1, 1500));
    EXPECT_EQ(desk.assertion(), std::nullopt);
    EXPECT_EQ(
        desk.notice(), QStringLiteral("The desktop couldn’t keep this computer awake. Your session timer is running."));
    assertions.setRefuses(false);
    // The notice goes away with the next applied session, even when that is none.
    desk.applyPower(std::nullopt);
    EXPECT_EQ(desk.notice(), std::nullopt);

    // Without any source of holds every keep-awake session is refused the same way.
    DeskSessions bare(DeskSessions::Platform{clock, *defaults, nullptr});
    bare.applyPower(session(-1, 1500));
    EXPECT_EQ(bare.notice(), desk.refusedNotice);
}

} // namespace
} // namespace vesk::test
