// The clock's timeline: an hour of minutes from the local minute's start, in the stored look.
#include "platform/clock/ManualClock.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"
#include "widget/ClockProvider.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::Entry;
using platform::widgets::ReloadPolicy;
using platform::widgets::Timeline;
using platform::widgets::TimelineContext;

namespace {

// The text carries its own offset, the Z for UTC, and so names an instant. toTimeZone() keeps that
// instant and changes only the zone it is told in.
Date at(const char* iso, const char* zone)
{
    return Date::fromQDateTime(
        QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toTimeZone(QTimeZone(zone)));
}

// Here the text has no offset and is a wall time in the zone: setTimeZone() keeps the digits and
// moves the instant. 10:37 in Athens in June is therefore 07:37 UTC.
Date local(const char* iso, const char* zone)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    time.setTimeZone(QTimeZone(zone));
    return Date::fromQDateTime(time);
}

// The provider's callbacks read the file path and the calendar from this fixture when they are
// called, so a test can change either after construction. They hold this fixture's address, so a
// copy's provider would still read the original. The provider comes last because it is built with
// the clock.
struct Fixture {
    platform::clock::ManualClock clock;
    std::optional<QString> file = test::TestEnvironment::current().home() + QStringLiteral("/snapshot-v1.json");
    CalendarContext calendar = CalendarContext::with(QTimeZone("Europe/Athens"), QLocale(QLocale::English));
    ClockProvider provider{clock, [this] { return file; }, [this] { return calendar; }};

    // The callback writes into local variables, so the provider has to answer exactly once before
    // the call returns. If no answer came, an empty timeline is returned after the failed count.
    Timeline timeline()
    {
        std::optional<Timeline> answer;
        int calls = 0;
        provider.timeline(TimelineContext{}, [&](Timeline t) {
            ++calls;
            answer = std::move(t);
        });
        EXPECT_EQ(calls, 1);
        return answer.value_or(Timeline{});
    }
    // Casting to a reference throws if the entry is of another type, so a wrong type fails the
    // test.
    const ClockEntry& clockEntry(const Entry& entry) { return dynamic_cast<const ClockEntry&>(*entry); }
    void writeSnapshot(std::optional<VeskAppearance> appearance, std::optional<VeskFinish> finish)
    {
        const InstrumentReading none{QStringLiteral("—"), QStringLiteral("Awaiting snapshot"), std::nullopt, {}};
        VeskSnapshot(clock.now(), none, none, none, none, appearance, finish).write(*file);
    }
};

} // namespace

TEST(ClockProvider, EntriesStartAtTheLocalMinuteAndRunAnHourAtEnd)
{
    struct Case {
        const char* name;
        Date now;
        Date first;
    };
    const Case cases[] = {
        {"seconds are cut off", local("2024-06-10T10:37:25.400", "Europe/Athens"),
            local("2024-06-10T10:37:00", "Europe/Athens")},
        {"an exact minute starts there", local("2024-06-10T10:37:00.000", "Europe/Athens"),
            local("2024-06-10T10:37:00", "Europe/Athens")},
        {"the spring change keeps 60 s steps", at("2024-03-31T00:30:10Z", "UTC"), at("2024-03-31T00:30:00Z", "UTC")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.clock.setWall(c.now);
        const Timeline timeline = f.timeline();
        // Both ends of the hour are included: minutes 0 to 60 make 61 entries with 60 steps
        // between them, and the last stands 3600 seconds after the first. The assertion also keeps
        // front() and back() from being called on an empty list.
        ASSERT_EQ(timeline.entries.size(), 61u);
        EXPECT_EQ(timeline.policy, ReloadPolicy::atEnd());
        EXPECT_EQ(timeline.entries.front()->date, c.first);
        for (std::size_t i = 1; i < timeline.entries.size(); ++i)
            EXPECT_DOUBLE_EQ(timeline.entries[i]->date.since(timeline.entries[i - 1]->date), 60);
        EXPECT_DOUBLE_EQ(timeline.entries.back()->date.since(c.first), 3600);
    }
    // Across 03:00 on 31 March 2024 Athens jumps to 04:00: the face's hour jumps, the steps do not.
    Fixture f;
    f.clock.setWall(at("2024-03-31T00:30:10Z", "UTC"));
    const Timeline timeline = f.timeline();
    // The first entry is 00:30 UTC, which is 02:30 in Athens. Entry 29 is 02:59; entry 30 is 01:00
    // UTC, when the offset goes from two hours to three, so it reads 04:00.
    EXPECT_EQ(f.calendar.local(timeline.entries[29]->date).time(), QTime(2, 59));
    EXPECT_EQ(f.calendar.local(timeline.entries[30]->date).time(), QTime(4, 0));
}

TEST(ClockProvider, EveryEntryCarriesTheStoredLookAndNoneWithoutAFile)
{
    Fixture f;
    f.writeSnapshot(VeskAppearance::dark, VeskFinish::monochrome);
    // The loop binds a member of the returned timeline, which keeps the whole temporary alive
    // until the loop ends.
    for (const Entry& entry : f.timeline().entries) {
        EXPECT_EQ(f.clockEntry(entry).appearance, VeskAppearance::dark);
        EXPECT_EQ(f.clockEntry(entry).finish, VeskFinish::monochrome);
    }
    // The placeholder reads nothing even with a snapshot there.
    const Entry placeholder = f.provider.placeholder(TimelineContext{});
    EXPECT_FALSE(f.clockEntry(placeholder).appearance);
    EXPECT_FALSE(f.clockEntry(placeholder).finish);

    // There are two ways to have no snapshot: no path at all, and a path where no file exists.
    for (std::optional<QString> missing : {std::optional<QString>(), std::optional<QString>(*f.file + "-gone")}) {
        f.file = missing;
        for (const Entry& entry : f.timeline().entries) {
            EXPECT_FALSE(f.clockEntry(entry).appearance);
            EXPECT_FALSE(f.clockEntry(entry).finish);
        }
    }
}

TEST(ClockProvider, TheSnapshotKeepsItsSecondsAndTheLook)
{
    Fixture f;
    // Only the appearance is stored, which shows that either half of the look can be missing
    // without losing the other.
    f.writeSnapshot(VeskAppearance::light, std::nullopt);
    f.clock.setWall(local("2024-06-10T10:37:25", "Europe/Athens"));
    std::optional<Entry> answer;
    f.provider.snapshot(TimelineContext{}, [&](Entry entry) { answer = entry; });
    ASSERT_TRUE(answer);
    // Unlike the timeline's first entry, which is cut to 10:37:00, the snapshot keeps the clock's
    // 25 seconds.
    EXPECT_EQ((*answer)->date, f.clock.now());
    EXPECT_EQ(f.clockEntry(*answer).appearance, VeskAppearance::light);
    EXPECT_FALSE(f.clockEntry(*answer).finish);
    // A damaged file gives no look, so the face draws graphite.
    ASSERT_TRUE(test::writeFixture(*f.file, "{\"time\": 12"));
    f.provider.snapshot(TimelineContext{}, [&](Entry entry) { answer = entry; });
    EXPECT_FALSE(f.clockEntry(*answer).finish);
}
