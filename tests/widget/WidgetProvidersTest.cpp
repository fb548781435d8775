// The instrument and overview providers: previews read nothing, each widget reads its own exchange
// files and sound, and timelines come out as the widgets need them.
#include "tests/widget/WidgetSourcesFixture.h"
#include "widget/InstrumentProvider.h"
#include "widget/OverviewOptions.h"
#include "widget/OverviewProvider.h"
#include "widget/VeskEntry.h"

#include "shared/ExchangeFile.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::Configuration;
using platform::widgets::Entry;
using platform::widgets::ReloadPolicy;
using platform::widgets::Timeline;
using platform::widgets::TimelineContext;
using platform::widgets::WidgetFamily;
using vesk::test::WidgetSourcesFixture;

namespace {

// Drives the two timeline providers through simulated backends, a manual clock and a queued
// executor, then checks which sources each call touched and what its entries hold. A test builds a
// fixture, may write exchange files or script a backend, and makes a provider over the fixture's
// sources. The timeline and snapshot helpers start a request, move the clock past the sample
// pause, post a route and run the queue until the single answer arrives. Entries come back as a
// base type, so the checks go through a reference cast, which throws on a wrong type instead of
// yielding null.
const VeskEntry& veskEntry(const Entry& entry)
{
    return dynamic_cast<const VeskEntry&>(*entry);
}

// Asks for a timeline and lets the reads, the route and any sample pause run out.
std::optional<Timeline> timeline(WidgetSourcesFixture& f, platform::widgets::TimelineProvider& provider,
    const TimelineContext& context, bool route = true)
{
    std::optional<Timeline> answer;
    // Counted apart from the answer because the optional alone would hide a second call: a later
    // timeline would simply overwrite the first. The callback writes to locals of this helper, so
    // the answer has to come before it returns.
    int calls = 0;
    provider.timeline(context, [&](Timeline t) {
        ++calls;
        answer = std::move(t);
    });
    // The CPU sample ends 0.24 s after the request, so the clock moves first. Only then does the
    // queue hold the reads that settle drains before it posts the route.
    f.clock.advance(0.24);
    f.settle(route);
    f.executor.drain();
    EXPECT_EQ(calls, 1);
    return answer;
}

// Works like the timeline helper, with a wired route posted on every call. It can follow a
// timeline on the same fixture, and the read counters then keep adding up.
std::optional<Entry> snapshot(
    WidgetSourcesFixture& f, platform::widgets::TimelineProvider& provider, const TimelineContext& context)
{
    std::optional<Entry> answer;
    int calls = 0;
    provider.snapshot(context, [&](Entry e) {
        ++calls;
        answer = std::move(e);
    });
    f.clock.advance(0.24);
    f.settle(true);
    EXPECT_EQ(calls, 1);
    return answer;
}

// An empty configuration is the default, and the overview options read a missing key as switched
// on, so a plain context asks for all four instruments.
TimelineContext context(WidgetFamily family, bool preview = false, Configuration configuration = {})
{
    TimelineContext c;
    c.family = family;
    c.preview = preview;
    c.configuration = std::move(configuration);
    return c;
}

// Writes the scan status and the music record but no stored snapshot, so readings in these tests
// come from the live backends. The paths come from the fixture directly, not through the sources'
// lookup, so writing leaves the record of asked files empty.
void writeExchangeFiles(const WidgetSourcesFixture& f)
{
    ExchangeFile::write(
        f.path(ExchangeFiles::cacheScan), CacheWidgetStatus(QStringLiteral("Browser cache"), 100, 2, f.clock.now()));
    ExchangeFile::write(f.path(ExchangeFiles::music),
        WidgetMusicSnapshot(WidgetSourcesFixture::reading("Song", "Artist"), true, std::nullopt, std::nullopt));
}

} // namespace

TEST(InstrumentProvider, PreviewsAndPlaceholdersReadNothing)
{
    for (Module module : {Module::audio, Module::cpu, Module::music, Module::cleanup}) {
        SCOPED_TRACE(rawText(module).toStdString());
        // A new fixture for each module starts the file, sound and monitor counts at zero.
        WidgetSourcesFixture f;
        // A container nobody may open: a read would find nothing, but none may even be tried.
        QFile::setPermissions(f.container, QFileDevice::Permissions());
        InstrumentProvider provider(module, f.sources);
        const Entry placeholder = provider.placeholder(context(WidgetFamily::small));
        std::optional<Entry> preview;
        // The callback has to run inside this call, since nothing here drains the queue or moves
        // the clock before the result is checked.
        provider.snapshot(context(WidgetFamily::large, true), [&](Entry e) { preview = std::move(e); });
        ASSERT_TRUE(preview.has_value()) << "a preview answers at once";
        for (const Entry& e : {placeholder, *preview}) {
            EXPECT_TRUE(veskEntry(e).isGallery);
            // Gallery entries carry the same standard instrument list whichever module the
            // provider serves, even for modules such as cpu that are not in the overview's default
            // four.
            EXPECT_EQ(veskEntry(e).shown, VeskEntry::instruments());
        }
        // An empty queue shows that no read was postponed either; the counters below would only
        // reveal reads that had already run.
        EXPECT_EQ(f.executor.pending(), 0u);
        EXPECT_TRUE(f.filesAsked.isEmpty());
        EXPECT_EQ(f.soundReads, 0);
        EXPECT_EQ(f.network.monitorsMade(), 0u);
        // Gives the owner access to the folder again once the checks are over.
        QFile::setPermissions(f.container, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(InstrumentProvider, EachWidgetReadsItsOwnFilesAndSoundAndLaysOutItsTimeline)
{
    // One row per widget: the exchange files it asks for in order, whether it reads sound, and how
    // many entries its timeline has. Music reads sound only in the large family, and cleanup has a
    // single entry here because a scan status exists.
    struct Case {
        Module module;
        WidgetFamily family;
        QStringList files;
        bool sound;
        std::size_t entries;
    };
    const QStringList snapshotOnly{ExchangeFiles::snapshot};
    const Case cases[] = {
        {Module::audio, WidgetFamily::small, snapshotOnly, true, 2},
        {Module::power, WidgetFamily::large, snapshotOnly, false, 2},
        {Module::network, WidgetFamily::medium, snapshotOnly, false, 2},
        {Module::storage, WidgetFamily::small, snapshotOnly, false, 2},
        {Module::weather, WidgetFamily::small, snapshotOnly, false, 2},
        {Module::calendar, WidgetFamily::small, snapshotOnly, false, 2},
        {Module::cpu, WidgetFamily::small, snapshotOnly, false, 1},
        {Module::gpu, WidgetFamily::large, snapshotOnly, false, 1},
        {Module::cleanup, WidgetFamily::small, {ExchangeFiles::snapshot, ExchangeFiles::cacheScan}, false, 1},
        {Module::music, WidgetFamily::medium, {ExchangeFiles::snapshot, ExchangeFiles::music}, false, 2},
        {Module::music, WidgetFamily::large, {ExchangeFiles::snapshot, ExchangeFiles::music}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.module).toStdString() + " " + rawText(c.family).toStdString());
        WidgetSourcesFixture f;
        writeExchangeFiles(f);
        InstrumentProvider provider(c.module, f.sources);
        // The static answer is checked against the same column as the real read count below, so
        // the two cannot drift apart.
        EXPECT_EQ(InstrumentProvider::readsSound(c.module, context(c.family)), c.sound);
        const auto answer = timeline(f, provider, context(c.family));
        ASSERT_TRUE(answer.has_value());
        // Compares the whole list, so an extra file, a repeated read or a changed order fails as
        // well as a missing one.
        EXPECT_EQ(f.filesAsked, c.files);
        EXPECT_EQ(f.soundReads, c.sound ? 1 : 0);
        ASSERT_EQ(answer->entries.size(), c.entries);
        const VeskEntry& first = veskEntry(answer->entries.front());
        // The reload is due 900 s, a quarter of an hour, after the first entry's date, for
        // one-entry and two-entry timelines alike.
        EXPECT_EQ(answer->policy, ReloadPolicy::after(first.date.adding(900)));
        // Exact equality works because the helper, with a route posted, does not move the clock
        // after the sample pause.
        EXPECT_EQ(first.date, f.clock.now());
        // Each optional part is present only for the widgets that use it, so a part filled in for
        // the wrong module fails here too.
        EXPECT_EQ(first.sound.has_value(), c.sound);
        EXPECT_EQ(first.cleanup.has_value(), c.module == Module::cleanup);
        EXPECT_EQ(first.musicUpdate.has_value(), c.module == Module::music);
        EXPECT_EQ(first.performance.has_value(), c.module == Module::cpu || c.module == Module::gpu);
        EXPECT_FALSE(first.isGallery);
        // Must hold before the second entry's date is checked, because that check dereferences the
        // sample.
        ASSERT_TRUE(first.sample.has_value());
        if (c.entries == 2) {
            // The second entry is dated 1800 s after the time of the sample, which is not
            // necessarily the date of the first entry.
            EXPECT_EQ(answer->entries[1]->date, first.sample->time.adding(1800));
        }
    }
}

TEST(InstrumentProvider, TheMusicEntriesCarryTheRecordsPlayerName)
{
    // Source is the text in the music record, asked is the player the lookup should receive, and
    // name is what the entries should show. Text that names no known source behaves like a missing
    // one: no lookup and no name.
    struct Case {
        std::optional<QString> source;
        std::optional<MusicSource> asked;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {QStringLiteral("spotify"), MusicSource::spotify, QStringLiteral("Spotify")},
        {QStringLiteral("appleMusic"), MusicSource::appleMusic, QStringLiteral("Lollypop")},
        {QStringLiteral("winamp"), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.value_or(QStringLiteral("no source")).toStdString());
        WidgetSourcesFixture f;
        std::vector<MusicSource> asked;
        // Replaces the lookup before the provider is made and records each request, so the test
        // sees both the name returned and how often it was wanted.
        f.sources.playerName = [&](MusicSource source) -> std::optional<QString> {
            asked.push_back(source);
            return source == MusicSource::spotify ? QStringLiteral("Spotify") : QStringLiteral("Lollypop");
        };
        ExchangeFile::write(f.path(ExchangeFiles::music),
            WidgetMusicSnapshot(
                WidgetSourcesFixture::reading("Song", "Artist"), true, std::nullopt, std::nullopt, c.source));
        InstrumentProvider provider(Module::music, f.sources);
        const auto answer = timeline(f, provider, context(WidgetFamily::medium));
        ASSERT_TRUE(answer.has_value());
        for (const auto& entry : answer->entries)
            EXPECT_EQ(veskEntry(entry).playerName, c.name);
        // A medium music timeline has two entries, yet exactly one request is expected: one lookup
        // serves the whole timeline. The last two rows expect none.
        EXPECT_EQ(asked, c.asked ? std::vector{*c.asked} : std::vector<MusicSource>{});
    }
}

// The counterpart of the cleanup row in the table above: with no scan file the cleanup part stays
// empty and the timeline gains its second entry.
TEST(InstrumentProvider, CleanupWithoutAStatusFileHasTwoEntries)
{
    WidgetSourcesFixture f;
    InstrumentProvider provider(Module::cleanup, f.sources);
    const auto answer = timeline(f, provider, context(WidgetFamily::small));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->entries.size(), 2u);
    EXPECT_FALSE(veskEntry(answer->entries.front()).cleanup.has_value());
}

TEST(InstrumentProvider, TheCpuSampleTakesAQuarterSecondAndTheGpuAnswersAtOnce)
{
    WidgetSourcesFixture f;
    // This is the baseline, and it must be in place before the request, which takes the first of
    // the two tick readings.
    f.performance.setCpuLoad(platform::performance::CpuLoad{100, 100, 800, 0});
    InstrumentProvider cpu(Module::cpu, f.sources);
    std::optional<Timeline> answer;
    cpu.timeline(context(WidgetFamily::small), [&](Timeline t) { answer = std::move(t); });
    // Added after the first reading, so the load comes from the difference: 30 of 30 + 0 + 70 + 0
    // ticks, or 30%. Added before the request, these ticks would be part of the baseline and show
    // no load.
    f.performance.addTicks(platform::performance::CpuLoad{30, 0, 70, 0});
    f.executor.drain();
    EXPECT_EQ(f.filesAsked.size(), 0) << "the merge waits for the sample";
    // Stops just short of the end of the pause; the further 0.01 s below brings it to 0.24 s.
    // Draining in between proves that the wait depends on the clock and not on queued work.
    f.clock.advance(0.23);
    f.executor.drain();
    EXPECT_EQ(f.filesAsked.size(), 0);
    f.clock.advance(0.01);
    f.settle(true);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(veskEntry(answer->entries.front()).reading(Module::cpu).value, QStringLiteral("30%"));

    WidgetSourcesFixture g;
    InstrumentProvider gpu(Module::gpu, g.sources);
    std::optional<Timeline> gpuAnswer;
    gpu.timeline(context(WidgetFamily::small), [&](Timeline t) { gpuAnswer = std::move(t); });
    // One job is queued although the clock has not moved, so there is no sample pause for this
    // module.
    EXPECT_EQ(g.executor.pending(), 1u) << "the merge starts at once";
    g.settle(true);
    ASSERT_TRUE(gpuAnswer.has_value());
    // The simulated backend was given no GPU figures, so the reading explains their absence and
    // the timeline still arrives.
    EXPECT_EQ(veskEntry(gpuAnswer->entries.front()).reading(Module::gpu).detail,
        QStringLiteral("GPU activity unavailable on this computer"));
}

TEST(InstrumentProvider, ASnapshotIsOneLiveEntry)
{
    WidgetSourcesFixture f;
    writeExchangeFiles(f);
    InstrumentProvider provider(Module::audio, f.sources);
    const auto entry = snapshot(f, provider, context(WidgetFamily::medium));
    ASSERT_TRUE(entry.has_value());
    const VeskEntry& e = veskEntry(*entry);
    EXPECT_FALSE(e.isGallery);
    EXPECT_EQ(e.date, f.clock.now());
    // The fixture's sound state has volume 0.5, shown as 50%, and the network detail below comes
    // from the wired route the helper posts. With no stored snapshot written, both must be live.
    EXPECT_EQ(e.reading(Module::audio).value, QStringLiteral("50%"));
    EXPECT_EQ(e.reading(Module::network).detail, QStringLiteral("Ethernet"));
    EXPECT_EQ(f.soundReads, 1);
}

TEST(OverviewOptions, ShownKeepsTheFixedOrder)
{
    struct Case {
        Configuration configuration;
        std::vector<Module> shown;
    };
    // The rows cover four rules: no keys means all on, the order of the keys does not matter
    // (network is given before audio but shown after it), a missing key counts as on (storage in
    // the third row), and switching all four off gives an empty list, not the default.
    const Case cases[] = {
        {{}, {Module::audio, Module::power, Module::network, Module::storage}},
        {{{QStringLiteral("network"), true}, {QStringLiteral("audio"), true}, {QStringLiteral("power"), false},
             {QStringLiteral("storage"), false}},
            {Module::audio, Module::network}},
        {{{QStringLiteral("audio"), false}, {QStringLiteral("power"), false}, {QStringLiteral("network"), false}},
            {Module::storage}},
        {{{QStringLiteral("audio"), false}, {QStringLiteral("power"), false}, {QStringLiteral("network"), false},
             {QStringLiteral("storage"), false}},
            {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverviewOptions::from(c.configuration).shown(), c.shown);

    const auto description = OverviewOptions::description();
    EXPECT_EQ(description.title, QStringLiteral("Choose instruments"));
    EXPECT_EQ(description.description, QStringLiteral("Choose the readings to display in your Tallowmere Overview."));
    // Stops the test on a wrong count before the loop indexes four parameters.
    ASSERT_EQ(description.parameters.size(), 4u);
    const char* titles[] = {"Audio", "Power", "Network", "Storage"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(description.parameters[i].title, QString::fromLatin1(titles[i]));
        // The parameter name is the lower-case title, so "Audio" gives "audio", the same key the
        // configurations above use. A renamed parameter would no longer match them.
        EXPECT_EQ(description.parameters[i].name, QString::fromLatin1(titles[i]).toLower());
        EXPECT_TRUE(description.parameters[i].defaultValue);
    }
}

TEST(OverviewProvider, ReadsSoundOncePerCallOnlyWithAudioOn)
{
    const Configuration audioOff{{QStringLiteral("audio"), false}};
    const Configuration storageOnly{
        {QStringLiteral("audio"), false}, {QStringLiteral("power"), false}, {QStringLiteral("network"), false}};
    struct Case {
        const char* name;
        Configuration configuration;
        std::vector<Module> shown;
        bool sound;
    };
    const Case cases[] = {
        {"all on", {}, VeskEntry::instruments(), true},
        {"audio off", audioOff, {Module::power, Module::network, Module::storage}, false},
        {"storage only", storageOnly, {Module::storage}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetSourcesFixture f;
        // Stores a snapshot of age zero, so these timelines are built with a fresh stored file at
        // hand, unlike the instrument tests.
        f.writeStored(f.stored(0));
        OverviewProvider provider(f.sources);
        const auto answer = timeline(f, provider, context(WidgetFamily::medium, false, c.configuration));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(f.soundReads, c.sound ? 1 : 0);
        ASSERT_EQ(answer->entries.size(), 2u);
        for (const Entry& e : answer->entries) {
            EXPECT_EQ(veskEntry(e).shown, c.shown);
            // Sound is missing from every entry when audio is off, in step with the read count
            // above, so the tiles left on do not cause a sound read.
            EXPECT_EQ(veskEntry(e).sound.has_value(), c.sound);
            EXPECT_FALSE(veskEntry(e).isGallery);
        }
        const Date n = answer->entries.front()->date;
        EXPECT_EQ(answer->policy, ReloadPolicy::after(n.adding(900)));
        EXPECT_EQ(answer->entries[1]->date, veskEntry(answer->entries[1]).sample->time.adding(1800));

        const auto entry = snapshot(f, provider, context(WidgetFamily::medium, false, c.configuration));
        ASSERT_TRUE(entry.has_value());
        // The count goes from 1 to 2 with audio on, because the snapshot reads sound anew and does
        // not reuse the timeline's value. With audio off it stays at 0.
        EXPECT_EQ(f.soundReads, c.sound ? 2 : 0);
        EXPECT_EQ(veskEntry(*entry).shown, c.shown);
        // The overview carries neither performance nor cleanup data, whatever its configuration.
        EXPECT_EQ(veskEntry(*entry).performance, std::nullopt);
        EXPECT_EQ(veskEntry(*entry).cleanup, std::nullopt);
    }
}

TEST(OverviewProvider, PreviewsShowTheConfiguredGalleryAndThePlaceholderAllFour)
{
    WidgetSourcesFixture f;
    QFile::setPermissions(f.container, QFileDevice::Permissions());
    OverviewProvider provider(f.sources);
    const Configuration storageOnly{
        {QStringLiteral("audio"), false}, {QStringLiteral("power"), false}, {QStringLiteral("network"), false}};
    // The configuration leaves only storage on, but the placeholder ignores it and shows all four;
    // the preview below, given the same configuration, follows it.
    const Entry placeholder = provider.placeholder(context(WidgetFamily::small, false, storageOnly));
    EXPECT_EQ(veskEntry(placeholder).shown, VeskEntry::instruments());
    std::optional<Entry> preview;
    provider.snapshot(context(WidgetFamily::small, true, storageOnly), [&](Entry e) { preview = std::move(e); });
    ASSERT_TRUE(preview.has_value());
    EXPECT_TRUE(veskEntry(*preview).isGallery);
    EXPECT_EQ(veskEntry(*preview).shown, std::vector{Module::storage});
    // Neither the placeholder nor the preview may queue work, ask for a file, read sound or create
    // a network monitor.
    EXPECT_EQ(f.executor.pending(), 0u);
    EXPECT_TRUE(f.filesAsked.isEmpty());
    EXPECT_EQ(f.soundReads, 0);
    EXPECT_EQ(f.network.monitorsMade(), 0u);
    QFile::setPermissions(f.container, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
