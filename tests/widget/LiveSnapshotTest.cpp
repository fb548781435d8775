// The live merge: the stored snapshot with the battery, the startup disk and the route the
// extension reads itself.
#include "tests/widget/WidgetSourcesFixture.h"
#include "widget/LiveSnapshot.h"

#include <gtest/gtest.h>

using namespace vesk;
using vesk::test::WidgetSourcesFixture;

namespace {

// Runs one merge from start to finish: it asks for the merge, settles the fixture with or without
// a route, and returns what the callback delivered. The result is empty only if the callback never
// ran, so callers assert that it has a value before they read it.
std::optional<VeskSnapshot> live(WidgetSourcesFixture& f, bool route)
{
    std::optional<VeskSnapshot> merged;
    // Counts deliveries, because the optional alone would hide a second callback that overwrote
    // the first.
    int calls = 0;
    // Read before the fixture settles, so the date check below still holds if settling moves the
    // clock.
    const Date now = f.clock.now();
    LiveSnapshot::live(now, f.sources, [&](VeskSnapshot s) {
        ++calls;
        merged = std::move(s);
    });
    // The callback writes into this function's locals by reference, so the merge has to finish
    // before they go out of scope.
    f.settle(route);
    EXPECT_EQ(calls, 1);
    if (merged) {
        EXPECT_EQ(merged->time, now) << "the merge is dated when it was asked for";
    }
    return merged;
}

} // namespace

TEST(LiveSnapshot, NetworkPrefersARecentStoredReadingElseTheRoute)
{
    struct Case {
        const char* name;
        std::optional<double> storedAge; // none: no file
        const char* storedNetwork;
        bool route;
        const char* value;
        const char* detail;
    };
    // The detail column tells which source won, since a stored reading and the route can both say
    // "Connected". The age limit is exclusive: 899 s keeps the stored reading, 900 s does not. It
    // matters only when a route is there to take over, so a reading 7200 s old still shows without
    // one.
    const Case cases[] = {
        {"no file, no route", std::nullopt, "", false, "\u2014", "Checking route"},
        {"no file, a route", std::nullopt, "", true, "Connected", "Ethernet"},
        {"899 s old stays", 899, "Connected", true, "Connected", "Stored route"},
        {"900 s old gives way to the route", 900, "Connected", true, "Connected", "Ethernet"},
        {"a fresh dash gives way to the route", 10, "\u2014", true, "Connected", "Ethernet"},
        {"two hours old without a route", 7200, "Connected", false, "Connected", "Stored route"},
        {"dated in the future gives way to the route", -60, "Connected", true, "Connected", "Ethernet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps a file stored by one case from being read by the next.
        WidgetSourcesFixture f;
        if (c.storedAge)
            f.writeStored(f.stored(*c.storedAge, c.storedNetwork));
        const auto merged = live(f, c.route);
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(merged->network.value, QString::fromUtf8(c.value));
        EXPECT_EQ(merged->network.detail, QString::fromUtf8(c.detail));
    }
}

TEST(LiveSnapshot, PowerAndStorageAreFreshAudioStoredAndTheRestCopied)
{
    WidgetSourcesFixture f;
    VeskSnapshot stored = f.stored(50);
    stored.appearance = VeskAppearance::dark;
    stored.finish = VeskFinish::monochrome;
    stored.weather = WidgetSourcesFixture::reading("12°", "Cloudy");
    stored.calendar = WidgetSourcesFixture::reading("1 event", "Today");
    // The calendar's day is the stored time, 50 s before the merge, so the check below shows that
    // it is carried over and not dated anew.
    stored.calendarDay = stored.time;
    stored.music = WidgetSourcesFixture::reading("Song", "Artist");
    stored.musicPlaying = true;
    f.writeStored(stored);
    const Date now = f.clock.now();
    const auto merged = live(f, false);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->time, now);
    EXPECT_EQ(merged->audio, stored.audio);
    EXPECT_EQ(merged->power.value, QStringLiteral("64%"));
    EXPECT_EQ(merged->storage.value, QStringLiteral("75%"));
    EXPECT_EQ(merged->storage.notes.front(), QStringLiteral("root"));
    EXPECT_EQ(merged->appearance, VeskAppearance::dark);
    EXPECT_EQ(merged->finish, VeskFinish::monochrome);
    EXPECT_EQ(merged->weather, stored.weather);
    EXPECT_EQ(merged->calendar, stored.calendar);
    EXPECT_EQ(merged->calendarDay, stored.calendarDay);
    EXPECT_EQ(merged->music, stored.music);
    EXPECT_EQ(merged->musicPlaying, true);

    // Without a file, a battery or a disk the merge is still whole.
    WidgetSourcesFixture bare;
    bare.power.setSources(std::nullopt);
    bare.volumes.clear();
    const auto empty = live(bare, false);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->audio.value, QStringLiteral("\u2014"));
    EXPECT_EQ(empty->audio.detail, QStringLiteral("Sound output"));
    EXPECT_EQ(empty->power.detail, QStringLiteral("No internal battery reading"));
    EXPECT_EQ(empty->storage.detail, QStringLiteral("Capacity unavailable"));
    // Optional fields without a stored value stay unset; no default is put in for them.
    EXPECT_EQ(empty->appearance, std::nullopt);
    EXPECT_EQ(empty->weather, std::nullopt);
}

TEST(LiveSnapshot, AFileThatDoesNotDecodeReadsAsNoneSilently)
{
    WidgetSourcesFixture f;
    QFile file(f.path(QStringLiteral("snapshot-v1.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This is well-formed JSON whose time is a word, so it is the decoding of the snapshot that
    // fails and not the parsing. The audio then shows the same placeholder as with no file, and
    // the route is still read.
    file.write("{\"time\": \"yesterday\"}");
    // Closing flushes the buffered bytes, so the merge finds the whole text on disk.
    file.close();
    const auto merged = live(f, true);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->audio.detail, QStringLiteral("Sound output"));
    EXPECT_EQ(merged->network.detail, QStringLiteral("Ethernet"));
}

TEST(LiveSnapshot, TheRouteIsAwaitedForAtMostEightTenthsOfASecond)
{
    WidgetSourcesFixture f;
    std::optional<VeskSnapshot> merged;
    // Calls the merge directly instead of through the helper above, because the clock has to be
    // stepped while the route is still awaited.
    LiveSnapshot::live(f.clock.now(), f.sources, [&](VeskSnapshot s) { merged = std::move(s); });
    f.executor.drain();
    EXPECT_EQ(f.network.runningMonitors(), 1u);
    // 0.79 s is just short of the limit; the further 0.01 s below reaches 0.8 s and delivers the
    // merge with the placeholder.
    f.clock.advance(0.79);
    f.executor.drain();
    EXPECT_FALSE(merged.has_value());
    f.clock.advance(0.01);
    f.executor.drain();
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->network.detail, QStringLiteral("Checking route"));
    // Giving up also stops the route monitor that was running during the wait.
    EXPECT_EQ(f.network.runningMonitors(), 0u);
    // A path arriving later changes nothing.
    f.routeOnline();
    EXPECT_EQ(merged->network.detail, QStringLiteral("Checking route"));
}
