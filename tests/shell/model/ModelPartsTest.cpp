// The central model's parts on their own, without the facade: what each one announces to the
// others through its signals.
#include "tests/shell/model/ModelFixture.h"

#include "app/panel/PanelServices.h"
#include "app/services/reminders/RemindersService.h"
#include "app/services/weather/WeatherService.h"
#include "app/shell/MonitoringLoop.h"
#include "app/shell/SnapshotPublisher.h"
#include "app/shell/SoundOutput.h"
#include "app/shell/StorageModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>

using namespace vesk;
using vesk::test::ModelFixture;

namespace {

// The path doubles as the title, so a test can tell which volume is current by comparing its title
// with a path.
Volume volumeAt(const QString& path)
{
    return Volume{QUrl::fromLocalFile(path), path, Capacity{1000, 400}, std::nullopt};
}

// One reading fills all four instrument slots, so the given text shows up as the value of each of
// them.
VeskSnapshot snapshotAt(Date time, const QString& audio)
{
    const InstrumentReading reading{audio, QStringLiteral("detail"), std::nullopt, {}};
    return VeskSnapshot(time, reading, reading, reading, reading);
}

} // namespace

using SoundOutputPart = ModelFixture;

// Each case changes the simulated hardware and then reads once. That read announces audioChanged
// in all three cases, while widgetsStale may only follow a change of the shown device's level or
// mute.
TEST_F(SoundOutputPart, OnlyAChangeOfTheShownDeviceLevelOrMuteMakesTheWidgetsStale)
{
    using namespace platform::audio::address;
    const auto speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    SoundOutput sound(clock, executor, *defaults, hardware);
    // Observation starts and settles before the first case, so whatever the start itself announces
    // is over when the spies are attached.
    sound.startObserving();
    settle();

    // The cases run in order on one SoundOutput and build on each other: the level is still 0.8
    // when mute is switched on. A new case has to differ from the state the one before it left.
    const struct {
        const char* change;
        std::function<void()> apply;
        bool stale;
    } cases[] = {
        {"another output listed", [&] { addOutput(QStringLiteral("Display"), 0.5f, false); }, false},
        {"the level", [&] { audio.setProperty(speakers, virtualMainVolume, 0.8f, true); }, true},
        {"mute", [&] { audio.setProperty(speakers, mute, quint32(1), true); }, true},
    };
    for (const auto& c : cases) {
        // The change comes before the spies exist and nothing settles in between, so the counts
        // belong to the read below.
        c.apply();
        QSignalSpy changed(&sound, &SoundOutput::audioChanged);
        QSignalSpy stale(&sound, &SoundOutput::widgetsStale);
        sound.read(true);
        EXPECT_EQ(changed.count(), 1) << c.change;
        EXPECT_EQ(stale.count() > 0, c.stale) << c.change;
    }
}

// Tells a value taken from a notice apart from one read back: reads of level and mute are made to
// fail first, so a new value can only have come with the notice.
TEST_F(SoundOutputPart, ANoticeCarryingTheNewLevelOrMuteIsTakenWithoutAskingAgainAndReachesEverySubscriber)
{
    using namespace platform::audio;
    using namespace platform::audio::address;
    const auto speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    SoundOutput sound(clock, executor, *defaults, hardware);
    using Change = std::pair<AudioState, AudioState>;
    // Two independent listeners record the previous and current state of each change, to be
    // compared as whole lists at the end.
    std::vector<Change> first, second;
    QObject::connect(&sound, &SoundOutput::audioChanged,
        [&](const AudioState& previous, const AudioState& current) { first.emplace_back(previous, current); });
    QObject::connect(&sound, &SoundOutput::audioChanged,
        [&](const AudioState& previous, const AudioState& current) { second.emplace_back(previous, current); });
    sound.startObserving();
    settle();
    // Drops the changes announced during the start, so that index 0 is the first notice sent
    // below.
    first.clear();
    second.clear();

    // The device's level and mute can no longer be read: only a notice's own value can move them.
    audio.fail(SimulatedAudio::Call::get, speakers, virtualMainVolume, status::unspecified);
    audio.fail(SimulatedAudio::Call::get, speakers, mute, status::unspecified);
    QSignalSpy stale(&sound, &SoundOutput::widgetsStale);
    audio.report(speakers, virtualMainVolume, 0.8f);
    settle();
    // The expected value stays 0.8f: the level began as a float, and 0.8f widened to double is too
    // far from 0.8 for EXPECT_DOUBLE_EQ. The fallback of -1 makes a missing level fail the
    // comparison instead of being dereferenced.
    EXPECT_DOUBLE_EQ(sound.audio().volume.value_or(-1), 0.8f);
    audio.report(speakers, mute, quint32(1));
    settle();
    EXPECT_EQ(sound.audio().muted, true);
    // One for the level and one for mute; neither notice may be announced twice.
    EXPECT_EQ(stale.count(), 2);
    ASSERT_EQ(first.size(), 2u);
    // 0.5 is exact both as float and as double, so plain equality is enough here. The previous
    // state must still hold the level from before the notice.
    EXPECT_EQ(first[0].first.volume, 0.5);
    EXPECT_DOUBLE_EQ(first[0].second.volume.value_or(-1), 0.8f);
    EXPECT_EQ(first[1].second.muted, true);
    EXPECT_EQ(first, second) << "a second subscriber hears every change beside the first";

    // A notice without its value is read: the failing read shows the level gone.
    audio.fire(speakers, {virtualMainVolume});
    // This notice names only the address, so the level has to be read. The failure set up above
    // still holds, and the old 0.8 must not linger.
    settle();
    EXPECT_EQ(sound.audio().volume, std::nullopt);
}

// Separates what is asked for from what is written: each differing level is announced at once, but
// only the last one reaches the device.
TEST_F(SoundOutputPart, EachNewLevelIsAnnouncedAndTheWriterIsBusyUntilItSettles)
{
    addOutput(QStringLiteral("Speakers"), 0.5f);
    SoundOutput sound(clock, executor, *defaults, hardware);
    sound.read(true);
    QSignalSpy requested(&sound, &SoundOutput::volumeRequested);
    // The three calls follow each other without a settle, so no write can finish in between. 0.3
    // is announced, its repeat is not, and 0.4 is announced: two signals.
    sound.setVolume(0.3);
    sound.setVolume(0.3);
    sound.setVolume(0.4);
    EXPECT_EQ(requested.count(), 2) << "a repeated level asks for nothing";
    EXPECT_TRUE(sound.writing());
    // Settling lets the queued write run; the writer counts as busy until the pause after it has
    // passed as well.
    settle();
    advance(SoundOutput::volumeWritePause);
    EXPECT_FALSE(sound.writing());
    // 0.3 was replaced before it could be written, so it must not show up here.
    EXPECT_EQ(volumeWrites(), std::vector<float>{0.4f});
}

using StoragePart = ModelFixture;

// The pick is made by URL and survives a new list that still holds that URL. Once the URL is
// missing, the pick is cleared and the current volume falls back to a listed one.
TEST_F(StoragePart, ANewVolumeListKeepsThePickedVolumeOnlyWhileItIsListed)
{
    StorageModel storage(executor);
    EXPECT_EQ(storage.volume(), std::nullopt);
    storage.setVolumes({volumeAt(QStringLiteral("/")), volumeAt(QStringLiteral("/media/usb"))});
    storage.selectVolume(QUrl::fromLocalFile(QStringLiteral("/media/usb")));
    EXPECT_EQ(storage.volume()->title, QStringLiteral("/media/usb"));

    QSignalSpy picked(&storage, &StorageModel::pickedVolumeChanged);
    // The picked volume moves from second place to first. A pick remembered by position would be
    // lost here, and a needless signal would be counted.
    storage.setVolumes({volumeAt(QStringLiteral("/media/usb"))});
    EXPECT_EQ(picked.count(), 0);
    storage.setVolumes({volumeAt(QStringLiteral("/"))});
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(storage.pickedVolume(), std::nullopt);
    EXPECT_EQ(storage.volume()->title, QStringLiteral("/"));
}

// Builds a SnapshotPublisher whose snapshots come from the field next, so a test decides what
// there is to publish, or that there is nothing.
class PublisherPart : public ModelFixture {
protected:
    SnapshotPublisher& make(std::optional<QString> groupID = VeskSnapshot::groupID())
    {
        // The lambda looks at next when a snapshot is asked for, not when the publisher is built.
        // Tests can therefore set or change it after make().
        publisher = std::make_unique<SnapshotPublisher>(clock, widgets, std::move(groupID),
            [this](Date now) { return next ? std::optional(snapshotAt(now, *next)) : std::nullopt; });
        return *publisher;
    }

    std::optional<QString> next; // the sound reading of the next snapshot; absent: nothing to publish
    // Declared after next and therefore destroyed before it, because the publisher's lambda reads
    // that field through this.
    std::unique_ptr<SnapshotPublisher> publisher;
};

// With no group ID there is nowhere to write, but that only becomes an issue once a snapshot
// exists to be written. The first publish must stay silent and the second must report it.
TEST_F(PublisherPart, NothingToPublishComesBeforeTheMissingContainer)
{
    test::ExpectedWarnings logged("vesk.shell");
    SnapshotPublisher& publisher = make(std::nullopt);
    publisher.publish(true, true);
    EXPECT_EQ(publisher.widgetIssue(), std::nullopt);
    next = QStringLiteral("50%");
    publisher.publish(true, true);
    EXPECT_TRUE(publisher.widgetIssue());
    // The count spans both publishes, so a single warning also shows that the first one logged
    // nothing.
    EXPECT_EQ(logged.count(), 1);
    EXPECT_TRUE(widgets.requests().isEmpty());
}

// Checks first that a cancelled reload leaves no file, then that two reloads scheduled close
// together lead to one round of requests.
TEST_F(PublisherPart, SoundReloadsCoalesceAndACancelledOneDoesNothing)
{
    SnapshotPublisher& publisher = make();
    next = QStringLiteral("50%");
    publisher.scheduleSoundReload();
    publisher.cancelSoundReload();
    // The full delay has to pass, otherwise the file could be missing merely because the reload
    // was not yet due.
    advance(SnapshotPublisher::soundPublishDelay);
    EXPECT_FALSE(QFile::exists(*VeskSnapshot::file()));

    publisher.scheduleSoundReload();
    // The second call falls in the middle of the first one's delay. Waiting a full delay after it
    // covers both deadlines, so a separate second reload would repeat names in the list below.
    advance(SnapshotPublisher::soundPublishDelay / 2);
    publisher.scheduleSoundReload();
    advance(SnapshotPublisher::soundPublishDelay);
    EXPECT_EQ(widgets.requests(),
        (QStringList{Widgets::all, QStringLiteral("vesk.audio"), QStringLiteral("vesk.overview"),
            QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}));
}

// Renewing edits a snapshot that is already on disk: without one it returns false, and with one it
// changes the content but not the time.
TEST_F(PublisherPart, OnlyAStoredSnapshotIsRenewedAndItKeepsItsTime)
{
    SnapshotPublisher& publisher = make();
    const auto renew = [](VeskSnapshot& stored) { stored.audio.value = QStringLiteral("renewed"); };
    EXPECT_FALSE(publisher.renewStored(renew));

    next = QStringLiteral("50%");
    publisher.publish(false, false);
    const Date written = VeskSnapshot::read()->time;
    // Time has to move on, or a renewal that stamped the snapshot anew would go unnoticed in the
    // last check.
    clock.advance(30);
    EXPECT_TRUE(publisher.renewStored(renew));
    EXPECT_EQ(VeskSnapshot::read()->audio.value, QStringLiteral("renewed"));
    EXPECT_EQ(VeskSnapshot::read()->time, written);
}

// Sweeping happens while the publisher is built, so make() alone is enough and nothing is
// published.
TEST_F(PublisherPart, AStartSweepsTheTemporariesOfAKilledWrite)
{
    const QFileInfo snapshot(*VeskSnapshot::file());
    // No publish has run yet, so the test creates the folder itself.
    QDir().mkpath(snapshot.path());
    const QStringList left{QStringLiteral("snapshot-v1.json.Ab3dE9"), QStringLiteral("snapshot-v1.json.000000")};
    const QStringList kept{
        QStringLiteral("snapshot-v1.json"), QStringLiteral("snapshot-v1.json.corrupt-20261226-140000-000")};
    // Untouched for an hour: a write in progress has a fresh one.
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // All four files get the same age, so only their names can decide which are removed. The
    // snapshot and its corrupt copy share the prefix with the temporaries and must survive.
    for (const QString& name : left + kept) {
        QFile file(snapshot.dir().filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Qt sets a file time only on an open file, hence the order of these two steps.
        ASSERT_TRUE(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    make();
    for (const QString& name : left)
        EXPECT_FALSE(snapshot.dir().exists(name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(snapshot.dir().exists(name)) << name.toStdString();
}

// The loop wired to real services and models over the fixture's simulated sources, without
// VeskModel in between.
class LoopPart : public ModelFixture {
protected:
    PanelServices services{PanelServices::Agenda{clock, executor}};
    QNetworkAccessManager http;
    WeatherService weather{clock, executor, *defaults, widgets, http};
    RemindersService reminders{clock, executor, nullptr, nullptr};
    SoundOutput sound{clock, executor, *defaults, hardware};
    StorageModel storage{executor};
    // The loop comes last because it is given the members above: they must be built before it and
    // outlive it.
    MonitoringLoop loop{MonitoringLoop::Sources{
        clock, executor, power, performance, network, volumes, sound, storage, services, weather, reminders}};
};

// Counts readingsUpdated through one run of the loop: once for the first full refresh, not for a
// plain tick, and once more on switching off.
TEST_F(LoopPart, TheReadingsAreDueAfterEachFullRefreshAndWhenTheLoopStops)
{
    volumes.addVolume(QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("Startup"), 1000, 400, true});
    QSignalSpy updated(&loop, &MonitoringLoop::readingsUpdated);
    loop.setDashboardActive(true);
    settle();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_TRUE(loop.lastUpdate());
    ASSERT_EQ(storage.volumes().size(), 1u) << "the refresh hands the volumes to the storage";
    EXPECT_EQ(storage.volumes().front().title, QStringLiteral("Startup"));

    advance(MonitoringLoop::tickPause);
    EXPECT_EQ(updated.count(), 1) << "a tick alone is not a refresh";
    // No settle follows, so the closing signal must be sent within this call.
    loop.setDashboardActive(false);
    EXPECT_EQ(updated.count(), 2);
    EXPECT_FALSE(loop.monitoring());
}

// Traffic counts as shown when the module is network, or when the panel is visible and lists it.
// The last case has network in the list of a hidden panel, which is not enough.
TEST_F(LoopPart, TrafficIsShownByTheNetworkModuleOrAPanelThatHoldsIt)
{
    const struct {
        Module module;
        bool panel;
        std::vector<Module> panelModules;
        bool shown;
    } cases[] = {
        {Module::network, false, {}, true},
        {Module::overview, true, {Module::audio, Module::network}, true},
        {Module::overview, true, {Module::audio}, false},
        {Module::audio, false, {Module::network}, false},
    };
    for (const auto& c : cases) {
        loop.setShown(c.module, {});
        loop.setQuickPanelVisible(c.panel, c.panelModules);
        EXPECT_EQ(loop.showsTraffic(), c.shown) << rawText(c.module).toStdString() << " panel " << c.panel;
    }
}
