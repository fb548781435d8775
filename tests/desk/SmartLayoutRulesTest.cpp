// The automatic-layout rules: their stored form, the store, the choice among them and the policy.
#include "app/desk/SmartLayoutChoice.h"
#include "app/desk/SmartLayoutPolicy.h"
#include "app/desk/SmartLayoutSettings.h"
#include "platform/defaults/Defaults.h"

#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk {

// GoogleTest finds this through argument-dependent lookup, so it has to be in the namespace of the
// type and not in the unnamed one below. A failed comparison then prints the preferences as their
// JSON.
inline void PrintTo(const SmartLayoutPreferences& p, std::ostream* os)
{
    *os << encode(p).toStdString();
}

} // namespace vesk

namespace vesk::test {
namespace {

using Kind = SmartLayoutReason::Kind;
using Rule = SmartLayoutSettings::Rule;

// The counter gives each call its own folder, defaults-1, then defaults-2 and so on, so table
// cases that run in one process do not see each other's stored values.
std::unique_ptr<platform::defaults::Defaults> freshDefaults()
{
    static int made = 0;
    return platform::defaults::Defaults::isolated(
        TestEnvironment::current().makeFolder(QStringLiteral("defaults-%1").arg(++made)));
}

TEST(SmartLayoutRules, StoredRulesDecodeLeniently)
{
    // Exactly at the length limit. The 129-character case appends one more w in its JSON.
    const QString of128(128, QLatin1Char('w'));
    // An é written as e and a combining accent is one character of two code units.
    const QString combining = QString(QStringLiteral("e\u0301")).repeated(128);
    struct Case {
        const char* what;
        QByteArray json;
        std::optional<SmartLayoutPreferences> expected;
    };
    // Two kinds of bad input are told apart. A wrong type for enabled, or a document that is no
    // object, fails the whole decoding. A layout that is a number, empty or too long is dropped
    // alone, and the other fields stay: battery 7 leaves enabled and the display rule intact. A
    // null or missing enabled reads as false. Length counts characters as a reader sees them, so
    // 128 accented letters made of 256 code units still fit.
    const Case cases[] = {
        {"only enabled", R"({"enabled":true})", SmartLayoutPreferences{true, {}, {}, {}}},
        {"empty object", "{}", SmartLayoutPreferences{}},
        {"enabled as text", R"({"enabled":"yes","focus":"work"})", std::nullopt},
        {"null enabled", R"({"enabled":null,"focus":"work"})", SmartLayoutPreferences{false, "work", {}, {}}},
        {"empty focus", R"({"enabled":true,"focus":""})", SmartLayoutPreferences{true, {}, {}, {}}},
        {"128 characters", QByteArray(R"({"focus":")") + of128.toUtf8() + R"("})",
            SmartLayoutPreferences{false, of128, {}, {}}},
        {"129 characters", QByteArray(R"({"focus":")") + of128.toUtf8() + R"(w"})", SmartLayoutPreferences{}},
        {"128 characters of two code units each", QByteArray(R"({"focus":")") + combining.toUtf8() + R"("})",
            SmartLayoutPreferences{false, combining, {}, {}}},
        {"a number under battery", R"({"enabled":true,"battery":7,"externalDisplay":"music"})",
            SmartLayoutPreferences{true, {}, "music", {}}},
        {"not an object", "[true]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode<SmartLayoutPreferences>(c.json), c.expected);
    }
    // Rules without a layout are left out of the JSON, while enabled is written even when false.
    EXPECT_EQ(encode(SmartLayoutPreferences{}), QByteArray(R"({"enabled":false})"));
}

TEST(SmartLayoutRules, EveryChangeIsStoredOnceAndAnnounced)
{
    auto defaults = freshDefaults();
    SmartLayoutSettings settings(*defaults);
    QSignalSpy changes(&settings, &SmartLayoutSettings::preferencesChanged);

    settings.setEnabled(true);
    // Setting the value it already has is no change, so the count stays at 1.
    settings.setEnabled(true);
    EXPECT_EQ(changes.count(), 1);

    settings.setEnabled(false);
    settings.assign(QStringLiteral("work"), Rule::focus);
    // Assigning a layout to a rule does not turn the rules on.
    EXPECT_FALSE(settings.preferences().enabled);
    settings.assign(QStringLiteral("work"), Rule::externalDisplay);
    settings.assign(QStringLiteral("music"), Rule::battery);
    // Work stands under two rules, and removing it clears both in one change.
    settings.removeLayout(QStringLiteral("work"));
    EXPECT_EQ(settings.preferences(), (SmartLayoutPreferences{false, {}, {}, "music"}));
    // One for turning on, one for turning off, three for the assignments and one for the removal:
    // 6.
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(decode<SmartLayoutPreferences>(*defaults->data(SmartLayoutSettings::defaultKey)), settings.preferences());
    // A second settings object over the same defaults reads back what the first one wrote.
    EXPECT_EQ(SmartLayoutSettings(*defaults).preferences(), settings.preferences());
}

TEST(SmartLayoutRules, AudioRulesMigrateOnlyWhileNothingIsStored)
{
    // The assignments flag is the argument of the migration, and enabled is what the preferences
    // must say afterwards.
    struct Case {
        const char* what;
        std::optional<QByteArray> stored;
        bool assignments;
        bool enabled;
    };
    // Migration turns the rules on when there are audio assignments and no stored value. Any
    // stored bytes block it, even unreadable ones: enabled as the number 1 does not decode, yet it
    // still counts as stored.
    const Case cases[] = {
        {"nothing stored, assignments", std::nullopt, true, true},
        {"nothing stored, no assignments", std::nullopt, false, false},
        {"rules stored off", QByteArray(R"({"enabled":false})"), true, false},
        {"unreadable rules", QByteArray(R"({"enabled":1})"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = freshDefaults();
        if (c.stored)
            defaults->setData(SmartLayoutSettings::defaultKey, *c.stored);
        SmartLayoutSettings settings(*defaults);
        settings.migrateAudioRules(c.assignments);
        EXPECT_EQ(settings.preferences().enabled, c.enabled);
        // Afterwards a value exists if there was one before or if the migration turned the rules
        // on. The second case has neither, so it must leave the defaults empty.
        EXPECT_EQ(defaults->data(SmartLayoutSettings::defaultKey).has_value(), c.stored || c.enabled);
        if (c.stored) {
            // Stored bytes are compared as they are, not decoded, so even a rewrite to an equal
            // meaning would fail here.
            EXPECT_EQ(defaults->data(SmartLayoutSettings::defaultKey), c.stored);
        }
    }
}

TEST(SmartLayoutRules, UnreadableRulesAreKeptAsideBeforeTheFirstChange)
{
    auto defaults = freshDefaults();
    const QByteArray bad = R"({"enabled":"on"})";
    defaults->setData(SmartLayoutSettings::defaultKey, bad);
    SmartLayoutSettings settings(*defaults);
    // Unreadable rules act as the default ones, which are off, and reading them does not overwrite
    // them.
    EXPECT_EQ(settings.preferences(), SmartLayoutPreferences{});
    EXPECT_EQ(defaults->data(SmartLayoutSettings::defaultKey), bad);
    settings.setEnabled(true);
    // The old bytes must be copied under the second key before the new value takes their place, or
    // the change would lose them.
    EXPECT_EQ(defaults->data(SmartLayoutSettings::defaultKey + QStringLiteral("-unreadable")), bad);
    EXPECT_EQ(decode<SmartLayoutPreferences>(*defaults->data(SmartLayoutSettings::defaultKey))->enabled, true);
}

TEST(SmartLayoutRules, TheFirstHoldingRuleWithAnExistingLayoutWins)
{
    // Each rule has a layout of its own, so the chosen id shows which rule won.
    const SmartLayoutPreferences all{true, "focus-layout", "display-layout", "battery-layout"};
    const std::set<QString> every{"focus-layout", "display-layout", "audio-layout", "battery-layout"};
    // An empty battery value means the power source is unknown, which is different from false. An
    // empty output means there is none.
    const auto context = [](bool focusing, bool display, std::optional<bool> battery, std::optional<QString> output) {
        SmartLayoutContext c;
        c.focusing = focusing;
        c.externalDisplay = display;
        c.onBattery = battery;
        c.audioOutput = std::move(output);
        return c;
    };
    // All four conditions hold at once, so the outcome depends on order and on which layouts
    // exist.
    const SmartLayoutContext everything = context(true, true, true, "usb");
    using Choice = std::optional<SmartLayoutChoice>;
    const auto choice = [](const char* layout, SmartLayoutReason reason) {
        return Choice(SmartLayoutChoice{layout, std::move(reason)});
    };
    // The audio layout is passed apart from the preferences, which have no field for it.
    struct Case {
        const char* what;
        SmartLayoutPreferences preferences;
        SmartLayoutContext context;
        std::optional<QString> audioLayout;
        std::set<QString> available;
        Choice expected;
    };
    // The order is focus, external display, audio output, battery. A rule is passed over when its
    // condition does not hold, it has no layout, or its layout is not among the available ones. In
    // the third case a display is connected but has no rule, so audio wins, and it comes before
    // battery, which holds too. With the focus layout gone, the choice moves on to the display
    // layout. "Focus-Layout" does not match "focus-layout", so that case ends with no choice.
    const std::vector<Case> cases{
        {"all four hold", all, everything, "audio-layout", every,
            choice("focus-layout", SmartLayoutReason::of(Kind::focus))},
        {"focus layout gone", all, everything, "audio-layout", {"display-layout", "audio-layout", "battery-layout"},
            choice("display-layout", SmartLayoutReason::of(Kind::externalDisplay))},
        {"display without its rule", {true, {}, {}, "battery-layout"}, context(false, true, true, "usb"),
            "audio-layout", every, choice("audio-layout", SmartLayoutReason::audio("usb"))},
        {"battery only", all, context(false, false, true, std::nullopt), std::nullopt, every,
            choice("battery-layout", SmartLayoutReason::of(Kind::battery))},
        {"battery unknown", all, context(false, false, std::nullopt, std::nullopt), std::nullopt, every, std::nullopt},
        {"on AC power", all, context(false, false, false, "usb"), std::nullopt, every, std::nullopt},
        {"rules off", {false, "focus-layout", "display-layout", "battery-layout"}, everything, "audio-layout", every,
            std::nullopt},
        {"nothing available", all, everything, "audio-layout", {}, std::nullopt},
        {"layout matched exactly", {true, "Focus-Layout", {}, {}}, everything, std::nullopt, every, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SmartLayoutChoice::choose(c.preferences, c.context, c.audioLayout, c.available), c.expected);
    }
}

TEST(SmartLayoutRules, OneLayoutThroughTwoOutputsIsAppliedTwice)
{
    // The rules are on but none has a layout, so the audio layout passed to choose decides alone.
    const SmartLayoutPreferences on{true, {}, {}, {}};
    const std::set<QString> available{"music"};
    // Both choices name the music layout and differ in the output within their reason, A or B.
    const auto throughA = SmartLayoutChoice::choose(on, {false, false, {}, "A"}, "music", available);
    const auto throughB = SmartLayoutChoice::choose(on, {false, false, {}, "B"}, "music", available);
    ASSERT_TRUE(throughA && throughB);
    SmartLayoutPolicy policy;
    EXPECT_EQ(policy.review(throughA).kind, SmartLayoutPolicy::Effect::Kind::apply);
    // Reviewing the same choice again has no effect. The choice through B is applied even though
    // its layout is already in place, because choices are compared with their reason.
    EXPECT_EQ(policy.review(throughA).kind, SmartLayoutPolicy::Effect::Kind::none);
    EXPECT_EQ(policy.review(throughB), SmartLayoutPolicy::Effect::applying(*throughB));
}

TEST(SmartLayoutRules, ThePolicyFollowsItsTransitionTable)
{
    const SmartLayoutChoice a{"work", SmartLayoutReason::of(Kind::focus)};
    const SmartLayoutChoice c{"music", SmartLayoutReason::of(Kind::battery)};
    using Effect = SmartLayoutPolicy::Effect;
    using Choice = std::optional<SmartLayoutChoice>;
    // A policy is written here as two optional choices: the one in effect automatically and the
    // one held back after the user took over. Idle has neither, automatic has the first and paused
    // has the second.
    const SmartLayoutPolicy idle;
    const SmartLayoutPolicy automatic{a, std::nullopt};
    const SmartLayoutPolicy paused{std::nullopt, a};
    enum class Event { review, yield, resume };
    struct Case {
        const char* what;
        SmartLayoutPolicy from;
        Event event;
        Choice choice;
        SmartLayoutPolicy to;
        Effect effect;
    };
    // Each row gives the state before, the event, and the state and effect after. When the
    // condition ends, an automatic layout is restored, but a paused one is not, because nothing
    // automatic is in place then. While paused, a review of the held choice does nothing, and a
    // different choice ends the pause and is applied. Yielding moves to the choice passed in, not
    // to the one in effect: automatic with a, yielding to c, holds c. Resuming clears a hold and
    // leaves the other states as they are.
    const Case cases[] = {
        {"idle, review none", idle, Event::review, std::nullopt, idle, Effect::nothing()},
        {"idle, review c", idle, Event::review, c, {c, std::nullopt}, Effect::applying(c)},
        {"automatic, review the same", automatic, Event::review, a, automatic, Effect::nothing()},
        {"automatic, review another", automatic, Event::review, c, {c, std::nullopt}, Effect::applying(c)},
        {"automatic, review none", automatic, Event::review, std::nullopt, idle, Effect::restoring()},
        {"paused, review the held", paused, Event::review, a, paused, Effect::nothing()},
        {"paused, review another", paused, Event::review, c, {c, std::nullopt}, Effect::applying(c)},
        {"paused, review none", paused, Event::review, std::nullopt, idle, Effect::nothing()},
        {"automatic, yield to c", automatic, Event::yield, c, {std::nullopt, c}, Effect::nothing()},
        {"automatic, yield to none", automatic, Event::yield, std::nullopt, idle, Effect::nothing()},
        {"paused, resume", paused, Event::resume, std::nullopt, idle, Effect::nothing()},
        {"automatic, resume", automatic, Event::resume, std::nullopt, automatic, Effect::nothing()},
        {"idle, resume", idle, Event::resume, std::nullopt, idle, Effect::nothing()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // A copy, because the events change the policy and the table is constant.
        SmartLayoutPolicy policy = row.from;
        // Yield and resume give back no effect, so on their rows this default value is compared,
        // and it has to equal nothing().
        Effect effect;
        switch (row.event) {
        case Event::review:
            effect = policy.review(row.choice);
            break;
        case Event::yield:
            policy.yield(row.choice);
            break;
        case Event::resume:
            policy.resume();
            break;
        }
        EXPECT_EQ(policy, row.to);
        EXPECT_EQ(effect, row.effect);
    }

    // A hold ends with its condition and does not come back by itself.
    SmartLayoutPolicy policy = paused;
    EXPECT_EQ(policy.review(std::nullopt), Effect::nothing());
    EXPECT_EQ(policy.review(a), Effect::applying(a));
}

} // namespace
} // namespace vesk::test
