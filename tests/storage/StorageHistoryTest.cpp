/*
 * Checks the data behind the storage history without a controller: how a series of readings is
 * thinned, aged and cleared of a folder, which two readings a period compares, how the journal is
 * written and read back, and when two folders overlap. Series are built from fixed dates and the
 * current time is passed in, so no clock is involved. The decoding tests start from one complete
 * journal and spoil a single detail at a time. Only the overlap test touches the disk, with
 * folders and a link in the test home.
 */
#include "app/storage/StorageHistory.h"
#include "app/storage/StorageHistoryMeasure.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// An hour boundary in UTC, and dates as seconds after it.
constexpr double hourStart = 1767225600; // 2026-01-01 00:00 UTC
// Negative offsets fall in the hour before: -1800 is 23:30 UTC on the previous day.
Date at(double seconds)
{
    return Date::fromUnix(hourStart + seconds);
}

DiskObservation reading(double seconds, std::int64_t free = 100)
{
    return {at(seconds), free, {}};
}

// Subtracting large Unix times leaves small rounding errors in a double. Rounding to the
// millisecond makes exact comparison possible and still shows the one-millisecond step past the
// age limit.
std::vector<double> offsets(const VolumeChanges& series)
{
    std::vector<double> out;
    for (const auto& o : series.observations)
        out.push_back(std::round((o.date.unixSeconds() - hourStart) * 1000) / 1000); // to the millisecond
    return out;
}

// A fixed zone and locale keep day boundaries independent of the machine that runs the tests.
CalendarContext berlin()
{
    return CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QStringLiteral("en_US")));
}

Date berlinTime(int y, int mo, int d, int h, int mi)
{
    return Date::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Europe/Berlin")));
}

} // namespace

// The worked examples show an hour keeping its first reading and its newest two: adding 240 to 60,
// 120 and 180 drops 120, and adding 300 then drops 180. The reading at x lies in another hour and
// stays. A reading that is not later than the newest leaves the series as it was.
TEST(VolumeChanges, AppendThinsHoursAndAges)
{
    struct Case {
        const char* what;
        std::vector<double> before;
        double added;
        std::vector<double> after;
    };
    const double x = -1800; // the hour before
    // Age is measured from the reading being added, as append gets no other date. At exactly this
    // distance the reading at 0 stays; a millisecond more removes it.
    const double eightDays = VolumeChanges::keptSeconds;
    const Case cases[] = {
        {"empty series", {}, 10, {10}},
        {"same date as the newest", {10, 20}, 20, {10, 20}},
        {"earlier than the newest", {10, 20}, 15, {10, 20}},
        {"third in an hour without an older reading", {60, 120}, 180, {60, 120, 180}},
        {"worked example a2", {x, 60}, 120, {x, 60, 120}},
        {"worked example a3", {x, 60, 120}, 180, {x, 60, 120, 180}},
        {"worked example a4", {x, 60, 120, 180}, 240, {x, 60, 180, 240}},
        {"worked example a5", {x, 60, 180, 240}, 300, {x, 60, 240, 300}},
        {"exactly eight days after the oldest", {0, 7200}, eightDays, {0, 7200, eightDays}},
        {"a millisecond more", {0, 7200}, eightDays + 0.001, {7200, eightDays + 0.001}},
        {"nine days after all others", {0, 3600, 7200}, 7200 + 9 * 86400, {7200 + 9 * 86400}},
    };
    for (const auto& c : cases) {
        VolumeChanges series;
        // Pushed directly, because append would already apply its rules to the starting series.
        for (double o : c.before)
            series.observations.push_back(reading(o));
        series.append(reading(c.added));
        EXPECT_EQ(offsets(series), c.after) << c.what;
    }
}

TEST(VolumeChanges, ForgetAndAge)
{
    const QUuid kept = QUuid::createUuid();
    const QUuid gone = QUuid::createUuid();
    VolumeChanges series;
    series.observations = {{at(0), 5, {{kept, 1}, {gone, 2}}}, {at(10), 6, {{kept, 3}}}, {at(20), 7, {}}};
    // Forgetting an id that occurs nowhere must leave the series equal to its copy.
    VolumeChanges unchanged = series;
    unchanged.forget(QUuid::createUuid());
    EXPECT_EQ(unchanged, series);
    // Only the folder's size goes; each reading keeps its date, its free space and the sizes of
    // other folders.
    series.forget(gone);
    EXPECT_EQ(series.observations[0].folderBytes, (std::map<QUuid, std::int64_t>{{kept, 1}}));
    EXPECT_EQ(series.observations[1].folderBytes, (std::map<QUuid, std::int64_t>{{kept, 3}}));

    VolumeChanges aged = series;
    aged.age(at(10 + VolumeChanges::keptSeconds)); // the reading at 10 is exactly eight days old
    EXPECT_EQ(offsets(aged), (std::vector<double>{10, 20}));
    VolumeChanges ahead = series;
    // A clock that was set back must not cost any history, so age looks only at how far readings
    // lie in the past.
    ahead.age(at(0)); // readings dated after now stay
    EXPECT_EQ(ahead, series);
}

// A comparison pairs the earliest reading inside the period with the newest one. It gives nothing
// when the period holds fewer than two readings.
TEST(VolumeChanges, ComparisonByPeriod)
{
    const CalendarContext calendar = berlin();
    const auto series = [](std::vector<Date> dates) {
        VolumeChanges out;
        for (Date d : dates)
            out.observations.push_back({d, 1, {}});
        return out;
    };
    // Reduces the pair to its two dates, which is enough to tell which readings were chosen.
    const auto pair = [](const std::optional<VolumeChanges::Pair>& p) -> std::optional<std::pair<Date, Date>> {
        if (!p)
            return std::nullopt;
        return std::pair{p->first.date, p->second.date};
    };
    const Date lateYesterday = berlinTime(2026, 3, 9, 23, 30);
    const Date morning = berlinTime(2026, 3, 10, 9, 0);
    const Date now = berlinTime(2026, 3, 10, 9, 30);

    // Only the newest reading lies in today: nothing to compare today; the last reading compares.
    const auto night = series({lateYesterday, morning});
    EXPECT_EQ(pair(night.comparison(DiskPeriod::today, now, calendar)), std::nullopt);
    EXPECT_EQ(pair(night.comparison(DiskPeriod::last, now, calendar)), (std::pair{lateYesterday, morning}));
    EXPECT_EQ(pair(night.comparison(DiskPeriod::week, now, calendar)), (std::pair{lateYesterday, morning}));

    // Midnight itself belongs to the new day.
    const Date midnight = berlinTime(2026, 3, 10, 0, 0);
    const auto aroundMidnight = series({berlinTime(2026, 3, 9, 23, 59), midnight, morning});
    EXPECT_EQ(pair(aroundMidnight.comparison(DiskPeriod::today, now, calendar)), (std::pair{midnight, morning}));

    // Seven calendar days back across the change to summer time (29 March): 12:00 winter time on the
    // 23rd, an hour more than seven times 86,400 seconds.
    const Date weekNow = berlinTime(2026, 3, 30, 12, 0);
    const Date sameWallTime = berlinTime(2026, 3, 23, 12, 0);
    // The start follows the wall clock: 12:00 on the 23rd is 11:00 UTC and 12:00 on the 30th is
    // 10:00 UTC, 601,200 seconds apart. Counting back a fixed 604,800 seconds would reach 11:00 on
    // the 23rd and wrongly take in the reading at 11:30.
    const auto acrossDst = series({berlinTime(2026, 3, 23, 11, 30), sameWallTime, berlinTime(2026, 3, 23, 12, 30),
        berlinTime(2026, 3, 30, 11, 0)});
    EXPECT_EQ(pair(acrossDst.comparison(DiskPeriod::week, weekNow, calendar)),
        (std::pair{sameWallTime, berlinTime(2026, 3, 30, 11, 0)}));

    // One reading has no partner, whichever period is asked for.
    for (const DiskPeriod period : allDiskPeriods)
        EXPECT_EQ(series({morning}).comparison(period, now, calendar), std::nullopt) << rawValue(period);
    // The stored value of a period is its raw text, not the name of the enumerator.
    EXPECT_EQ(fromRaw<DiskPeriod>("7 days"), DiskPeriod::week);
    EXPECT_EQ(fromRaw<DiskPeriod>("week"), std::nullopt);
}

TEST(StorageJournal, RoundTripAndItsStoredForm)
{
    const QUuid a = QUuid::fromString(QStringLiteral("{0b7d3c1e-55aa-4c3e-9f00-1234567890ab}"));
    const QUuid b = QUuid::createUuid();
    StorageJournal journal;
    // The length is given explicitly, so all six bytes count, including the two that are not
    // printable.
    journal.folders = {{a, QStringLiteral("Music"), QStringLiteral("uuid-1"), QByteArray("\x01\x02 ref", 6)}};
    // The fractions .25 and .5 are exact in binary, so dates can be compared for equality. The
    // largest 64-bit value would be changed by a detour through a double, so it shows that free
    // space stays an integer.
    journal.volumes[QStringLiteral("uuid-1")].observations = {{Date::fromReference(1000.25), 42, {}},
        {Date::fromReference(2000.5), std::numeric_limits<std::int64_t>::max(), {{a, 7}, {b, 8}}}};
    // A volume without readings must survive the round trip as an entry of its own.
    journal.volumes[QStringLiteral("uuid-2")] = {};
    const QByteArray stored = encode(journal);
    EXPECT_EQ(decode<StorageJournal>(stored), journal);
    EXPECT_TRUE(stored.contains("\"folderBytes\":[]"));
    // Ids are written in capitals without braces, although this one was parsed from small letters
    // with braces.
    EXPECT_TRUE(stored.contains("\"id\":\"0B7D3C1E-55AA-4C3E-9F00-1234567890AB\""));
    EXPECT_TRUE(stored.contains("\"date\":1000.25"));
    const auto parsed = json::parse(stored);
    ASSERT_TRUE(parsed);
    // Sizes are stored as one flat array that alternates id and bytes, so two folders give four
    // elements. Only their kinds are checked, because b is random and may sort before a.
    const auto& bytes = (*parsed)["volumes"]["uuid-1"]["observations"][1]["folderBytes"];
    ASSERT_TRUE(bytes.is_array());
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_TRUE(bytes[0].is_string());
    EXPECT_TRUE(bytes[1].is_number_integer());
    EXPECT_EQ(decode<StorageJournal>(QByteArray(R"({"folders":[],"volumes":{}})")), StorageJournal{});
}

TEST(StorageJournal, EveryKeyIsRequired)
{
    const QByteArray complete(R"({"folders":[{"id":"0B7D3C1E-55AA-4C3E-9F00-1234567890AB","name":"M","volumeID":"v",)"
                              R"("bookmark":"AQI="}],"volumes":{"v":{"observations":[{"date":1.5,"free":3,)"
                              R"("folderBytes":["0B7D3C1E-55AA-4C3E-9F00-1234567890AB",4]}]}}})");
    // If the complete journal did not decode, the failures expected below would prove nothing.
    ASSERT_TRUE(decode<StorageJournal>(complete));
    const json::Value base = *json::parse(complete);
    // The helpers take the document as an argument so that they work on each fresh copy. They must
    // return references; with a plain value the edits would be made to a temporary.
    const auto folder = [](json::Value& d) -> json::Value& { return d["folders"][0]; };
    const auto volume = [](json::Value& d) -> json::Value& { return d["volumes"]["v"]; };
    const auto reading = [](json::Value& d) -> json::Value& { return d["volumes"]["v"]["observations"][0]; };
    const auto root = [](json::Value& d) -> json::Value& { return d; };
    const std::vector<std::pair<std::function<json::Value&(json::Value&)>, std::vector<const char*>>> keys = {
        {root, {"folders", "volumes"}},
        {folder, {"id", "name", "volumeID", "bookmark"}},
        {volume, {"observations"}},
        {reading, {"date", "free", "folderBytes"}},
    };
    for (const auto& [where, names] : keys) {
        for (const char* key : names) {
            // A fresh copy for each key, so that exactly one thing is missing; null is then tried
            // separately and must be refused like an absent key.
            json::Value missing = base;
            where(missing).erase(key);
            EXPECT_FALSE(decode<StorageJournal>(json::writeCompact(missing))) << "without " << key;
            json::Value null = base;
            where(null)[key] = nullptr;
            EXPECT_FALSE(decode<StorageJournal>(json::writeCompact(null))) << key << " null";
        }
    }
    // In order: a fraction where an integer is needed, an object instead of an array, a text that
    // is no id, an id without its byte count, and a text as the date.
    const std::pair<const char*, json::Value> wrong[] = {
        {"free", 1.5},
        {"folderBytes", json::Value::object()},
        {"folderBytes", json::Value::array({"x", 1})},
        {"folderBytes", json::Value::array({"0B7D3C1E-55AA-4C3E-9F00-1234567890AB"})},
        {"date", "yesterday"},
    };
    for (const auto& [key, value] : wrong) {
        json::Value changed = base;
        reading(changed)[key] = value;
        EXPECT_FALSE(decode<StorageJournal>(json::writeCompact(changed))) << key << " " << value.dump();
    }
    json::Value badBookmark = base;
    // The bookmark is stored as Base64 text, and these characters are outside its alphabet.
    folder(badBookmark)["bookmark"] = "!!";
    EXPECT_FALSE(decode<StorageJournal>(json::writeCompact(badBookmark)));
    EXPECT_FALSE(decode<StorageJournal>(QByteArray("[]")));
}

// Overlap means the same folder or one inside the other, in either order, judged after links and
// parent steps are resolved. Whole path components count, so Musical does not lie in Music
// although the text begins alike.
TEST(WatchedFolderMeasure, Overlaps)
{
    const QString home = test::TestEnvironment::current().home();
    for (const char* name : {"Music/Live", "Musical", "Photos"})
        QDir().mkpath(home + "/" + name);
    // The link has a path outside Music, so the row that uses it passes only if the link is
    // followed.
    ASSERT_TRUE(QFile::link(home + "/Music/Live", home + "/live-link"));
    const struct {
        const char* first;
        const char* second;
        bool overlap;
    } cases[] = {
        {"Music", "Music", true}, {"Music", "Music/Live", true}, {"Music/Live", "Music", true},
        {"Music", "Musical", false}, {"Music", "Photos", false},
        {"live-link", "Music", true},                                       // a link that points into it
        {"Photos/../Music/Live", "Music", true}, {"music", "Music", false}, // case is significant
    };
    for (const auto& c : cases)
        EXPECT_EQ(WatchedFolderMeasure::overlaps(home + "/" + c.first, home + "/" + c.second), c.overlap)
            << c.first << " / " << c.second;
}
