// The timeline entry: which reading a face shows, the music fields, the footer, how a timeline is
// laid out, and the gallery sample.
#include "widget/VeskEntry.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::ReloadPolicy;

namespace {

const QString dash = QStringLiteral("\u2014");

// Zone and locale are fixed by default so that day boundaries and time formats do not depend on
// the machine that runs the tests.
CalendarContext calendar(const char* zone = "America/Los_Angeles", const char* locale = "en_US")
{
    return CalendarContext::with(QTimeZone(zone), QLocale(QString::fromLatin1(locale)));
}

// Month, day and time are read in the zone of the given calendar, so 9:41 is 9:41 local time in
// Los Angeles and in Berlin, two different instants.
Date localTime(int month, int day, int hour, int minute, const CalendarContext& cal)
{
    return cal.date(QDate(2024, month, day), QTime(hour, minute));
}

// A missing fraction stays distinct from zero, and the notes take part in the comparison, so an
// expected reading must list them too.
InstrumentReading reading(const char* value, const char* detail, std::optional<double> fraction = std::nullopt,
    std::vector<QString> notes = {})
{
    return InstrumentReading{QString::fromUtf8(value), QString::fromUtf8(detail), fraction, std::move(notes)};
}

// Fills audio, power, network and storage, in that order. Music, calendar and the calendar day
// stay unset, so a test that needs them assigns them afterwards.
VeskSnapshot snapshot(Date time)
{
    return VeskSnapshot(time, reading("30%", "Stored output", 0.3), reading("80%", "Charging", 0.8),
        reading("Connected", "Wi-Fi"), reading("20%", "1 TB available", 0.2));
}

// The only output has id 3, so passing another id as current describes a device missing from the
// list. Without a volume the state is also marked as not adjustable.
AudioState sound(std::optional<double> volume, std::optional<bool> muted, quint32 current = 3)
{
    AudioState state;
    state.outputs = {OutputDevice{3, QStringLiteral("a"), QStringLiteral("Desk speakers")}};
    state.current = current;
    state.volume = volume;
    state.muted = muted;
    state.adjustable = volume.has_value();
    state.muteAdjustable = true;
    return state;
}

// Some locale data puts a narrow no-break space (U+202F) before AM and PM. Turning it into a plain
// space lets one expected text hold for either form. The argument is a copy, so the caller's
// string is untouched.
QString spaced(QString text)
{
    return text.replace(QChar(0x202F), u' ');
}

} // namespace

TEST(VeskEntry, ReadingFollowsItsStepsInOrder)
{
    const CalendarContext cal = calendar();
    // Five minutes past midnight, so a calendar reading taken a quarter of an hour earlier already
    // belongs to another day.
    const Date now = localTime(3, 10, 0, 5, cal);
    // The two records differ in whether they hold a reading. The second tells that a record which
    // exists but is empty must still hide the snapshot's song.
    const WidgetMusicSnapshot withReading(reading("Record song", "Record artist"), true, std::nullopt, std::nullopt);
    const WidgetMusicSnapshot withoutReading(std::nullopt, false, std::nullopt, std::nullopt);
    VeskSnapshot withCalendar = snapshot(now);
    withCalendar.music = reading("Snapshot song", "Snapshot artist");
    withCalendar.calendar = reading("2 events", "Today");

    struct Case {
        const char* name;
        Module module;
        // Applied to a fresh entry inside the loop. The lambdas capture the locals above by
        // reference, so they must not outlive this test.
        std::function<void(VeskEntry&)> set;
        InstrumentReading expected;
    };
    const Case cases[] = {
        {"music record wins", Module::music,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                e.musicUpdate = withReading;
            },
            reading("Record song", "Record artist")},
        {"music record without a reading", Module::music,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                // The snapshot does have a song here, yet the expected text is the dash with its
                // hint: the presence of the record decides, not its content.
                e.musicUpdate = withoutReading;
            },
            reading("\u2014", "Open your music player to resume playback.")},
        {"music without a record shows the snapshot's", Module::music, [&](VeskEntry& e) { e.sample = withCalendar; },
            reading("Snapshot song", "Snapshot artist")},
        {"cpu sample", Module::cpu,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                e.performance = reading("12%", "CPU activity", 0.12);
            },
            reading("12%", "CPU activity", 0.12)},
        {"gpu without a sample", Module::gpu, [&](VeskEntry& e) { e.sample = withCalendar; },
            reading("\u2014", "Awaiting reading")},
        {"audio from the sound state", Module::audio,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                // The snapshot still says 30% on "Stored output". The live state replaces both,
                // with 0.42 shown as 42% and the current device's name as the detail.
                e.sound = sound(0.42, false);
            },
            reading("42%", "Desk speakers", 0.42)},
        {"muted at 0.5 keeps its level", Module::audio,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                // Mute neither zeroes the level nor drops the fraction. It shows only as an added
                // note.
                e.sound = sound(0.5, true);
            },
            reading("50%", "Desk speakers", 0.5, {QStringLiteral("Muted")})},
        {"an unlisted device is the sound output", Module::audio,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                // Id 9 matches no listed output, so the general name stands in while the level is
                // still taken from the sound state.
                e.sound = sound(0.25, std::nullopt, 9);
            },
            reading("25%", "Sound output", 0.25)},
        {"no volume falls back to the snapshot", Module::audio,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                // A sound state without a volume cannot give a percentage, so the whole reading
                // comes from the snapshot, device name included.
                e.sound = sound(std::nullopt, false);
            },
            reading("30%", "Stored output", 0.3)},
        {"calendar of yesterday just after midnight", Module::calendar,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                // Changes the entry's own copy of the snapshot, so the shared one stays unchanged
                // for the cases after this. 23:50 and the entry's 00:05 are 15 minutes apart but
                // on different days, which makes the reading stale: days are compared, not ages.
                e.sample->calendarDay = localTime(3, 9, 23, 50, cal);
            },
            reading("\u2014", "Open Tallowmere to refresh")},
        {"calendar of today", Module::calendar,
            [&](VeskEntry& e) {
                e.sample = withCalendar;
                // Same day as the entry, so the stored events are shown.
                e.sample->calendarDay = localTime(3, 10, 0, 1, cal);
            },
            reading("2 events", "Today")},
        {"no snapshot", Module::power, [](VeskEntry&) {}, reading("\u2014", "Awaiting snapshot")},
        {"weather not stored", Module::weather, [&](VeskEntry& e) { e.sample = withCalendar; },
            reading("\u2014", "Set up in Tallowmere")},
        {"the overview", Module::overview, [&](VeskEntry& e) { e.sample = withCalendar; }, reading("VESK", "Overview")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new entry per case keeps fields set by one case, such as the music record, from
        // leaking into the next.
        VeskEntry entry;
        entry.date = now;
        c.set(entry);
        EXPECT_EQ(entry.reading(c.module, cal), c.expected);
    }
}

// First the entry falls back to the snapshot for each music field, then a record is added on top.
// The stored snapshot stays in place throughout, so a change in the answers comes from the record
// alone.
TEST(VeskEntry, TheMusicRecordWinsFieldByFieldEvenWhereItIsEmpty)
{
    VeskEntry entry;
    VeskSnapshot stored = snapshot(Date::fromReference(1000));
    stored.music = reading("Stored", "Artist");
    stored.musicPlaying = true;
    stored.musicPosition = WidgetPlaybackPosition{Date::fromReference(1000), 10, 100};
    stored.musicArtwork = QByteArray("jpeg");
    entry.sample = stored;
    EXPECT_EQ(entry.musicReading(), stored.music);
    EXPECT_EQ(entry.musicPlaying(), true);
    EXPECT_EQ(entry.musicPosition(), stored.musicPosition);
    EXPECT_EQ(entry.musicArtwork(), QByteArray("jpeg"));

    // The position and artwork are left empty in the record. Both must now read as empty: falling
    // back to the stored ones would pair the fresh song with the old cover and progress.
    entry.musicUpdate = WidgetMusicSnapshot(reading("Fresh", "Other"), false, std::nullopt, std::nullopt);
    EXPECT_EQ(entry.musicReading(), reading("Fresh", "Other"));
    EXPECT_EQ(entry.musicPlaying(), false);
    EXPECT_EQ(entry.musicPosition(), std::nullopt);
    EXPECT_EQ(entry.musicArtwork(), std::nullopt);

    // With neither a record nor a snapshot the getters give an empty result instead of failing.
    VeskEntry bare;
    EXPECT_EQ(bare.musicReading(), std::nullopt);
    EXPECT_EQ(bare.musicArtwork(), std::nullopt);
}

TEST(VeskEntry, FooterTellsTheGalleryTheMissingSnapshotAndTheSnapshotsAge)
{
    const CalendarContext us = calendar();
    const CalendarContext de = calendar("Europe/Berlin", "de_DE");
    struct Case {
        const char* name;
        // Held by reference, so both calendars above have to outlive the table.
        const CalendarContext& cal;
        double age;
        const char* expected;
    };
    // The wording turns at exactly 1800 seconds: 1799 still reads "Snapshot", 1800 reads "Last
    // saved". On the day of the snapshot the footer gives its time, on another day its date, both
    // in the locale's own form.
    const Case cases[] = {
        {"1799 s", us, 1799, "Snapshot · 9:41 AM"},
        {"1800 s", us, 1800, "Last saved · 9:41 AM"},
        {"another day", us, 86400, "Last saved · Mar 14"},
        {"another day in German", de, 86400, "Last saved · 14. März"},
        {"same day in German", de, 10, "Snapshot · 09:41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VeskEntry entry;
        // Built with the case's own calendar, since 9:41 in one zone would print as another hour
        // in the other.
        const Date taken = localTime(3, 14, 9, 41, c.cal);
        entry.sample = snapshot(taken);
        entry.date = taken.adding(c.age);
        EXPECT_EQ(spaced(entry.footer(c.cal)), QString::fromUtf8(c.expected));
    }
    // Without a snapshot there is no age to tell, so the entry's unset date does not matter.
    VeskEntry none;
    EXPECT_EQ(none.footer(us), QStringLiteral("Open Tallowmere to sync"));
    // The gallery entry does carry a sample, so this also shows that the gallery text takes
    // precedence over the snapshot's age.
    EXPECT_EQ(VeskEntry::gallery(std::nullopt, VeskEntry::instruments(), Date::fromReference(0)).footer(us),
        QStringLiteral("Gallery preview"));
}

TEST(VeskEntry, TimelineHasASecondEntryOnlyWhenTheSnapshotWillTurnLastSaved)
{
    const Date now = Date::fromReference(700'000'000);
    const CacheWidgetStatus status(QStringLiteral("Cache"), 10, 1, now);
    struct Case {
        const char* name;
        double snapshotAge;
        bool withPerformance;
        bool withCleanup;
        bool withSample;
        std::size_t entries;
    };
    // The second entry is due when the snapshot reaches 1800 seconds. At 1499 that is 301 seconds
    // away and gets an entry, at 1500 it is 300 seconds away and does not. A performance reading
    // or a cache status leaves one entry even with a fresh snapshot.
    const Case cases[] = {
        {"a fresh snapshot", 0, false, false, true, 2},
        {"1499 s old", 1499, false, false, true, 2},
        {"1500 s old", 1500, false, false, true, 1},
        {"with a performance reading", 0, true, false, true, 1},
        {"with a cache status", 0, false, true, true, 1},
        {"without a snapshot", 0, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<VeskSnapshot> sample;
        if (c.withSample)
            sample = snapshot(now.adding(-c.snapshotAge));
        // The snapshot is passed as an optional, so the last case can leave it out while the sound
        // state is given in each one.
        const auto timeline = VeskEntry::timeline(now, sound(0.3, false), {Module::power},
            c.withPerformance ? std::optional(reading("5%", "CPU activity", 0.05)) : std::nullopt,
            c.withCleanup ? std::optional(status) : std::nullopt, std::nullopt, sample);
        // Fatal because entries[0] and entries[1] are read below on the strength of this count.
        ASSERT_EQ(timeline.entries.size(), c.entries);
        // The reload time is the same 900 seconds after now in each case, whatever the number of
        // entries. With a fresh snapshot the second entry lies at 1800 seconds, beyond that
        // reload.
        EXPECT_EQ(timeline.policy, ReloadPolicy::after(now.adding(900)));
        // The timeline holds its entries by base type. The reference cast throws when an entry is
        // of another type, which fails the test instead of reading wrong memory.
        const auto& first = dynamic_cast<const VeskEntry&>(*timeline.entries[0]);
        EXPECT_EQ(first.date, now);
        EXPECT_EQ(first.shown, std::vector{Module::power});
        EXPECT_FALSE(first.isGallery);
        if (c.entries == 2) {
            const auto& second = dynamic_cast<const VeskEntry&>(*timeline.entries[1]);
            // Counted from the snapshot's time, not from now: for the 1499-second case that is 301
            // seconds ahead. The sample is set here, since only cases with one expect two entries.
            EXPECT_EQ(second.date, sample->time.adding(1800));
            // The second entry repeats the first one's content, the sound state read once included.
            EXPECT_EQ(second.sound, first.sound);
            EXPECT_EQ(second.sample, first.sample);
            // The content is the same in both entries, so the later date alone changes the footer.
            // Only the first ten characters are compared, as the time after them depends on the
            // zone.
            EXPECT_EQ(second.footer(calendar()).left(10), QStringLiteral("Last saved"));
            EXPECT_EQ(first.footer(calendar()).left(8), QStringLiteral("Snapshot"));
        }
    }
}

TEST(VeskEntry, GalleryCarriesTheSampleReadingsPerModule)
{
    const Date now = Date::fromReference(700'000'000);
    const CalendarContext cal = calendar();
    struct Case {
        Module module;
        InstrumentReading expected;
    };
    const Case cases[] = {
        {Module::audio, reading("42%", "Speakers", 0.42)},
        {Module::power,
            reading("78%", "On battery", 0.78,
                {QStringLiteral("Estimated health 97%"), QStringLiteral("86 charge cycles")})},
        {Module::network, reading("Connected", "Wi-Fi", std::nullopt, {QStringLiteral("Interface wlan0")})},
        {Module::storage,
            reading(
                "31%", "345 GB available", 0.31, {QStringLiteral("Startup volume"), QStringLiteral("500 GB total")})},
        {Module::cpu, reading("18%", "CPU activity", 0.18)},
        {Module::gpu, reading("36%", "GPU activity", 0.36)},
        {Module::music, reading("Silver Current", "Tallowmere Sessions")},
        {Module::calendar, reading("2 events", "Today")},
        {Module::weather, reading("\u2014", "Set up in Tallowmere")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.module).toStdString());
        // The shown list is storage whatever the module, which proves it is passed through and not
        // derived from the module.
        const VeskEntry entry = VeskEntry::gallery(c.module, {Module::storage}, now);
        EXPECT_TRUE(entry.isGallery);
        EXPECT_EQ(entry.date, now);
        EXPECT_EQ(entry.shown, std::vector{Module::storage});
        EXPECT_EQ(entry.reading(c.module, cal), c.expected);
        // Only the music widgets' sample carries the sleeve artwork.
        EXPECT_EQ(entry.musicArtwork().has_value(), c.module == Module::music);
        // The cache sample is there for each module, not just for a cleanup widget. Fatal because
        // the next lines dereference it.
        ASSERT_TRUE(entry.cleanup.has_value());
        EXPECT_EQ(entry.cleanup->bytes, 48'000'000);
        EXPECT_EQ(entry.cleanup->files, 126);
        // Unset is a third state besides on and off, so a plain false would fail.
        EXPECT_EQ(entry.cleanup->emptyTrashEnabled, std::nullopt);
        EXPECT_EQ(entry.performance.has_value(), c.module == Module::cpu || c.module == Module::gpu);
    }
    // Without a module there is neither a cpu nor a gpu sample to choose, while the sound and
    // snapshot samples are still filled in.
    const VeskEntry none = VeskEntry::gallery(std::nullopt, VeskEntry::instruments(), now);
    EXPECT_EQ(none.performance, std::nullopt);
    ASSERT_TRUE(none.sound.has_value());
    EXPECT_EQ(none.sound->device()->name, QStringLiteral("Speakers"));
    EXPECT_FALSE(none.sound->canSwitch);
    // The position is anchored at the entry's own date: 82 seconds into a song of 214.
    EXPECT_EQ(none.sample->musicPosition, (WidgetPlaybackPosition{now, 82, 214}));
}
