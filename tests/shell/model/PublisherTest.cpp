// The widget snapshot: when it is written into the App Group container, when the widgets are told
// to reload, its debounced triggers and the music buttons' path.
#include "tests/shell/model/ModelFixture.h"

#include "app/panel/PanelServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace vesk;
using vesk::test::ModelFixture;

namespace {

// The exact texts the model puts in widgetIssue(): the first when there is no container path at
// all, the second when the path is there but writing to it fails.
const QString containerIssue = QStringLiteral("The shared widget container is unavailable. Check App Group signing.");
const QString saveIssue = QStringLiteral("Widget snapshot could not be saved.");

// Reads the file back from disk instead of asking the model, so a test sees what a widget would
// read. Empty when the file is absent or cannot be decoded, which is why the tests assert it
// before looking inside.
std::optional<VeskSnapshot> written()
{
    return VeskSnapshot::read(VeskSnapshot::file());
}

} // namespace

class Publisher : public ModelFixture {
protected:
    // Starts the sound side but makes no full refresh, so publishing is still held back when a
    // test begins. Tests about later publishes call firstRefresh() first.
    void SetUp() override
    {
        speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
        make().startObservingAudioOutput();
        settle();
    }

    // The first full refresh, which makes the first publish.
    void firstRefresh()
    {
        model->refresh();
        settle();
        advance(VeskModel::soundPublishDelay); // the sound publish of the first read is done
        // Cleared last: the first publish and the sound publish after it both leave reload
        // requests, and these would otherwise count towards the test.
        widgets.clear();
    }

    platform::audio::ObjectID speakers = 0;
};

TEST_F(Publisher, NothingIsPublishedBeforeTheFirstFullRefresh)
{
    // Even with both force flags set, a model that has not read everything once must not put
    // half-empty readings in front of the widgets. Holding back is not a failure either, so no
    // issue is reported.
    model->publish(true, true);
    EXPECT_FALSE(QFile::exists(*VeskSnapshot::file()));
    EXPECT_EQ(model->widgetIssue(), std::nullopt);
    EXPECT_TRUE(widgets.requests().isEmpty());

    model->refresh();
    settle();
    const auto snapshot = written();
    ASSERT_TRUE(snapshot) << "the first publish writes";
    EXPECT_EQ(snapshot->time, *model->lastUpdate());
    // The false leaves out a level that is still being set: the snapshot carries the volume the
    // device has, not the one a drag is asking for.
    EXPECT_EQ(snapshot->audio, model->reading(Module::audio, false));
    EXPECT_EQ(snapshot->storage, model->reading(Module::storage));
    EXPECT_EQ(snapshot->finish, VeskFinish::graphite);
    EXPECT_EQ(model->widgetSaved(), model->lastUpdate());
    EXPECT_EQ(widgets.requests(), QStringList{Widgets::all}) << "and reloads every timeline";
}

TEST_F(Publisher, AnUnchangedSnapshotIsRenewedOnceAMinute)
{
    firstRefresh();
    const Date saved = *model->widgetSaved();
    clock.advance(1);
    model->publish(false, false);
    EXPECT_EQ(model->widgetSaved(), saved);
    // 1 + 59 seconds make exactly 60 since the last save, so the minute is inclusive. The renewal
    // keeps the file's age low and needs no reload, because the widgets already show these values.
    clock.advance(59);
    model->publish(false, false);
    EXPECT_EQ(model->widgetSaved(), clock.now());
    EXPECT_TRUE(widgets.requests().isEmpty()) << "unchanged: no reload";

    // A clock set back does not hold the renewal off.
    clock.setWall(clock.now().adding(-600));
    // The last save now lies 600 seconds in the future, an age of -600. A plain check for an age
    // of at least 60 would hold the renewal off for eleven minutes.
    model->publish(false, false);
    EXPECT_EQ(model->widgetSaved(), clock.now());
}

TEST_F(Publisher, AGaugeMovedByLessThanAThousandthOfItsArcIsNoChange)
{
    // Replaces the startup volume with one of 4 TB and the given free space. The reading's
    // fraction is the used share, so 2 TB free gives 0.5.
    const auto disk = [this](qint64 available) {
        volumes.clear();
        volumes.addVolume(QStringLiteral("/"),
            platform::volumes::VolumeValues{QStringLiteral("Startup"), 4'000'000'000'000, available, true});
    };
    disk(2'000'000'000'000);
    firstRefresh();
    const InstrumentReading before = written()->storage;
    struct Case {
        const char* name;
        qint64 available;
        bool written;
    };
    // "50%" and "2 TB available" throughout; each step is measured from what was written last.
    const Case cases[] = {
        {"a gigabyte used: a quarter of a thousandth", 1'999'000'000'000, false},
        {"two more: three quarters in all", 1'997'000'000'000, false},
        {"one and a half more: past a thousandth", 1'995'500'000'000, true},
        {"back by a gigabyte from there", 1'996'500'000'000, false},
    };
    // The used share goes 0.5, 0.50025, 0.50075, 0.501125, 0.500875. Measured from the last
    // written 0.5, the third step is 0.001125 and is written; measured from the step before it
    // would be 0.000375, and a slow drift would never reach the file. The fourth is 0.00025 from
    // the new base of 0.501125.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disk(c.available);
        // Ten seconds a case keeps all four inside the minute, so no write here can be the timed
        // renewal. It also makes the save time differ from now unless this very refresh wrote.
        clock.advance(10);
        model->refresh();
        settle();
        // Guards the meaning of the case: the model's fraction did move while the text stayed the
        // same, so the fraction alone decides whether a write follows.
        ASSERT_NE(model->reading(Module::storage), before) << "the reading itself moved";
        ASSERT_EQ(model->reading(Module::storage).detail, before.detail);
        EXPECT_EQ(model->widgetSaved() == clock.now(), c.written);
    }
    EXPECT_NEAR(written()->storage.fraction.value_or(0), 1 - 1.9955 / 4, 1e-9);
}

TEST_F(Publisher, AChangeReloadsEveryTimelineAtMostOncePerMinute)
{
    firstRefresh();
    clock.advance(30);
    model->toggleMute();
    model->publish(false, false);
    EXPECT_EQ(written()->audio.value, QStringLiteral("Muted")) << "written at once";
    EXPECT_EQ(widgets.requests().count(Widgets::all), 0) << "30 seconds after the last reload";

    // Brings the time since the last reload to 60 seconds. The first mute's own sound publish also
    // fires in this stretch and asks for its four kinds, so the checks count Widgets::all instead
    // of comparing the whole list.
    advance(30);
    model->toggleMute();
    model->publish(false, false);
    EXPECT_EQ(widgets.requests().count(Widgets::all), 1);

    advance(VeskModel::soundPublishDelay); // its own publish finds the snapshot unchanged
    widgets.clear();
    clock.advance(1);
    // The first flag forces a reload and the second a write. The forced reload passes over the
    // minute's limit, as the last one was only moments ago, and brings a write with it; the forced
    // write below does not bring a reload.
    model->publish(true, false);
    EXPECT_EQ(model->widgetSaved(), clock.now()) << "forced reload of an unchanged snapshot writes";
    EXPECT_EQ(widgets.requests(), QStringList{Widgets::all});
    widgets.clear();
    clock.advance(1);
    model->publish(false, true);
    EXPECT_EQ(model->widgetSaved(), clock.now());
    EXPECT_TRUE(widgets.requests().isEmpty()) << "a forced write alone reloads nothing";
}

TEST_F(Publisher, WithoutTheContainerEveryPublishReportsItUntilAWriteSucceeds)
{
    // Set up before the model, so that the warning of the very first failed publish is counted
    // too.
    test::ExpectedWarnings logged("vesk.shell");
    make(false, std::nullopt).startObservingAudioOutput();
    model->refresh();
    settle();
    EXPECT_EQ(model->widgetIssue(), containerIssue);
    EXPECT_EQ(model->widgetSaved(), std::nullopt);

    QSignalSpy issue(model.get(), &VeskModel::widgetIssueChanged);
    model->publish(true, true);
    EXPECT_EQ(model->widgetIssue(), containerIssue);
    EXPECT_TRUE(widgets.requests().isEmpty());
    EXPECT_EQ(logged.count(), 1) << "a lasting failure is logged once";
}

TEST_F(Publisher, AFailedWriteKeepsTheLastGoodStateAndTheNextWriteClearsTheIssue)
{
    firstRefresh();
    const Date saved = *model->widgetSaved();
    const QString file = *VeskSnapshot::file();
    ASSERT_TRUE(QFile::remove(file));
    // The container is still there but the path cannot be written as a file, which gives the save
    // issue and not the container one.
    ASSERT_TRUE(QDir().mkdir(file)); // a folder where the file belongs
    test::ExpectedWarnings logged("vesk.shell");
    // Past the minute, so a missing reload below is due to the failed write and not to the limit
    // on reloads.
    clock.advance(61);
    model->toggleMute();
    model->publish(false, false);
    EXPECT_EQ(model->widgetIssue(), saveIssue);
    EXPECT_EQ(model->widgetSaved(), saved);
    EXPECT_TRUE(widgets.requests().isEmpty()) << "nothing reloaded by a failed publish";
    EXPECT_EQ(logged.count(), 1);

    ASSERT_TRUE(QDir().rmdir(file));
    // No time passes and nothing changes between the two publishes. A failed write must not be
    // remembered as written: the muted reading is still compared with the last good snapshot,
    // counts as a change, and is written and reloaded now.
    model->publish(false, false);
    EXPECT_EQ(model->widgetIssue(), std::nullopt);
    EXPECT_EQ(written()->audio.value, QStringLiteral("Muted"));
    EXPECT_EQ(widgets.requests(), QStringList{Widgets::all}) << "the change is still unpublished";
}

TEST_F(Publisher, SoundChangesPublishOnceAfterTheirPauseAndReloadTheFourKindsInOrder)
{
    firstRefresh();
    clock.advance(61);
    model->toggleMute();
    // Each step is 0.6 of the pause. After the second step the first flip is 1.2 pauses old but
    // the second only 0.6, so nothing may have gone out; the third step takes the second flip to
    // 1.2 and the one publish follows.
    advance(VeskModel::soundPublishDelay * 0.6);
    model->toggleMute();
    advance(VeskModel::soundPublishDelay * 0.6);
    EXPECT_TRUE(widgets.requests().isEmpty()) << "the second change restarted the pause";
    advance(VeskModel::soundPublishDelay * 0.6);
    EXPECT_EQ(widgets.requests(),
        QStringList({QStringLiteral("vesk.audio"), QStringLiteral("vesk.overview"), QStringLiteral("vesk.music"),
            QStringLiteral("vesk.music.sleeve")}))
        << "an unchanged snapshot after two mute flips reloads only the four kinds";
}

TEST_F(Publisher, ServiceChangesPublishOnceWithAReloadOfEveryTimeline)
{
    firstRefresh();
    // Signals at 0, 0.2 and 0.4 seconds. At 0.6 nothing has been published, so each signal
    // restarts the wait; by 0.75, which is 0.35 after the last, a single publish is done. It
    // reloads although the first reload is less than a minute old, so it is a forced one.
    for (int change = 0; change < 3; ++change) {
        emit model->services().widgetsStale();
        advance(0.2);
    }
    EXPECT_TRUE(widgets.requests().isEmpty());
    advance(0.15);
    EXPECT_EQ(widgets.requests(), QStringList{Widgets::all});
}

TEST_F(Publisher, AMusicButtonWithReadingsRewritesTheSnapshotAndReloadsTheMusicKinds)
{
    firstRefresh();
    clock.advance(5);
    // The outer optional tells whether the callback ran, the inner one whether it brought an
    // error. One level could not tell a success from no answer at all.
    std::optional<std::optional<VeskError>> answer;
    model->controlMusicFromWidget(WidgetMusicAction::toggle, [&](std::optional<VeskError> error) { answer = error; });
    settle();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(*answer) << "no player is connected";
    EXPECT_EQ((*answer)->message(), QStringLiteral("Connect your music player in Tallowmere once."));
    EXPECT_EQ(model->widgetSaved(), clock.now()) << "a forced write";
    EXPECT_EQ(widgets.requests(), QStringList({QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}));
}

TEST_F(Publisher, AMusicButtonRightAfterLaunchRenewsOnlyTheMusicOfTheEarlierSnapshot)
{
    // The values are unlike anything the fixture's model could read, so whatever is found in the
    // file afterwards was carried over and not measured again.
    VeskSnapshot earlier(Date::fromReference(1000), {QStringLiteral("9%"), QStringLiteral("Old"), 0.09, {}}, {}, {}, {},
        VeskAppearance::dark, VeskFinish::monochrome,
        InstrumentReading{QStringLiteral("Song"), QStringLiteral("Artist"), std::nullopt, {}}, true);
    earlier.write(*VeskSnapshot::file());

    bool answered = false;
    model->controlMusicFromWidget(WidgetMusicAction::next, [&](std::optional<VeskError>) { answered = true; });
    settle();
    ASSERT_TRUE(answered);
    const auto renewed = written();
    ASSERT_TRUE(renewed);
    // Right after launch the model has no readings of its own. Keeping the old time as well as the
    // old values stops the file from passing stale readings off as fresh.
    EXPECT_EQ(renewed->time, earlier.time);
    EXPECT_EQ(renewed->audio, earlier.audio);
    EXPECT_EQ(renewed->appearance, VeskAppearance::dark);
    EXPECT_EQ(renewed->music, std::nullopt) << "the player is not connected now";
    EXPECT_EQ(renewed->musicPlaying, std::nullopt);
    EXPECT_EQ(model->lastUpdate(), std::nullopt) << "no refresh was needed";
    EXPECT_EQ(widgets.requests(), QStringList({QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}));

    // Without a readable file a full refresh comes first and a normal publish follows.
    ASSERT_TRUE(QFile::remove(*VeskSnapshot::file()));
    widgets.clear();
    model->controlMusicFromWidget(WidgetMusicAction::next, [](std::optional<VeskError>) {});
    settle();
    ASSERT_TRUE(model->lastUpdate());
    EXPECT_EQ(written()->time, *model->lastUpdate());
    EXPECT_EQ(widgets.requests(),
        QStringList({Widgets::all, QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}));
}
