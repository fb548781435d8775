/*
 * Tests the pet's stored records and small rule holders directly, without building a pet. Values
 * are decoded from JSON text or made by hand, their methods are called with explicit dates, and
 * the result or its exact encoded bytes are compared, so a renamed key, a new key order or a
 * changed default fails here. Only the focus clock needs running time, which a manual clock
 * supplies. The tests share no state beyond a constant area id, so they can run in any order.
 */
#include "app/pet/CompanionPreferences.h"
#include "app/pet/PetFocusClock.h"
#include "app/pet/PetMessages.h"
#include "platform/clock/ManualClock.h"

#include <gtest/gtest.h>

#include <set>

using namespace vesk;

namespace {

QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

const QUuid areaID = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));

} // namespace

TEST(CompanionPreferences, EmptyObjectIsTheDefaults)
{
    const auto prefs = decode<CompanionPreferences>(bytes("{}"));
    ASSERT_TRUE(prefs);
    EXPECT_EQ(*prefs, CompanionPreferences());
    EXPECT_FALSE(prefs->enabled);
    EXPECT_EQ(prefs->skin, CompanionSkin::pip);
    EXPECT_EQ(prefs->pace, CompanionPace::stroll);
    EXPECT_EQ(prefs->selected, CompanionDestination::dock());
    EXPECT_TRUE(prefs->zones.empty());
    // These fields are optional, and being empty they are also left out of the encoded text below.
    EXPECT_FALSE(prefs->identity || prefs->focusReceipt || prefs->size || prefs->meal || prefs->dockFit);
    // The defaults write only the five fields that are always there.
    EXPECT_EQ(encode(CompanionPreferences()),
        bytes(R"({"enabled":false,"skin":"pip","pace":"stroll","zones":[],"selected":{"dock":{}}})"));
}

TEST(CompanionPreferences, WhichBadValuesFailTheRecord)
{
    struct Case {
        const char* json;
        bool decodes;
        // Stands for the receipt as well as the identity: each row keeps both or loses both, and
        // the loop checks the two against this one flag.
        bool keepsIdentity;
    };
    // A wrong value in most places fails the whole record, even beside good fields: an unknown
    // skin, a number for the pace, an unreadable zone id, a dockFit without its span or two
    // destinations at once. A null is treated like a missing key, so the default stands.
    const Case cases[] = {
        {R"({"skin":"tiger","enabled":true})", false, false},
        {R"({"skin":"finn","pace":7})", false, false},
        {R"({"size":"huge"})", false, false},
        {R"({"meal":{"asked":"today"}})", false, false},
        {R"({"zones":[{"id":"x","display":"d","rect":[[0,0],[1,1]]}]})", false, false},
        {R"({"dockFit":{"display":"d","vertical":false,"center":0.5}})", false, false},
        {R"({"selected":{"dock":{},"notch":{}}})", false, false},
        {R"({"enabled":null,"skin":null,"selected":null,"zones":null})", true, false},
        // A bad identity or receipt only loses that field.
        {R"({"skin":"finn","identity":{"name":5},"focusReceipt":{"lastEnd":"x"}})", true, false},
        {R"({"skin":"finn","identity":{"name":"Bo"},"focusReceipt":{"lastEnd":12}})", true, true},
    };
    for (const auto& c : cases) {
        const auto prefs = decode<CompanionPreferences>(bytes(c.json));
        EXPECT_EQ(bool(prefs), c.decodes) << c.json;
        if (prefs) {
            EXPECT_EQ(bool(prefs->identity), c.keepsIdentity) << c.json;
            EXPECT_EQ(bool(prefs->focusReceipt), c.keepsIdentity) << c.json;
        }
    }
}

TEST(CompanionPreferences, FullRecordRoundTrips)
{
    // Filled with values of its own, because a field left at its default would compare equal even
    // if encoding or decoding lost it.
    CompanionPreferences prefs;
    prefs.enabled = true;
    prefs.skin = CompanionSkin::orion;
    prefs.dockFit = DockFit{QStringLiteral("ABC"), true, 0.25, 0.5};
    prefs.dockSpan = 0.3;
    prefs.size = CompanionSize::large;
    prefs.bubbles = false;
    prefs.meal = PetMeal{Date::fromReference(10), std::nullopt};
    prefs.napping = true;
    prefs.pace = CompanionPace::brisk;
    prefs.zones = {WidgetBoundary{areaID, QStringLiteral("ABC"), Rect::make(0.1, 0.2, 0.3, 0.4)}};
    prefs.selected = CompanionDestination::widget(areaID);
    prefs.identity = PetIdentity{QStringLiteral("Bo"), PetPersonality::shy, PetWearable::scarf, false};
    prefs.focusReceipt = PetFocusReceipt{Date::fromReference(99)};
    const auto back = decode<CompanionPreferences>(encode(prefs));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, prefs);
    // A rectangle is written as origin and then size, not as two corners: 0.3 and 0.4 are its
    // width and height.
    EXPECT_NE(encode(prefs).indexOf(R"("rect":[[0.1,0.2],[0.3,0.4]])"), -1);
}

TEST(CompanionDestination, JsonForms)
{
    // The id is written in upper case and without braces, unlike the usual output of
    // QUuid::toString(). Reading accepts lower case too, as the third check shows.
    const std::string widgetJson = R"({"widget":{"_0":"6F9619FF-8B86-D011-B42D-00C04FC964FF"}})";
    EXPECT_EQ(encode(CompanionDestination::widget(areaID)).toStdString(), widgetJson);
    EXPECT_EQ(
        decode<CompanionDestination>(QByteArray::fromStdString(widgetJson)), CompanionDestination::widget(areaID));
    EXPECT_EQ(decode<CompanionDestination>(bytes(R"({"widget":{"_0":"6f9619ff-8b86-d011-b42d-00c04fc964ff"}})")),
        CompanionDestination::widget(areaID));

    // Keys that name no destination are ignored, but exactly one known destination must remain,
    // and its value must be an object. A widget also needs a valid id under "_0".
    const std::pair<const char*, std::optional<CompanionDestination>> cases[] = {
        {R"({"dock":{},"other":1})", CompanionDestination::dock()},
        {R"({"notch":{"ignored":true}})", CompanionDestination::notch()},
        {R"({"liveMusic":{}})", CompanionDestination::liveMusic()},
        {R"({"dock":{},"notch":{}})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"dock":true})", std::nullopt},
        {R"({"widget":{}})", std::nullopt},
        {R"({"widget":{"_0":"not a uuid"}})", std::nullopt},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(decode<CompanionDestination>(bytes(json)), expected) << json;

    // Calls fromJson() directly because decode() answers bad input with an empty optional, which
    // would hide the reason being checked.
    try {
        CompanionDestination::fromJson(*json::parse(bytes(R"({"dock":{},"widget":{}})")));
        ADD_FAILURE() << "two cases decoded";
    } catch (const json::DecodeError& error) {
        EXPECT_EQ(error.reason, "Invalid number of keys found, expected one.");
    }
}

TEST(PetIdentity, CleanName)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Ada   Love\nlace  "), QStringLiteral("Ada Love lace")},
        {QStringLiteral("Bob\u202Eevil"), QStringLiteral("Bobevil")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("abcdefghijklmnopqrst")},
        {QStringLiteral("\u0001 Bob"), QStringLiteral("Bob")},
        {QStringLiteral("Bo \u0007 b"), QStringLiteral("Bo b")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(PetIdentity::cleanName(input), expected) << input.toStdString();

    // 21 family emoji, each four people joined by zero-width joiners: 20 whole ones survive.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // The limit counts characters as a reader sees them. One family takes 11 UTF-16 units, four
    // pairs and three joiners, so the 20 that survive are 220 units long. Cutting by units would
    // split a family, and dropping the joiners would break it into four people.
    const QString cleaned = PetIdentity::cleanName(family.repeated(21));
    EXPECT_EQ(cleaned, family.repeated(20));
}

TEST(PetIdentity, DisplayNameAndDefaults)
{
    // A name of nothing but spaces counts as no name, so the fallback is shown.
    EXPECT_EQ(PetIdentity{QStringLiteral("   ")}.displayName(QStringLiteral("Pip")), QStringLiteral("Pip"));
    EXPECT_EQ(PetIdentity{QStringLiteral(" Bo ")}.displayName(QStringLiteral("Pip")), QStringLiteral("Bo"));

    // An unknown word for the personality or the accessory falls back to the default, while a
    // value of the wrong type fails the identity. The name is already trimmed when it has been
    // read.
    const std::pair<const char*, std::optional<PetIdentity>> cases[] = {
        {"{}", PetIdentity{}},
        {R"({"name":"  Bo  ","personality":"grumpy","accessory":"hat"})", PetIdentity{QStringLiteral("Bo")}},
        {R"({"personality":"calm","accessory":"collar","focusBuddy":false})",
            PetIdentity{{}, PetPersonality::calm, PetWearable::collar, false}},
        {R"({"name":null,"focusBuddy":null})", PetIdentity{}},
        {R"({"name":3})", std::nullopt},
        {R"({"focusBuddy":"yes"})", std::nullopt},
        {R"({"personality":1})", std::nullopt},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(decode<PetIdentity>(bytes(json)), expected) << json;
    EXPECT_EQ(
        encode(PetIdentity{}), bytes(R"({"name":"","personality":"playful","accessory":"none","focusBuddy":true})"));
}

TEST(PetPersonality, Texts)
{
    EXPECT_EQ(personality::title(PetPersonality::calm), QStringLiteral("Calm"));
    EXPECT_EQ(personality::chatter(PetPersonality::playful), QStringLiteral("Every 5\u201310 minutes"));
    // The range is in seconds: 15 to 20 minutes for the shy pet.
    EXPECT_EQ(personality::interval(PetPersonality::shy), (SecondsRange{900, 1200}));
    EXPECT_EQ(personality::stride(PetPersonality::calm), 0.72);
    EXPECT_EQ(fromRaw<PetPersonality>("loud"), std::nullopt);
    EXPECT_EQ(title(PetWearable::none), QStringLiteral("None"));
    EXPECT_EQ(title(PetWearable::headphones), QStringLiteral("Headphones"));
}

TEST(PetFocusReceipt, ConsumesEachEndOnce)
{
    const FocusSession session{Date::fromReference(1000), Date::fromReference(2500), {}, {}};
    PetFocusReceipt receipt;
    // One second early nothing is consumed and the receipt stays empty, as the next line checks.
    // Otherwise the real end could no longer count.
    EXPECT_FALSE(receipt.consumeCompletion(session, Date::fromReference(2499)));
    EXPECT_EQ(receipt, PetFocusReceipt());
    EXPECT_TRUE(receipt.consumeCompletion(session, session.end));
    EXPECT_FALSE(receipt.consumeCompletion(session, session.end));
    EXPECT_EQ(receipt.lastEnd, session.end);

    PetFocusReceipt late;
    // At 121 seconds the end is too late to celebrate but is still noted. That is why the next
    // call fails too, although its date would be early enough.
    EXPECT_FALSE(late.consumeCompletion(session, session.end.adding(121)));
    EXPECT_EQ(late.lastEnd, session.end);
    EXPECT_FALSE(late.consumeCompletion(session, session.end.adding(1)));
    PetFocusReceipt onTime;
    // The limit of 120 seconds is itself still on time.
    EXPECT_TRUE(onTime.consumeCompletion(session, session.end.adding(120)));
}

TEST(PetFocusClock, ReportsOnlyTheWatchedSession)
{
    platform::clock::ManualClock clock;
    PetFocusClock focus(clock);
    std::vector<FocusSession> reports;
    QObject::connect(&focus, &PetFocusClock::completed, [&](const FocusSession& s) { reports.push_back(s); });
    // Starts now and ends after the given number of seconds. A negative number makes a session
    // that is already over.
    const auto session = [&](double ends) { return FocusSession{clock.now(), clock.now().adding(ends), {}, {}}; };

    focus.observe(session(-5)); // already over: stored, never reported
    EXPECT_FALSE(focus.waiting());
    clock.advance(10);

    focus.observe(session(60));
    // Withdrawing the session must cancel its wait. The 120 seconds that follow pass its end at 60
    // without a report.
    focus.observe(std::nullopt);
    clock.advance(120);

    // Both start at the same moment, so the first ends at second 60 and the second at second 90.
    const FocusSession first = session(60), second = session(90);
    focus.observe(first);
    clock.advance(30);
    // Taken up at second 30, it replaces the first session. At second 70 nothing has been
    // reported, and at second 90 only this one is.
    focus.observe(second);
    clock.advance(40); // past the first's end
    EXPECT_TRUE(reports.empty());
    clock.advance(20);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], second);

    // Asleep past the end: the continuous clock counts the sleep and the report comes on waking.
    const FocusSession asleep = session(300);
    focus.observe(asleep);
    // An hour asleep over a session of 300 seconds. The report must have arrived by the time
    // suspend() returns.
    clock.suspend(3600);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], asleep);
}

TEST(PetMessages, DealsEveryPhraseOncePerPass)
{
    ASSERT_EQ(PetMessages::lines().size(), 114u);
    EXPECT_EQ(PetMessages::lines()[5], QStringLiteral("One lap around the panel is still a lap."));
    EXPECT_EQ(PetMessages::lines()[113], QStringLiteral("One good turn deserves another."));
    PetMessages words;
    std::set<QString> said;
    for (int i = 0; i < 114; ++i) {
        said.insert(words.next());
        // Each call takes one phrase out of the pass: 113 are left after the first and none after
        // the last.
        EXPECT_EQ(words.remaining.size(), std::size_t(113 - i));
    }
    EXPECT_EQ(said.size(), 114u);
    // Many pass boundaries, never the same phrase twice in a row.
    for (int pass = 0; pass < 200; ++pass) {
        // The first loop ended with nothing left, and each round here deals exactly 114, so the
        // call at i == 0 always opens a new pass. last holds the index of the phrase said just
        // before it.
        const QString before = PetMessages::lines()[static_cast<std::size_t>(*words.last)];
        for (int i = 0; i < 114; ++i) {
            const QString phrase = words.next();
            if (i == 0) {
                EXPECT_NE(phrase, before);
            }
        }
    }
}

TEST(PetMessages, StoredRotations)
{
    // A stored pass with only phrase 3 left. The first call uses it up, and the second starts a
    // new pass, which leaves 114 - 1 = 113.
    PetMessages three{{3}, std::nullopt};
    EXPECT_EQ(three.next(), PetMessages::lines()[3]);
    EXPECT_EQ(three.last, 3);
    three.next();
    EXPECT_EQ(three.remaining.size(), 113u);
    // Valid indexes run from 0 to 113. One bad index discards the whole stored pass: with 5 and
    // 200 there would be one phrase left after a call, but 113 shows that a fresh pass was dealt.
    for (const std::vector<std::int64_t>& bad : {std::vector<std::int64_t>{5, 200}, std::vector<std::int64_t>{-1}}) {
        PetMessages words{bad, std::nullopt};
        words.next();
        EXPECT_EQ(words.remaining.size(), 113u);
    }
    // The list of remaining phrases is required, while last may be missing and is not written when
    // empty.
    EXPECT_FALSE(decode<PetMessages>(bytes(R"({"last":3})")));
    EXPECT_EQ(decode<PetMessages>(bytes(R"({"remaining":[1,2]})")), (PetMessages{{1, 2}, std::nullopt}));
    EXPECT_EQ(encode(PetMessages()), bytes(R"({"remaining":[]})"));
    EXPECT_EQ(encode(PetMeal()), bytes("{}"));
}

TEST(PetMeal, DaysInTheUsersCalendar)
{
    const auto tokyo = CalendarContext::with(QTimeZone("Asia/Tokyo"), QLocale(QLocale::English));
    const auto at = [&](int day, int hour, int minute) { return tokyo.date(QDate(2026, 3, day), QTime(hour, minute)); };
    const Date today = at(10, 8, 0);

    // Asked only 8 hours and 10 minutes earlier, but on the previous day. The calendar day
    // decides, so a new invitation is due and yesterday's hunger is not carried over.
    PetMeal yesterday{at(9, 23, 50), std::nullopt};
    EXPECT_TRUE(yesterday.needsInvitation(today, tokyo));
    EXPECT_FALSE(yesterday.hungry(today, tokyo));

    PetMeal meal;
    EXPECT_TRUE(meal.needsInvitation(today, tokyo));
    // From here the pet is hungry for the rest of the day or until finish(), and is not invited a
    // second time.
    meal.invite(at(10, 9, 0));
    EXPECT_FALSE(meal.needsInvitation(at(10, 12, 0), tokyo));
    EXPECT_TRUE(meal.hungry(at(10, 23, 59), tokyo));
    meal.finish(at(10, 13, 0));
    EXPECT_FALSE(meal.hungry(at(10, 23, 59), tokyo));
    EXPECT_FALSE(meal.needsInvitation(at(10, 23, 59), tokyo));
    // Midnight in Tokyo, not in UTC, starts the next day.
    EXPECT_TRUE(meal.needsInvitation(at(11, 0, 0), tokyo));
    // Midnight of the 11th in Tokyo is 15:00 of the 10th in UTC, where the meal finished at 04:00
    // would still belong to the same day.
    EXPECT_FALSE(meal.hungry(at(11, 0, 1), tokyo));
}
