/*
 * Drives PanelServices' music side against a simulated player, desktop, store and hand-moved
 * clock, checking its state, texts, reads, commands, widget record and callbacks. The programs of
 * one test share the clock, the player bus, the workspace and the store, so a main program and a
 * helper can be seen affecting one another, while each has its own actor and widget request list.
 * Work on the player is queued: a call such as refresh() starts it, actor.drain() carries it out,
 * and clock.advance() lets intervals and waits run off. Most checks therefore depend on the exact
 * order of advance, call and drain, and the counts from reads() are running totals within a test.
 */
#include "tests/panel/MusicFixture.h"
#include "tests/panel/OpenedLinks.h"

#include "app/shell/readings/MusicWidgetKinds.h"
#include "shared/AtomicFile.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
using platform::players::four;
using Key = DesktopMusicStore::Key;

namespace {

// Keeps the programs of one test on top of the shared simulation in MusicFixture. As a member of
// the derived class, the list is destroyed before the base, so no program outlives the clock, bus
// or store it was given.
class MusicTest : public testing::Test, protected MusicFixture {
protected:
    // The index becomes part of the name, giving program-0, program-1 and so on, so two programs
    // of one test never share a name. The returned reference stays good when more programs are
    // added, since the vector moves the pointers and not the programs.
    MusicProgram& program(bool isPlayer = false)
    {
        programs.push_back(std::make_unique<MusicProgram>(
            clock, players, workspace, store, isPlayer, QStringLiteral("program-") + QString::number(programs.size())));
        return *programs.back();
    }
    // The main program, music switched on for the desktop's player.
    PanelServices& connected()
    {
        // The player and the stored selection have to be in place before the program is built,
        // because the program takes its source and switch from the store at the start. The refresh
        // then queues the first read and the drain performs it, so a test that begins here starts
        // with reads() at 1.
        runPlayer();
        select(MusicSource::appleMusic, true);
        auto& p = program();
        p.services->refresh();
        p.actor.drain();
        EXPECT_EQ(p.services->musicAccess(), MusicAccess::connected);
        return *p.services;
    }
    // Needs a program to exist already: front() on an empty vector is undefined. Tests call
    // connected() or program() beforehand.
    MusicProgram& first() { return *programs.front(); }
    // A metered pass of the first program, a read's interval after the last.
    void meter()
    {
        // Moving the clock a whole interval first rules out the read limit as a reason for
        // skipping. If reads() stays the same after this call, the pass itself decided that no
        // read was needed.
        clock.advance(PanelServices::musicInterval);
        first().services->music().refreshMeteredMusic();
        first().actor.drain();
    }

    std::vector<std::unique_ptr<MusicProgram>> programs;
};

// Runs a widget command to its end by alternating the actor's work with the clock, as the command
// may need several polls before it answers. Returns the error, or nullopt when the command went
// through.
std::optional<VeskError> widgetCommand(MusicProgram& p, WidgetMusicAction action, platform::clock::ManualClock& clock)
{
    // Two levels: the outer optional tells whether an answer came at all, the inner one whether
    // that answer was an error. A single optional could not tell success from silence.
    std::optional<std::optional<VeskError>> answer;
    p.services->commandFromWidget(action, [&](std::optional<VeskError> error) { answer = std::move(error); });
    // The bound keeps a command that never answers from hanging the test; forty polls is the most
    // it gets.
    for (int i = 0; i < 40 && !answer; ++i) {
        p.actor.drain();
        clock.advance(PanelServices::commandPoll);
    }
    // Without an answer the value returned below is nullopt, the same as success, so this
    // expectation is what makes the test fail in that case.
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(std::nullopt);
}

} // namespace

TEST_F(MusicTest, MusicStartsOffInTheMainProgramAndOnInTheHelperUnlessTheStoreOrTheOlderSettingSays)
{
    struct Case {
        const char* name;
        // Empty means that nothing is stored, so the older setting or the program's own default
        // has to decide.
        std::optional<MusicSourceSelection> selection;
        std::optional<QVariant> older; // a Boolean or a text
        bool isPlayer;
        bool enabled;
        MusicSource source;
    };
    // The rows build up the precedence. A stored selection beats everything: the last row is off
    // although both the older setting and the helper's default say on. Next comes an older
    // Boolean, and then the default for the kind of program. The text "yes" counts as no setting,
    // so that row ends like the fresh main program.
    const std::vector<Case> cases{
        {"fresh main program", {}, {}, false, false, MusicSource::appleMusic},
        {"fresh helper", {}, {}, true, true, MusicSource::appleMusic},
        {"older setting on", {}, true, false, true, MusicSource::appleMusic},
        {"older setting not a Boolean", {}, QVariant(QStringLiteral("yes")), false, false, MusicSource::appleMusic},
        {"stored selection wins", MusicSourceSelection{MusicSource::spotify, false}, true, true, false,
            MusicSource::spotify},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives each pass, so a selection left by an earlier row would win over
        // whatever the next row sets up.
        store.clear(Key::musicSourceSelection);
        if (c.selection)
            select(c.selection->source, c.selection->enabled);
        auto& p = *programs.emplace_back(std::make_unique<MusicProgram>(
            clock, players, workspace, store, c.isPlayer, QStringLiteral("case-") + QString::number(programs.size())));
        if (c.older) {
            // The setting is written with the type the row gives it, because the type is what the
            // "not a Boolean" row tests.
            if (c.older->typeId() == QMetaType::Bool)
                p.defaults->setBoolean(PanelServices::enabledKey, c.older->toBool());
            else
                p.defaults->setText(PanelServices::enabledKey, c.older->toString());
            // MusicProgram has already built its services, before the older setting was there.
            // They are built again over the same defaults so that the start is repeated with the
            // setting present.
            p.services = std::make_unique<PanelServices>(PanelServices::Agenda{clock, p.executor}, std::nullopt,
                PanelServices::MusicPlatform{players, workspace, *p.defaults, store, p.widgets, p.actor, c.isPlayer});
        }
        EXPECT_EQ(p.services->musicEnabled(), c.enabled);
        EXPECT_EQ(p.services->musicSource(), c.source);
        // Being switched on is not the same as being connected: no refresh has run yet, so even
        // the enabled rows report notConnected.
        EXPECT_EQ(p.services->musicAccess(), MusicAccess::notConnected);
    }
}

TEST_F(MusicTest, AStoreFileThatDoesNotDecodeIsNoSelectionAndStaysUntilTheUserSelects)
{
    const QString file = *store.file(Key::musicSourceSelection);
    // Three ways to fail: a source that is not known, a missing "enabled", and text that is not
    // JSON. The second names Spotify correctly, yet the source stays Apple Music, so a
    // half-readable record is not adopted in part.
    for (const QByteArray& bytes : {QByteArray(R"({"source":"winamp","enabled":true})"),
             QByteArray(R"({"source":"spotify"})"), QByteArray("not json")}) {
        SCOPED_TRACE(bytes.toStdString());
        AtomicFile::write(file, bytes);
        // A helper is used because it is on by default. Had any of these files been taken as a
        // selection, the source or the switch would show it.
        auto& p = program(true);
        EXPECT_EQ(p.services->musicSource(), MusicSource::appleMusic);
        EXPECT_TRUE(p.services->musicEnabled());
        p.services->refresh();
        p.services->reloadDesktopMusicAppearance();
        // Neither the refresh nor the reload may replace the unreadable bytes with a default
        // selection.
        EXPECT_EQ(AtomicFile::read(file), bytes);
    }
    // By now the file holds the last of the bad contents. A choice by the user overwrites it, and
    // the stored record is complete again.
    first().services->selectMusicSource(MusicSource::spotify);
    EXPECT_EQ(stored(), (MusicSourceSelection{MusicSource::spotify, true}));
}

TEST_F(MusicTest, EachResultOfTheAccessCheckGivesItsStateReadingsAndTexts)
{
    // The first four fields set up the desktop and the player, the last three are what the
    // services must report. The status is what the simulated access check returns; 0 grants
    // access.
    struct Case {
        const char* name;
        bool installed, running, readFails;
        qint32 status;
        MusicAccess access;
        const char* help;
        const char* label;
    };
    const char* showHelp = "Show the current track and control playback in Rhythmbox.";
    // Access and help do not map one to one. A granted check whose read fails ends as unavailable
    // with the same text as an unknown status, while a pending consent keeps the ordinary help.
    // The label changes to "Open" when the player is not running, and loses the player's name when
    // none is installed.
    const std::vector<Case> cases{
        {"granted", true, true, false, 0, MusicAccess::connected, showHelp, "Connect Rhythmbox"},
        {"granted, read fails", true, true, true, 0, MusicAccess::unavailable, "Rhythmbox is not responding.",
            "Connect Rhythmbox"},
        {"consent needed", true, true, false, -1744, MusicAccess::needsConsent, showHelp, "Connect Rhythmbox"},
        {"denied", true, true, false, -1743, MusicAccess::denied,
            "Allow Tallowmere to control Rhythmbox in the desktop's privacy settings.", "Connect Rhythmbox"},
        {"process gone", true, true, false, -600, MusicAccess::notRunning,
            "Open Rhythmbox to connect its playback controls.", "Open Rhythmbox"},
        {"other failure", true, true, false, -1, MusicAccess::unavailable, "Rhythmbox is not responding.",
            "Connect Rhythmbox"},
        {"not running", true, false, false, 0, MusicAccess::notRunning,
            "Open Rhythmbox to connect its playback controls.", "Open Rhythmbox"},
        {"not installed", false, false, false, 0, MusicAccess::unavailable,
            "Install a music player to connect this player.", "Connect your music player"},
    };
    select(MusicSource::appleMusic, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bus and workspace are shared by all rows, so both are emptied first; otherwise an
        // installed or running player would carry over into the rows that need it absent.
        players.removePlayer(rhythmbox);
        workspace = {};
        if (c.installed)
            workspace.install(rhythmbox + QStringLiteral(".desktop"), QStringLiteral("Rhythmbox"));
        if (c.running)
            runPlayer();
        // Assigned in every pass, true or false, so that the failure of the second row does not
        // stay on for those after it.
        player.gone = c.readFails;
        players.setAuthorizationStatus(c.status);
        auto& p = program();
        p.services->refresh();
        p.actor.drain();
        EXPECT_EQ(p.services->musicAccess(), c.access);
        EXPECT_EQ(p.services->musicHelp(), QString::fromUtf8(c.help));
        EXPECT_EQ(p.services->musicConnectionLabel(), QString::fromUtf8(c.label));
        // Reading, playing state and position appear together and only when connected. In the
        // "granted, read fails" row access was allowed, but there is still nothing to show.
        const bool shown = c.access == MusicAccess::connected;
        EXPECT_EQ(p.services->musicReading().has_value(), shown);
        EXPECT_EQ(p.services->musicPlaying().has_value(), shown);
        EXPECT_EQ(p.services->musicPosition().has_value(), shown);
        if (shown) {
            EXPECT_EQ(p.services->musicReading(), (InstrumentReading{"Song", "Artist", std::nullopt, {}}));
            EXPECT_EQ(p.services->musicPosition()->elapsed, 30);
        }
    }
}

TEST_F(MusicTest, ReadingsFallBackToThePlayerAndHandOnArtworkUpToItsLimit)
{
    auto& services = connected();
    // No title is set, so the reading falls back to the player's name, with the playing state in
    // place of the artist.
    NowPlaying reading;
    reading.isPlaying = true;
    // The limit is inclusive: exactly artworkLimit bytes are handed on, and one byte more, further
    // down, gives no artwork at all rather than a shortened one.
    reading.artwork = QByteArray(PanelServices::artworkLimit, 'a');
    services.updateMusic(MusicAccess::connected, reading, false);
    EXPECT_EQ(services.musicReading(), (InstrumentReading{"Rhythmbox", "Playing", std::nullopt, {}}));
    EXPECT_EQ(services.musicArtwork(), reading.artwork);
    reading.isPlaying = false;
    reading.artwork = QByteArray(PanelServices::artworkLimit + 1, 'a');
    services.updateMusic(MusicAccess::connected, reading, false);
    EXPECT_EQ(services.musicReading(), (InstrumentReading{"Rhythmbox", "No track playing", std::nullopt, {}}));
    EXPECT_EQ(services.musicArtwork(), std::nullopt);
}

TEST_F(MusicTest, ThePlayerIsReadAtMostEveryTwoAndAHalfSecondsAndNeverTwiceAtOnce)
{
    auto& services = connected();
    auto& p = first();
    EXPECT_EQ(reads(), 1);
    // No time has passed since the read in connected(), so both kinds of refresh fall inside the
    // interval and queue nothing.
    services.refresh();
    services.refreshConnectedMusic();
    p.actor.drain();
    EXPECT_EQ(reads(), 1);
    clock.advance(PanelServices::musicInterval);
    services.refresh();
    services.refreshMusic(true, false, std::nullopt); // dropped: the read above still runs
    p.actor.drain();
    EXPECT_EQ(reads(), 2);
    // The clock has not moved since the second read, yet this one goes through. A direct
    // refreshMusic call is not held to the interval, only to the rule that one read runs at a
    // time.
    services.refreshMusic(true, false, std::nullopt);
    p.actor.drain();
    EXPECT_EQ(reads(), 3);
}

TEST_F(MusicTest, ChangeNoticesAreCoalescedAndWaitForARunningRead)
{
    auto& services = connected();
    auto& p = first();
    // The wait counts from the first notice and is not restarted by later ones. With notices at 0,
    // 0.1 and 0.2 s, nothing has been read at 0.2 s and a single read follows at 0.3 s. Restarting
    // it would let a steady stream of notices put off the read for good.
    services.musicChangedExternally();
    clock.advance(0.1);
    services.musicChangedExternally();
    clock.advance(0.1);
    services.musicChangedExternally();
    p.actor.drain();
    EXPECT_EQ(reads(), 1);
    clock.advance(0.1);
    p.actor.drain();
    EXPECT_EQ(reads(), 2);

    clock.advance(PanelServices::musicInterval);
    services.refresh(); // a read under way when the notice's wait ends
    services.musicChangedExternally();
    clock.advance(PanelServices::noticeDelay * 2);
    // The wait is over but the periodic read is still queued, so the count has not moved. The
    // notice may not start a second read beside it.
    EXPECT_EQ(reads(), 2);
    p.actor.drain(); // the periodic read ends
    EXPECT_EQ(reads(), 3);
    // The notice was not lost to the running read. That read may have begun before the change, so
    // after another wait the player is read once more.
    clock.advance(PanelServices::noticeDelay);
    p.actor.drain();
    EXPECT_EQ(reads(), 4);
}

TEST_F(MusicTest, TheBarsMeteringReadsAFollowedPlayerOnlyWhenItsNoticesCannotTell)
{
    auto& services = connected();
    auto& p = first();
    PanelMusicServices& music = services.music();
    meter();
    EXPECT_EQ(reads(), 2) << "unfollowed, each pass reads";
    // Following is off, so this notice must not lead to a read. It is the counterpart to the same
    // notice further down, sent with following on.
    players.firePropertiesChanged(rhythmbox);
    clock.advance(PanelServices::noticeDelay);
    p.actor.drain();
    EXPECT_EQ(reads(), 2) << "nobody wants the notices yet";

    music.setBarFollowsPlayer(true);
    // Two passes, each a full interval after the last, and no read: while the player is followed,
    // metering relies on its notices as long as the same process owns the name.
    meter();
    meter();
    EXPECT_EQ(reads(), 2) << "the process read last still owns the player";
    // The track changes without the services knowing. Only the notice sent next makes them read,
    // and the title shows that the read fetched the new state.
    play("Next Song", "Artist", 100, 0);
    players.firePropertiesChanged(rhythmbox);
    clock.advance(PanelServices::noticeDelay);
    p.actor.drain();
    EXPECT_EQ(reads(), 3);
    EXPECT_EQ(services.playback().title, QStringLiteral("Next Song"));

    // The player restarted: another process, read at once.
    players.removePlayer(rhythmbox);
    // The new process id is what gives the restart away, since the name on the bus is the same as
    // before. After one read the new process counts as known, and the pass after that is quiet
    // again.
    players.addPlayer(rhythmbox, playerPid + 1, [this](const platform::players::Event& e) { return player(e); });
    meter();
    EXPECT_EQ(reads(), 4);
    EXPECT_EQ(services.musicAccess(), MusicAccess::connected);
    meter();
    EXPECT_EQ(reads(), 4);

    // It quit: the next pass finds it gone, and passes go on looking until it is back.
    players.removePlayer(rhythmbox);
    meter();
    EXPECT_EQ(services.musicAccess(), MusicAccess::notRunning);
    players.addPlayer(rhythmbox, playerPid, [this](const platform::players::Event& e) { return player(e); });
    // The last pass found no player, so there is no known process to rely on. That is why this one
    // reads at once, without a notice.
    meter();
    EXPECT_EQ(reads(), 5);
    EXPECT_EQ(services.musicAccess(), MusicAccess::connected);

    music.setBarFollowsPlayer(false);
    meter();
    EXPECT_EQ(reads(), 6) << "no longer followed, each pass reads again";
}

// The monitoring loop is a second, separate reason to follow a player. The bar's switch is left
// alone throughout, so the loop's must be enough to stop the metered reads and to let notices
// through.
TEST_F(MusicTest, TheMonitoringLoopFollowsAPlayerAsTheBarDoes)
{
    auto& services = connected();
    auto& p = first();
    PanelMusicServices& music = services.music();
    // A notice leads to a read only after its delay has run off and the actor has worked, so the
    // three steps belong together in this order.
    const auto notice = [&] {
        players.firePropertiesChanged(rhythmbox);
        clock.advance(PanelServices::noticeDelay);
        p.actor.drain();
    };
    music.setLoopFollowsPlayer(true);
    meter();
    meter();
    EXPECT_EQ(reads(), 1) << "the process read last still owns the player";
    play("Next Song", "Artist", 100, 0);
    notice();
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(services.playback().title, QStringLiteral("Next Song"));

    music.setLoopFollowsPlayer(false);
    meter();
    EXPECT_EQ(reads(), 3) << "no longer followed, each pass reads again";
    // The notice after the release is the sharper check: metering has gone back to reading, and
    // notices must stop doing so at the same moment.
    notice();
    EXPECT_EQ(reads(), 3) << "nobody wants the notices";
}

TEST_F(MusicTest, ConnectAndDisconnectWriteTheSelectionAndTheWidgetRecord)
{
    runPlayer();
    auto& p = program();
    EXPECT_FALSE(p.services->musicEnabled());
    // The selection is written at once, before the player has answered, which is why it can be
    // checked ahead of the drain. The busy state lasts until the queued read is done.
    p.services->connectMusic();
    EXPECT_EQ(stored(), (MusicSourceSelection{MusicSource::appleMusic, true}));
    EXPECT_TRUE(p.services->musicBusy());
    p.actor.drain();
    EXPECT_FALSE(p.services->musicBusy());
    EXPECT_EQ(p.services->musicAccess(), MusicAccess::connected);
    EXPECT_EQ(WidgetMusicSnapshot::read()->reading, p.services->musicReading());
    // Two writes: switched on for the player, then its track.
    const QStringList kinds(MusicWidgetKinds::all.begin(), MusicWidgetKinds::all.end());
    EXPECT_EQ(p.widgets.requests(), kinds + kinds);

    p.services->disconnectMusic();
    EXPECT_EQ(stored(), (MusicSourceSelection{MusicSource::appleMusic, false}));
    EXPECT_FALSE(p.services->musicEnabled());
    EXPECT_EQ(p.services->musicAccess(), MusicAccess::notConnected);
    // Switching off clears the track from the widget record but keeps the source's name, so the
    // record still tells which player was chosen.
    EXPECT_EQ(WidgetMusicSnapshot::read(),
        WidgetMusicSnapshot(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("appleMusic")));
    p.services->refresh();
    EXPECT_EQ(p.actor.drain(), 0); // switched off: the player is left alone

    // Switching on again does not rewrite a file that already names the player.
    p.widgets.clear();
    // There is no drain between this call and the check. The landed read would write the track and
    // ask for new widgets; only the switching on itself is tested here.
    p.services->connectMusic();
    EXPECT_EQ(p.widgets.requests(), QStringList());
}

TEST_F(MusicTest, ConnectStartsAPlayerBehindTheProgramAndWaitsForItOnTheBus)
{
    // Installed but not on the bus, so connecting has to launch the player first. The second value
    // of the opening is false here, whereas openMusicPlayer() records true.
    workspace.install(rhythmbox + QStringLiteral(".desktop"));
    auto& p = program();
    p.services->connectMusic();
    EXPECT_EQ(workspace.openings(),
        (std::vector<platform::workspace::SimulatedWorkspace::Opening>{{rhythmbox + ".desktop", false}}));
    EXPECT_TRUE(p.services->musicBusy());
    p.services->connectMusic(); // busy: nothing
    EXPECT_EQ(workspace.openings().size(), 1u);
    runPlayer();
    // The notice lets the waiting connection see that the player has arrived. It only queues the
    // read, so the count is still 0 until the actor runs.
    players.firePropertiesChanged(rhythmbox);
    EXPECT_EQ(reads(), 0);
    p.actor.drain();
    EXPECT_FALSE(p.services->musicBusy());
    EXPECT_EQ(p.services->musicAccess(), MusicAccess::connected);

    // A player that never shows is not responding.
    players.removePlayer(rhythmbox);
    // Disconnecting first puts the services back to off, so that the next connect starts over and
    // launches the player again instead of resting on the earlier connection.
    p.services->disconnectMusic();
    p.services->connectMusic();
    clock.advance(PanelServices::launchWait);
    EXPECT_EQ(p.services->musicAccess(), MusicAccess::unavailable);
    EXPECT_FALSE(p.services->musicBusy());

    // A launch that ends after the user switched players is ignored.
    p.services->disconnectMusic();
    p.services->connectMusic();
    workspace.install(QStringLiteral("spotify.desktop"));
    // Spotify is stored as switched off, and the reload adopts it while the launch of the old
    // player is still pending. If the end of that wait were applied, access would become
    // unavailable as in the step above.
    select(MusicSource::spotify, false);
    p.services->reloadDesktopMusicAppearance();
    clock.advance(PanelServices::launchWait);
    EXPECT_EQ(p.services->musicAccess(), MusicAccess::notConnected);

    // Not installed at all.
    p.services->selectMusicSource(MusicSource::appleMusic);
    workspace = {};
    // Selecting a player also switches music on, so it is switched off again for connectMusic() to
    // start from the beginning, now with nothing installed.
    p.services->disconnectMusic();
    p.services->connectMusic();
    EXPECT_EQ(p.services->musicAccess(), MusicAccess::unavailable);
    EXPECT_EQ(p.services->musicHelp(), QStringLiteral("Install a music player to connect this player."));
}

TEST_F(MusicTest, SelectingAPlayerWritesAdoptsAndConnectsIt)
{
    auto& p = program();
    p.services->selectMusicSource(MusicSource::appleMusic); // already chosen, even while off
    EXPECT_EQ(stored(), std::nullopt);

    runPlayer(QStringLiteral("spotify"));
    QSignalSpy source(p.services.get(), &PanelServices::musicSourceChanged);
    // One call stores the choice with music on, announces the new source once and starts
    // connecting. The first selection above did none of this because the player was already the
    // current one.
    p.services->selectMusicSource(MusicSource::spotify);
    EXPECT_EQ(stored(), (MusicSourceSelection{MusicSource::spotify, true}));
    EXPECT_EQ(p.services->musicSource(), MusicSource::spotify);
    EXPECT_EQ(source.count(), 1);
    p.actor.drain();
    EXPECT_EQ(p.services->musicAccess(), MusicAccess::connected);

    // A store without a folder cannot save, so the choice is not adopted: keeping it in memory
    // alone would leave this program at odds with the others that read the store. connectMusic()
    // follows the same rule and stays off.
    DesktopMusicStore nowhere(std::nullopt);
    MusicProgram lost(clock, players, workspace, nowhere, false, QStringLiteral("lost"));
    lost.services->selectMusicSource(MusicSource::spotify);
    EXPECT_EQ(lost.services->musicSource(), MusicSource::appleMusic);
    EXPECT_EQ(lost.services->musicNotice(), QStringLiteral("The music source could not be saved."));
    lost.services->connectMusic();
    EXPECT_FALSE(lost.services->musicEnabled());
}

TEST_F(MusicTest, EachProgramFollowsTheOtherThroughTheStoreWithoutWritingBack)
{
    runPlayer();
    workspace.install(QStringLiteral("spotify.desktop"));
    auto& main = program(false);
    auto& helper = program(true);
    main.services->connectMusic();
    main.actor.drain();
    // The bytes are kept to show that reloading only reads. If each program wrote back what it had
    // adopted, the two would keep triggering one another.
    const auto written = AtomicFile::read(*store.file(Key::musicSourceSelection));

    // The helper is on for the same player already: nothing to adopt, nothing to read.
    helper.services->reloadDesktopMusicAppearance();
    EXPECT_EQ(helper.actor.drain(), 0);
    main.services->reloadDesktopMusicAppearance();
    EXPECT_EQ(AtomicFile::read(*store.file(Key::musicSourceSelection)), written);

    // A read in flight in the main program when the helper switches players never lands.
    clock.advance(PanelServices::musicInterval);
    // The read is queued but not drained, so it is still in flight while the helper changes the
    // store and the main program adopts the change. The drain then runs it, and its result for the
    // old player must be dropped.
    main.services->refresh();
    helper.services->selectMusicSource(MusicSource::spotify);
    main.services->reloadDesktopMusicAppearance();
    main.actor.drain();
    EXPECT_EQ(main.services->musicSource(), MusicSource::spotify);
    EXPECT_EQ(main.services->musicAccess(), MusicAccess::notRunning); // Spotify is installed, not running
    EXPECT_EQ(stored(), (MusicSourceSelection{MusicSource::spotify, true}));

    MusicAppearance vinyl;
    vinyl.style = MusicArtworkStyle::vinyl;
    // The desktop look travels through the same store as the selection, and the same reload call
    // picks up both.
    helper.services->setMusicAppearance(vinyl, MusicSurface::desktop);
    main.services->reloadDesktopMusicAppearance();
    EXPECT_EQ(main.services->musicAppearance(MusicSurface::desktop), vinyl);
}

TEST_F(MusicTest, ACommandIsConfirmedByTheReadingsOrTakenAsItIsAfterTwoSeconds)
{
    auto& services = connected();
    auto& p = first();
    EXPECT_TRUE(services.playback().isPlaying);

    // The pause shows on the third reading.
    EXPECT_TRUE(services.command(PlaybackAction::toggle()));
    EXPECT_FALSE(services.command(PlaybackAction::next())); // busy
    p.actor.drain();
    clock.advance(PanelServices::commandPoll);
    p.actor.drain();
    clock.advance(PanelServices::commandPoll);
    p.actor.drain();
    EXPECT_TRUE(services.musicBusy());
    play("Song", "Artist", 200, 31, false);
    clock.advance(PanelServices::commandPoll);
    p.actor.drain();
    EXPECT_FALSE(services.musicBusy());
    EXPECT_FALSE(services.playback().isPlaying);
    EXPECT_EQ(reads(), 4);

    // A toggle the player never shows: the reads stop two seconds after the first one.
    EXPECT_TRUE(services.command(PlaybackAction::toggle()));
    p.actor.drain();
    // Twenty polls are offered but fewer are used, so it is the two-second limit that ends the
    // reads and not the end of this loop: one first reading and twelve more. Running out of time
    // is no error, hence no notice.
    for (int i = 0; i < 20; ++i) {
        clock.advance(PanelServices::commandPoll);
        p.actor.drain();
    }
    EXPECT_FALSE(services.musicBusy());
    EXPECT_EQ(services.musicNotice(), std::nullopt);
    EXPECT_EQ(reads(), 4 + 1 + 12);

    struct Case {
        const char* name;
        PlaybackAction action;
        // Run after the command has been accepted and before the actor works, so the first reading
        // already finds the change.
        std::function<void()> after;
        int reads;
    };
    // What confirms a command depends on its kind. A seek is settled by the first reading whatever
    // it shows, a skip by a new track, and a shuffle that never shows uses up all 13 readings.
    const std::vector<Case> cases{
        {"seek", PlaybackAction::seek(50), [] {}, 1},
        {"next", PlaybackAction::next(), [this] { play("Other", "Artist", 200, 0); }, 1},
        {"previous restarts", PlaybackAction::previous(), [this] { play("Other", "Artist", 200, 0); }, 1},
        {"shuffle never shows", PlaybackAction::shuffle(true), [] {}, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play("Song", "Artist", 200, 30);
        // The services must know the starting track before the command, or "Other" from the last
        // row could not be told from a change. The count is taken afterwards, so this read is not
        // part of the result.
        services.refreshMusic(true, false, std::nullopt);
        p.actor.drain();
        const int before = reads();
        ASSERT_TRUE(services.command(c.action));
        c.after();
        p.actor.drain();
        for (int i = 0; i < 20 && services.musicBusy(); ++i) {
            clock.advance(PanelServices::commandPoll);
            p.actor.drain();
        }
        EXPECT_EQ(reads() - before, c.reads);
    }

    // A refusal keeps the state and says so.
    const NowPlaying kept = services.playback();
    // The player now fails each request, so the command itself is refused. The state read last
    // stays in place and the connection is kept; the notice alone reports it.
    player.gone = true;
    ASSERT_TRUE(services.command(PlaybackAction::next()));
    p.actor.drain();
    EXPECT_EQ(services.musicNotice(), QStringLiteral("Rhythmbox did not accept that command."));
    EXPECT_FALSE(services.musicBusy());
    EXPECT_EQ(services.playback(), kept);
    EXPECT_EQ(services.musicAccess(), MusicAccess::connected);
}

TEST_F(MusicTest, TenSecondSkipsAreClampedToTheTrackAndRefusedWithoutADuration)
{
    auto& services = connected();
    auto& p = first();
    struct Case {
        double at;
        WidgetMusicAction action;
        double target;
    };
    // Each row crosses or stays inside a bound: 4 - 10 = -6 becomes 0, 195 + 10 = 205 becomes the
    // duration of 200, and 100 + 10 = 110 is sent unchanged.
    for (const auto& c : {Case{4, WidgetMusicAction::backTen, 0}, Case{195, WidgetMusicAction::forwardTen, 200},
             Case{100, WidgetMusicAction::forwardTen, 110}}) {
        SCOPED_TRACE(c.at);
        // Paused, so that the position does not play on with the clock and the target can be
        // compared exactly.
        play("Song", "Artist", 200, c.at, false);
        services.refreshMusic(true, false, std::nullopt);
        p.actor.drain();
        // Drops the events of the read above, so that the front of the list is the seek.
        player.sent.clear();
        ASSERT_TRUE(services.commandMusic(c.action));
        p.actor.drain();
        clock.advance(PanelServices::commandPoll);
        p.actor.drain();
        ASSERT_FALSE(player.sent.empty());
        EXPECT_EQ(player.sent.front().parameter(four("data"))->realValue(), c.target);
    }
    // Without a duration there is no end to clamp to, so both skips are turned down at once and
    // nothing is queued.
    play("Radio", "Station");
    services.refreshMusic(true, false, std::nullopt);
    p.actor.drain();
    EXPECT_FALSE(services.commandMusic(WidgetMusicAction::backTen));
    EXPECT_FALSE(services.commandMusic(WidgetMusicAction::forwardTen));
}

TEST_F(MusicTest, AWidgetCommandBringsTheStateUpToDateAndNamesWhatStoodInItsWay)
{
    struct Case {
        const char* name;
        // Run after the program is built with music on and the player running. The services are
        // therefore out of date when the command comes and have to find out about the change
        // themselves.
        std::function<void()> arrange;
        WidgetMusicAction action;
        std::optional<QString> error;
    };
    const std::vector<Case> cases{
        {"music off", [this] { select(MusicSource::appleMusic, false); }, WidgetMusicAction::toggle,
            QStringLiteral("Connect Rhythmbox in Tallowmere once.")},
        {"player not running", [this] { players.removePlayer(rhythmbox); }, WidgetMusicAction::toggle,
            QStringLiteral("Open Rhythmbox to connect its playback controls.")},
        {"player not installed",
            [this] {
                players.removePlayer(rhythmbox);
                workspace = {};
            },
            WidgetMusicAction::next, QStringLiteral("Install a music player to connect this player.")},
        {"a stream", [this] { play("Radio", "Station"); }, WidgetMusicAction::forwardTen,
            QStringLiteral("This stream does not support seeking.")},
        {"no access", [this] { players.setAuthorizationStatus(-1743); }, WidgetMusicAction::next,
            QStringLiteral("Check the Music connection in Tallowmere.")},
        {"carried out", [] {}, WidgetMusicAction::backTen, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous row arranged: a removed player, a refused access check or a
        // selection switched off would otherwise decide the next one.
        players.removePlayer(rhythmbox);
        players.setAuthorizationStatus(0);
        runPlayer();
        select(MusicSource::appleMusic, true);
        auto& p = program();
        c.arrange();
        // No error and no expected error both become an empty text, so one comparison covers the
        // failing rows and the one that is carried out.
        EXPECT_EQ(
            widgetCommand(p, c.action, clock).value_or(VeskError(QString())).message(), c.error.value_or(QString()));
    }

    // The other program switched players: the new one is adopted and read before the command runs.
    auto& p = program();
    runPlayer(QStringLiteral("spotify"));
    select(MusicSource::spotify, true);
    // Cleared so that the front of the list is the first event sent for the widget command. It has
    // to be a read, since a toggle depends on the state of the newly adopted player.
    player.sent.clear();
    EXPECT_EQ(widgetCommand(p, WidgetMusicAction::toggle, clock), std::nullopt);
    EXPECT_EQ(p.services->musicSource(), MusicSource::spotify);
    EXPECT_EQ(platform::players::fourText(player.sent.front().eventID), QStringLiteral("getd"));
}

TEST_F(MusicTest, AFailedWidgetCommandReportsTheNotice)
{
    connected();
    auto& p = first();
    // The player answers readings but refuses the play/pause event.
    players.removePlayer(rhythmbox);
    // Setting player.gone would fail the readings too, and the command would then stop at the
    // missing connection. Refusing this one event lets it get as far as being sent, which brings
    // out the refusal notice instead.
    players.addPlayer(rhythmbox, playerPid, [this](const platform::players::Event& e) {
        if (e.eventID == four("PlPs"))
            return platform::players::Reply::error(-1708);
        return player(e);
    });
    const auto error = widgetCommand(p, WidgetMusicAction::toggle, clock);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("Rhythmbox did not accept that command."));
}

TEST_F(MusicTest, TheWidgetFileIsWrittenOnlyForNewRecordsOfTheChosenSwitchedOnPlayer)
{
    auto& services = connected();
    auto& p = first();
    const auto source = QStringLiteral("appleMusic");
    // The times must match exactly: the clock has not moved since the read in connected(), so
    // clock.now() equals the moment at which the stored position was sampled.
    const WidgetMusicSnapshot track(InstrumentReading{"Song", "Artist", std::nullopt, {}}, true,
        WidgetPlaybackPosition{clock.now(), 30, 200}, std::nullopt, source, QStringLiteral("Album"));
    ASSERT_EQ(WidgetMusicSnapshot::read(), track);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        WidgetMusicSnapshot record;
        bool written;
    };
    WidgetMusicSnapshot other = track;
    other.sourceIdentifier = QStringLiteral("spotify");
    clock.advance(2); // the written track played on to 32 s
    WidgetMusicSnapshot later = track;
    later.position->sampledAt = clock.now();
    // The written position was 30 s and 2 s have passed, so 32 s is expected. 34.9 s lies within
    // the 3 s allowed for and is not written, while 35.1 s below is a jump.
    later.position->elapsed = 32 + 2.9;
    WidgetMusicSnapshot jumped = later;
    jumped.position->elapsed = 32 + 3.1;
    WidgetMusicSnapshot bare = track;
    bare.reading = std::nullopt;
    bare.position = std::nullopt;
    bare.playing = std::nullopt;
    bare.album = std::nullopt;
    // The order matters, as each record is compared with the last one written. The "within 3 s"
    // row writes nothing, so the jump is still measured from the first track. After the jump the
    // plain track is a new record again, being 3.1 s behind, so in the switched-off row the switch
    // alone keeps it out. That row's selection also stays in force for the last one.
    const std::vector<Case> cases{
        {"same record", [] {}, track, false},
        {"within 3 s of where it played to", [] {}, later, false},
        {"a jump", [] {}, jumped, true},
        {"another player than the stored one", [] {}, other, false},
        {"no source", [] {}, WidgetMusicSnapshot(std::nullopt, std::nullopt, std::nullopt, std::nullopt), false},
        {"a track while switched off", [this] { select(MusicSource::appleMusic, false); }, track, false},
        {"no track while switched off", [] {}, bare, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const auto before = WidgetMusicSnapshot::read();
        p.widgets.clear();
        // Called without a reload after select(), so the source and switch that count are those in
        // the store and not the ones this program adopted earlier.
        services.updateMusicWidget(c.record);
        EXPECT_EQ(WidgetMusicSnapshot::read() != before, c.written);
        EXPECT_EQ(p.widgets.requests().size(), c.written ? 2 : 0);
    }

    // A failed write is not remembered: the same record is tried again.
    select(MusicSource::appleMusic, true);
    const QString file = *WidgetMusicSnapshot::file();
    QFile::remove(file);
    // A directory in the file's place makes the write fail. Once it is gone the same record is
    // offered again; if the failed attempt were remembered as written, the second call would skip
    // it and leave no file.
    ASSERT_TRUE(QDir().mkdir(file));
    services.updateMusicWidget(track);
    ASSERT_TRUE(QDir().rmdir(file));
    services.updateMusicWidget(track);
    EXPECT_EQ(WidgetMusicSnapshot::read(), track);
}

TEST_F(MusicTest, TwoProgramsReadingTheSameStateWriteTheFileOnce)
{
    runPlayer();
    select(MusicSource::appleMusic, true);
    auto& main = program(false);
    auto& helper = program(true);
    main.services->refresh();
    main.actor.drain();
    // The helper reads the player itself and gets the same state at the same clock time. Its
    // record equals what the main program left in the file, so it writes nothing and asks for no
    // widget refresh, while its own reading is still filled in.
    helper.services->refresh();
    helper.actor.drain();
    EXPECT_EQ(main.widgets.requests().size(), 2);
    EXPECT_EQ(helper.widgets.requests().size(), 0);
    EXPECT_EQ(helper.services->musicReading(), main.services->musicReading());
}

TEST_F(MusicTest, ACoverIsDownloadedOncePerAddressAndRetriedAfterAMinute)
{
    auto& services = connected();
    auto& p = first();
    QSignalSpy widget(&services, &PanelServices::playbackChanged);
    NowPlaying reading = services.playback();
    reading.coverURL = QUrl(QStringLiteral("https://i.scdn.co/image/one"));
    // The second update brings the same address while the download is still open, so it must not
    // ask again. There is no artwork until the answer arrives.
    services.updateMusic(MusicAccess::connected, reading, true);
    services.updateMusic(MusicAccess::connected, reading, true);
    ASSERT_EQ(p.coversAsked, std::vector<QUrl>{*reading.coverURL});
    EXPECT_EQ(services.musicArtwork(), std::nullopt);

    // A new address drops the old download.
    NowPlaying moved = reading;
    moved.coverURL = QUrl(QStringLiteral("https://i.scdn.co/image/two"));
    services.updateMusic(MusicAccess::connected, moved, true);
    ASSERT_EQ(p.coversAsked.size(), 2u);
    // The answers are called by hand and share their index with coversAsked. The first one arrives
    // after the track has moved on, and its bytes must not appear on the new track.
    p.coverAnswers[0](QByteArray("old"));
    EXPECT_EQ(services.musicArtwork(), std::nullopt);
    p.coverAnswers[1](QByteArray("cover"));
    EXPECT_EQ(services.musicArtwork(), QByteArray("cover"));
    EXPECT_EQ(WidgetMusicSnapshot::read()->artwork, QByteArray("cover"));

    // A failed download waits more than a minute.
    NowPlaying third = reading;
    third.coverURL = QUrl(QStringLiteral("https://i.scdn.co/image/three"));
    services.updateMusic(MusicAccess::connected, third, true);
    p.coverAnswers[2](std::nullopt);
    // Exactly coverRetry after the failure is still too early; the extra second below takes it
    // past the limit and the same address is asked for a fourth time.
    clock.advance(PanelServices::coverRetry);
    services.updateMusic(MusicAccess::connected, third, true);
    EXPECT_EQ(p.coversAsked.size(), 3u);
    clock.advance(1);
    services.updateMusic(MusicAccess::connected, third, true);
    EXPECT_EQ(p.coversAsked.size(), 4u);
}

TEST_F(MusicTest, TrackAndPlayingCallbacksFollowEveryUpdate)
{
    auto& services = connected();
    std::vector<bool> playing;
    std::vector<QString> tracks;
    QObject::connect(&services, &PanelServices::musicUpdated, [&](bool on) { playing.push_back(on); });
    QObject::connect(
        &services, &PanelServices::trackChanged, [&](const NowPlaying& n) { tracks.push_back(n.title.value_or("-")); });
    // Four updates give four playing values, including the one that changes nothing, but only two
    // track changes: a new artist under the same title counts as another track, and so does losing
    // the title, recorded as "-". Going from a reading without a title to an empty one adds no
    // third.
    NowPlaying reading = services.playback();
    services.updateMusic(MusicAccess::connected, reading, false); // same track
    reading.artist = QStringLiteral("Another");                   // same title, another artist
    services.updateMusic(MusicAccess::connected, reading, false);
    reading.title = std::nullopt; // lost its title
    services.updateMusic(MusicAccess::connected, reading, false);
    services.updateMusic(MusicAccess::notRunning, NowPlaying(), false);
    EXPECT_EQ(playing, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(tracks, (std::vector<QString>{"Song", "-"}));
}

TEST_F(MusicTest, SongActionsUseTheCurrentTrackAndDoNothingWithoutIt)
{
    auto& services = connected();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    NowPlaying reading = services.playback();
    reading.artist = std::nullopt;
    services.updateMusic(MusicAccess::connected, reading, false);
    services.copyMusicDetails();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Song"));
    reading.artist = QStringLiteral("Artist");
    services.updateMusic(MusicAccess::connected, reading, false);
    services.copyMusicDetails();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Song — Artist"));
    // Asking for something the track does not have leaves the clipboard as it was instead of
    // emptying it. The same holds further down when there is no track at all.
    services.copyMusicLink(); // no link
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Song — Artist"));
    services.updateMusic(MusicAccess::notConnected, NowPlaying(), false);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    services.copyMusicDetails();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    OpenedLinks opened;
    // Takes over https links for the test, so that they are collected in "opened" and no browser
    // starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    services.openMusicDownload(); // Apple Music has no download page
    services.findMusicAlbum();    // no album
    EXPECT_TRUE(opened.urls.empty());
    services.updateMusic(MusicAccess::connected, services.playback(), false);
    reading.album = QStringLiteral("Album");
    services.updateMusic(MusicAccess::connected, reading, false);
    services.findMusicAlbum();
    runPlayer(QStringLiteral("spotify"));
    // Apple Music opened nothing above, so Spotify is chosen to give openMusicDownload() a page to
    // open. Its link comes second, after the album search.
    services.selectMusicSource(MusicSource::spotify);
    services.openMusicDownload();
    // Removed before the assertions, because a failing ASSERT leaves the test at once and the
    // handler would go on pointing to the destroyed local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(opened.urls[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(opened.urls[0].toString().contains(QStringLiteral("Album")));
    EXPECT_EQ(opened.urls[1].path(), QStringLiteral("/download/linux/"));

    services.openMusicPlayer();
    EXPECT_EQ(workspace.openings().back(), (platform::workspace::SimulatedWorkspace::Opening{"spotify.desktop", true}));
}

TEST_F(MusicTest, TheLookOfEachSurfaceIsKeptWhereItBelongsAndOnlyWhenItChanged)
{
    auto& p = program();
    QSignalSpy notch(p.services.get(), &PanelServices::notchMusicAppearanceChanged);
    // The default look equals the current one, so nothing is stored and no signal is sent. The
    // count of 1 further down proves the latter.
    p.services->setMusicAppearance(MusicAppearance(), MusicSurface::notch);
    EXPECT_FALSE(p.defaults->contains(MusicAppearance::settingsKey(MusicSurface::notch)));
    MusicAppearance look;
    look.movesArtwork = true;
    p.services->setMusicAppearance(look, MusicSurface::notch);
    EXPECT_EQ(MusicAppearance::load(*p.defaults, MusicSurface::notch), look);
    EXPECT_EQ(notch.count(), 1);
    // The desktop look goes to the shared store, where other programs can pick it up, while the
    // notch look stays in this program's own settings.
    p.services->setMusicAppearance(look, MusicSurface::desktop);
    EXPECT_EQ(store.read<MusicAppearance>(Key::artwork), look);

    DesktopMusicStore nowhere(std::nullopt);
    MusicProgram lost(clock, players, workspace, nowhere, false, QStringLiteral("lost"));
    // The save fails, and the look stays at the default: as with the player's selection, a desktop
    // look that could not be stored is not adopted.
    lost.services->setMusicAppearance(look, MusicSurface::desktop);
    EXPECT_EQ(lost.services->musicAppearance(MusicSurface::desktop), MusicAppearance());
}
