// The focus records: validity of a stored run, the journal's calendar bookkeeping and the stored
// record's JSON form.
#include "app/focus/FocusCycleSaved.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

namespace {

// A fixed zone and the C locale keep the day boundaries the same on any machine. Berlin also
// changes its clocks, which gives the credit test a 23-hour and a 25-hour day.
const CalendarContext berlin = CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale::c());

Date local(int year, int month, int day, int hour, int minute = 0)
{
    return berlin.date(QDate(year, month, day), QTime(hour, minute));
}

Date dayStart(int year, int month, int day)
{
    return berlin.startOfDay(QDate(year, month, day));
}

// A counting run that passes the validity check, so a test changes just the field it is about. The
// figures agree with each other: 2500 - 1000 leaves the 1500 seconds in remaining, and round 2
// lies within the default plan's 4 rounds. The id is new on each call, so two runs from here are
// not equal.
FocusProgress running()
{
    FocusProgress p;
    p.id = QUuid::createUuid();
    p.round = 2;
    p.segmentStart = Date::fromReference(1000);
    p.deadline = Date::fromReference(2500);
    p.remaining = 1500;
    return p;
}

} // namespace

TEST(FocusProgressValid, OnlyARunWithinItsPlanAndTimeLimitsIsValid)
{
    struct Case {
        const char* what;
        void (*change)(FocusProgress&);
        bool valid;
    };
    // The time limit is 26 hours, or 93,600 seconds, and the limit itself is still allowed: 93,600
    // passes and 93,601 fails. A deadline 30 hours after its segment start is 108,000 seconds away
    // and fails too. NaN has its own case because comparisons such as < and > are false for it, so
    // a plain range test can let it slip through.
    const Case cases[] = {
        {"a running round", [](FocusProgress&) {}, true},
        {"round 0", [](FocusProgress& p) { p.round = 0; }, false},
        {"round 5 of 4", [](FocusProgress& p) { p.round = 5; }, false},
        {"round 4 of 4", [](FocusProgress& p) { p.round = 4; }, true},
        {"an invalid plan", [](FocusProgress& p) { p.plan.breakMinutes = 61; }, false},
        {"remaining -1", [](FocusProgress& p) { p.remaining = -1; }, false},
        {"remaining 93,601", [](FocusProgress& p) { p.remaining = 93601; }, false},
        {"remaining not a number", [](FocusProgress& p) { p.remaining = std::numeric_limits<double>::quiet_NaN(); },
            false},
        {"a deadline without a segment start", [](FocusProgress& p) { p.segmentStart.reset(); }, false},
        {"a deadline at the segment start", [](FocusProgress& p) { p.deadline = p.segmentStart; }, false},
        {"a deadline 30 hours out", [](FocusProgress& p) { p.deadline = p.segmentStart->adding(30 * 3600); }, false},
        {"paused with remaining exactly 93,600",
            [](FocusProgress& p) {
                // Without a deadline the run counts as paused, so remaining alone is measured
                // against the limit here.
                p.deadline.reset();
                p.remaining = 93600;
            },
            true},
        {"paused with a segment start left over", [](FocusProgress& p) { p.deadline.reset(); }, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh run, so one change cannot carry over into the next case.
        FocusProgress p = running();
        c.change(p);
        EXPECT_EQ(p.valid(), c.valid) << c.what;
    }
}

TEST(FocusProgressSession, OnlyACountingFocusSegmentOfAFocusRunIsASession)
{
    FocusProgress desk = running();
    desk.single = true;
    desk.name = QStringLiteral("Work");
    desk.keepAwake = true;
    // The lines below dereference the session, so the test has to stop here if there is none.
    ASSERT_TRUE(desk.session());
    EXPECT_EQ(desk.session()->start, *desk.segmentStart);
    EXPECT_EQ(desk.session()->end, *desk.deadline);
    EXPECT_EQ(desk.session()->deskName, QStringLiteral("Work"));
    EXPECT_EQ(desk.session()->keepAwake, true);

    FocusProgress timer = running();
    timer.timer = true;
    FocusProgress rest = running();
    rest.stage = FocusStage::rest;
    FocusProgress paused = running();
    paused.deadline.reset();
    // Copied from the paused run, so it has no deadline either; a run waiting for its next round
    // is not counting.
    FocusProgress waiting = paused;
    waiting.waiting = true;
    for (const FocusProgress* p : {&timer, &rest, &paused, &waiting})
        EXPECT_FALSE(p->session());
}

TEST(FocusJournalCredit, TimeIsSplitAtEachStartOfDayOfTheCalendar)
{
    struct Case {
        const char* what;
        Date from, to;
        std::vector<FocusDay> expected;
    };
    // The hour from 23:30 to 0:30 becomes 1800 seconds on each of two days. Days are measured by
    // their real length, so the March span gives 23 * 3600 seconds to the 29th and one hour to the
    // 30th. A span ending exactly at a start of day, as in October, adds no empty entry for the
    // day that begins there. Empty, negative and overlong spans leave the journal without entries.
    const Case cases[] = {
        {"across midnight", local(2026, 5, 7, 23, 30), local(2026, 5, 8, 0, 30),
            {{dayStart(2026, 5, 7), 1800, 0}, {dayStart(2026, 5, 8), 1800, 0}}},
        // 29 March 2026 lasts 23 hours in Berlin: the clocks skip from 2:00 to 3:00.
        {"over a 23-hour day", dayStart(2026, 3, 29), local(2026, 3, 30, 1),
            {{dayStart(2026, 3, 29), 23 * 3600, 0}, {dayStart(2026, 3, 30), 3600, 0}}},
        // 25 October 2026 lasts 25 hours.
        {"over a 25-hour day", dayStart(2026, 10, 25), dayStart(2026, 10, 26),
            {{dayStart(2026, 10, 25), 25 * 3600, 0}}},
        {"a span of 0", local(2026, 5, 7, 10), local(2026, 5, 7, 10), {}},
        {"a negative span", local(2026, 5, 7, 10), local(2026, 5, 7, 9), {}},
        {"longer than 26 hours", local(2026, 5, 7, 10), local(2026, 5, 7, 10).adding(93601), {}},
    };
    for (const Case& c : cases) {
        FocusJournal journal;
        journal.credit(c.from, c.to, berlin);
        EXPECT_EQ(journal.days, c.expected) << c.what;
    }
}

TEST(FocusJournalCredit, ARefusedSpanDoesNotTrimEither)
{
    // An entry from long ago stays, as nothing at all happens.
    FocusJournal journal{{{dayStart(2026, 1, 1), 60, 1}}};
    // One second over 26 hours, so the span is refused as a whole, not shortened, and the January
    // entry survives.
    journal.credit(local(2026, 5, 7, 10), local(2026, 5, 7, 10).adding(93601), berlin);
    EXPECT_EQ(journal.days.size(), 1u);
    // An accepted span does trim: January lies outside the seven days ending on 7 May, so only the
    // new hour is left.
    journal.credit(local(2026, 5, 7, 10), local(2026, 5, 7, 11), berlin);
    EXPECT_EQ(journal.days, (std::vector<FocusDay>{{dayStart(2026, 5, 7), 3600, 0}}));
}

TEST(FocusJournalCaps, ADayHoldsAtMost90000SecondsAnd1000Rounds)
{
    // 89,000 + 2,000 would make 91,000; the sum is cut to 90,000, which is 25 hours, the length of
    // the longest day in this calendar.
    FocusJournal journal{{{dayStart(2026, 5, 7), 89000, 0}}};
    journal.credit(local(2026, 5, 7, 10), local(2026, 5, 7, 10).adding(2000), berlin);
    EXPECT_DOUBLE_EQ(journal.days.front().seconds, 90000);
    // One call more than the cap, so the last one must leave the count at 1000.
    for (int i = 0; i < 1001; ++i)
        journal.complete(local(2026, 5, 7, 12), berlin);
    EXPECT_EQ(journal.days.front().completed, 1000);
}

TEST(FocusJournalComplete, ARoundIsCountedOnTheDayOfTheGivenMoment)
{
    FocusJournal journal;
    // A millisecond before midnight still belongs to 7 May. Completing a round creates the day's
    // entry if there is none, with 0 seconds, because time is added by credit alone.
    journal.complete(local(2026, 5, 8, 0).adding(-0.001), berlin);
    EXPECT_EQ(journal.days, (std::vector<FocusDay>{{dayStart(2026, 5, 7), 0, 1}}));
}

TEST(FocusJournalTrim, KeepsTheSevenDaysEndingTodayWithSoundFiguresOldestFirst)
{
    FocusJournal journal;
    // Nine days, newest first, then one dated tomorrow and one with negative seconds.
    for (int back = 0; back < 9; ++back)
        journal.days.push_back({berlin.startOfDay(QDate(2026, 5, 8).addDays(-back)), 60.0 * back, back});
    journal.days.push_back({dayStart(2026, 5, 9), 60, 1});
    // Index 2 is two days back, 6 May, which is therefore missing from the expected days although
    // it lies within the week.
    journal.days[2].seconds = -5;
    journal.trim(local(2026, 5, 8, 12), berlin);
    std::vector<Date> kept;
    for (const FocusDay& d : journal.days)
        kept.push_back(d.day);
    // The window runs from 2 to 8 May, so 30 April, 1 May and the entry for tomorrow go. 8 May
    // stays although its seconds and rounds are both 0: an entry of zeros is sound, a negative one
    // is not.
    EXPECT_EQ(kept,
        (std::vector<Date>{dayStart(2026, 5, 2), dayStart(2026, 5, 3), dayStart(2026, 5, 4), dayStart(2026, 5, 5),
            dayStart(2026, 5, 7), dayStart(2026, 5, 8)}));
}

TEST(FocusJournalToday, GivesTheDaysEntryOrAZeroDayWithoutAddingIt)
{
    FocusJournal journal;
    const FocusDay empty = journal.today(local(2026, 5, 8, 15), berlin);
    EXPECT_EQ(empty, (FocusDay{dayStart(2026, 5, 8), 0, 0}));
    EXPECT_TRUE(journal.days.empty());
    journal.credit(local(2026, 5, 8, 9), local(2026, 5, 8, 10), berlin);
    // Any moment of the day finds the same entry, here one credited in the morning and asked for
    // at 23:59.
    EXPECT_DOUBLE_EQ(journal.today(local(2026, 5, 8, 23, 59), berlin).seconds, 3600);
}

TEST(FocusCycleSavedJson, RoundTripsAndWritesOnlyWhatIsPresentInTheFieldOrder)
{
    FocusCycleSaved saved;
    // All four values differ from the defaults shown in the idle record below, so a field lost on
    // the way cannot pass unnoticed.
    saved.plan = {50, 10, 6, true};
    FocusProgress p = running();
    p.plan = saved.plan;
    p.name = QStringLiteral("Studio");
    // Set to false, not left unset: the key is absent only when there is no value, as in the
    // paused run below.
    p.timer = false;
    p.total = 900;
    saved.progress = p;
    saved.journal.days = {{dayStart(2026, 5, 7), 1500, 1}};
    const QByteArray bytes = encode(saved);
    EXPECT_EQ(decode<FocusCycleSaved>(bytes), saved);
    // Comparing the start of the text pins the order of the keys, which decoding alone would not
    // show.
    EXPECT_TRUE(bytes.startsWith(R"({"plan":{"minutes":50,"breakMinutes":10,"rounds":6,"automaticNextRound":true},)"
                                 R"("progress":{"id":")"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(json::uuidText(p.id).c_str())) << "the id upper-case";
    EXPECT_TRUE(bytes.contains(R"("deadline":2500.0,"segmentStart":1000.0,"remaining":1500.0)")) << bytes.toStdString();

    // Idle: no progress key; a paused run leaves out its deadline and segment start.
    const FocusCycleSaved idle;
    EXPECT_EQ(encode(idle),
        QByteArray(R"({"plan":{"minutes":25,"breakMinutes":5,"rounds":4,"automaticNextRound":false},)"
                   R"("journal":{"days":[]}})"));
    FocusProgress paused = running();
    paused.deadline.reset();
    paused.segmentStart.reset();
    const QByteArray pausedBytes = encode(FocusCycleSaved{FocusPlan(), paused, FocusJournal()});
    // The bare words are searched for in the whole text, which works because no other key or value
    // written here contains them.
    for (const char* absent : {"deadline", "segmentStart", "name", "timer", "total"})
        EXPECT_FALSE(pausedBytes.contains(absent)) << absent;
}

TEST(FocusCycleSavedJson, ReadingIsWholeOrNothing)
{
    const QByteArray plan = R"("plan":{"minutes":25,"breakMinutes":5,"rounds":4,"automaticNextRound":false})";
    // STAGE is replaced in each case that uses this text. The replacement works in place, hence
    // the copy made of it every time.
    const QByteArray progress = R"("progress":{"id":"5a0c3f7e-1d2b-4c9a-8e6f-0123456789ab","plan":)"
                                R"({"minutes":25,"breakMinutes":5,"rounds":4,"automaticNextRound":false},)"
                                R"("stage":"STAGE","round":1,"remaining":600,"waiting":false,"keepAwake":false,)"
                                R"("single":false,"deadline":null})";
    struct Case {
        const char* what;
        QByteArray text;
        bool reads;
    };
    // One missing key, unknown stage name or value of the wrong type, even deep in a journal day,
    // rejects the whole record; the text "1" is not converted to a number. Figures out of range,
    // such as 900 minutes or -5 seconds, still read.
    const Case cases[] = {
        {"idle", "{" + plan + R"(,"journal":{"days":[]}})", true},
        {"no journal", "{" + plan + "}", false},
        {"a rest stage",
            "{" + plan + "," + QByteArray(progress).replace("STAGE", "rest") + R"(,"journal":{"days":[]}})", true},
        {"an unknown stage",
            "{" + plan + "," + QByteArray(progress).replace("STAGE", "pause") + R"(,"journal":{"days":[]}})", false},
        {"a day without rounds", "{" + plan + R"(,"journal":{"days":[{"day":0,"seconds":1}]}})", false},
        {"rounds as text", "{" + plan + R"(,"journal":{"days":[{"day":0,"seconds":1,"completed":"1"}]}})", false},
        // Validity is the controller's business, not the reader's.
        {"an invalid plan",
            R"({"plan":{"minutes":900,"breakMinutes":5,"rounds":4,"automaticNextRound":false},)"
            R"("journal":{"days":[{"day":0,"seconds":-5,"completed":0}]}})",
            true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode<FocusCycleSaved>(c.text).has_value(), c.reads) << c.what;
    const auto rest = decode<FocusCycleSaved>(
        "{" + plan + "," + QByteArray(progress).replace("STAGE", "rest") + R"(,"journal":{"days":[]}})");
    // Both levels are checked before the lines below dereference them.
    ASSERT_TRUE(rest && rest->progress);
    EXPECT_EQ(rest->progress->stage, FocusStage::rest);
    EXPECT_FALSE(rest->progress->deadline) << "null reads as absent";
}
