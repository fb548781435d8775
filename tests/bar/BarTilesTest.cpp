// The bar's module tiles on the manual clock over a simulated model: what each shows for the
// readings, what its buttons do, and renders of every tile in both orientations and finishes,
// saved under build/renders/.
#include "app/bar/BarAppsTile.h"
#include "app/bar/BarClockTile.h"
#include "app/bar/BarMenu.h"
#include "app/bar/BarMusicTile.h"
#include "app/bar/BarPowerTile.h"
#include "app/bar/BarSessionTile.h"
#include "app/bar/BarSmartTile.h"
#include "app/bar/BarSoundTile.h"
#include "app/focus/FocusCycleController.h"
#include "app/panel/PanelServices.h"
#include "app/bar/BarButtonStyle.h"
#include "platform/players/SimulatedPlayers.h"
#include "app/shell/readings/PowerHardware.h"
#include "platform/power/Power.h"
#include "shared/TileDates.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/LevelSlider.h"

#include "tests/bar/BarFixture.h"
#include "tests/music/FakePlayer.h"
#include "tests/support/OpenedLinks.h"

#include <QBuffer>
#include <QFileDialog>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

using namespace vesk;
using namespace vesk::test;
using M = DesktopBarModule;
using platform::workspace::RunningApplication;

namespace {

// Renders are checked by reading pixels, so the grab is converted to ARGB32 to give them one known
// format whatever the platform delivers. The returned image is measured in device pixels: a caller
// that works from widget coordinates has to multiply by devicePixelRatio before it reads a colour.
QImage render(QWidget& widget, const QString& name)
{
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(renderPath(name));
    return image;
}

// Compares red, green and blue one by one, so with the default tolerance a channel that is 16 off
// still matches and one that is 17 off does not. Alpha takes no part: a transparent pixel can
// match an opaque colour, and a caller to whom that matters tests alpha itself.
bool near(QColor a, QColor b, int tolerance = 16)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Builds the description of an internal battery that is not charging. The maximum capacity is 100,
// so the current capacity reads directly as a percentage.
platform::power::Description battery(std::optional<int> percent, const QString& source)
{
    namespace key = platform::power::key;
    platform::power::Description d{{key::transportType, platform::power::internalTransport}, {key::maxCapacity, 100},
        {key::isCharging, false}, {key::powerSourceState, source}};
    // Without a percentage the key is left out rather than set to 0, because a battery that
    // reports no level must read as unavailable and not as empty.
    if (percent)
        d.insert(key::currentCapacity, *percent);
    return d;
}

// Encodes a small red picture in memory, so the music tile gets artwork bytes that really decode,
// with no image file needed beside the test.
QByteArray png()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Puts a bar of chosen modules on the screen and gives typed access to its tiles. A test calls
// barWith first, fetches its tile, then changes the model or the simulated backends and reads the
// tile again. What the panel is asked to open collects in opened.
class BarTiles : public BarFixture {
protected:
    // Can be called again within a test: the model stays, but the panel and with it the bar, the
    // face and the tiles are made anew. References taken from an earlier call are then dead and
    // have to be fetched again.
    DesktopBarFace& barWith(std::vector<M> modules,
        DesktopBarOrientation orientation = DesktopBarOrientation::horizontal, std::vector<AppShortcut> pins = {})
    {
        // The configuration has to be in the defaults before installBar, because the controller
        // takes what they hold when it is made. The shown helper also turns the bar on, as its
        // edit starts from an enabled configuration.
        store(shown([&](DesktopBarConfiguration& c) {
            c.modules = modules;
            c.orientation = orientation;
            c.pins = pins;
        }));
        installBar();
        // The panel gets a callback that notes the requested module, so a test can tell where a
        // click leads without a dashboard window. It follows installBar because that call creates
        // the panel.
        panel->install(*model, [this](Module m) { opened.push_back(m); });
        settle();
        return bar().window()->face();
    }

    template <typename T>
    T& tile(M module)
    {
        // A module that is not on the bar, or a tile of another type, gives null here. The throw
        // ends the test with a message, so callers can hold a plain reference with no check of
        // their own.
        T* found = bar().window()->face().tileOf<T>(module);
        if (!found)
            throw std::runtime_error("no tile");
        return *found;
    }

    // Hands a reading straight to the services, past the players and their worker, so a test
    // decides exactly what the tile sees. The settle lets the change reach the tile before the
    // next check.
    void play(MusicAccess access, NowPlaying reading)
    {
        model->services().updateMusic(access, reading, false);
        settle();
    }

    // Grows over the whole test and is not emptied by barWith. A test that checks a second click
    // has to clear it or expect both entries.
    std::vector<Module> opened;
};

TEST_F(BarTiles, TheAppsTileShowsThreeAndItsPopupListsEvery)
{
    DesktopBarFace& face = barWith({M::apps});
    auto& apps = tile<BarAppsTile>(M::apps);
    // With neither pins nor running applications there are no app buttons, yet the overflow button
    // stays, since its popup is the way to pin the first one.
    EXPECT_TRUE(apps.buttons().empty());
    EXPECT_TRUE(apps.overflowButton()->isVisibleTo(&apps));
    EXPECT_EQ(apps.overflowButton()->toolTip(), "Applications");
    apps.overflowButton()->click();
    ASSERT_TRUE(face.appsMenu());
    ASSERT_TRUE(apps.popup());
    EXPECT_TRUE(apps.popup()->isVisible());
    EXPECT_FALSE(apps.popupList()->isVisibleTo(apps.popup())) << "no list and no divider without apps";
    const auto pinRow = apps.popup()->findChild<BarMenuRow*>(QStringLiteral("bar-apps-pin"));
    ASSERT_TRUE(pinRow);
    EXPECT_EQ(pinRow->title(), "Pin application…");
    render(*apps.popup(), QStringLiteral("bar-apps-popup-empty"));
    // Choosing the pin row does two things in turn: it closes the popup and opens the file picker.
    // The picker is closed again below so that it does not stay open through the rest of the test.
    pinRow->click();
    EXPECT_FALSE(face.appsMenu());
    ASSERT_TRUE(bar().picker());
    bar().picker()->close();

    // Five rows take 140, which is 28 each. At that rate eight rows would need 224, more than the
    // 216 the list is given, so the second case has to scroll and the first must not.
    struct Case {
        int count;
        int listHeight;
        bool scrolls;
    };
    for (const Case c : {Case{5, 140, false}, Case{8, 216, true}}) {
        std::vector<RunningApplication> list;
        for (int i = 0; i < c.count; ++i)
            list.push_back({QStringLiteral("app%1.desktop").arg(i), QStringLiteral("App %1").arg(i), false});
        // The checks follow without a settle, so the tile has to take over a new list of
        // applications within this call.
        running.setApplications(list);
        ASSERT_EQ(apps.buttons().size(), 3u) << c.count;
        EXPECT_EQ(apps.buttons()[2]->app().id, "app2.desktop");
        face.setAppsMenu(true);
        ASSERT_EQ(apps.rows().size(), std::size_t(c.count));
        EXPECT_EQ(apps.rows().back()->app().id, QStringLiteral("app%1.desktop").arg(c.count - 1));
        EXPECT_EQ(apps.popupList()->height(), c.listHeight);
        EXPECT_EQ(apps.popupList()->verticalScrollBar()->maximum() > 0, c.scrolls) << c.count;
        render(*apps.popup(), QStringLiteral("bar-apps-popup-%1").arg(c.count));
        face.setAppsMenu(false);
    }

    // A row closes the popup before the app comes forward.
    face.setAppsMenu(true);
    // Records how many applications had been activated at the moment the popup reported its
    // change, with 99 standing for a report that it opened. The single 0 expected below therefore
    // proves two things: the popup reported one change, a closing, and at that moment nothing had
    // been activated.
    std::vector<std::size_t> activatedWhenClosed;
    QObject::connect(&face, &DesktopBarFace::appsMenuChanged, &face,
        [&](bool shown) { activatedWhenClosed.push_back(shown ? 99 : running.activated().size()); });
    apps.rows()[4]->click();
    EXPECT_EQ(activatedWhenClosed, std::vector<std::size_t>{0});
    EXPECT_EQ(running.activated(), std::vector<QString>{"app4.desktop"});

    // One button per id, kept as the list changes order.
    BarAppButton* second = apps.buttons()[1];
    // The new list names app1 first, but the buttons stand in order of name, so Aardvark goes
    // before App 1 and app1 keeps the second place. Comparing pointers shows that its button was
    // kept and not replaced by an equal one.
    running.setApplications({{"app1.desktop", "App 1", false}, {"zz.desktop", "Aardvark", false}});
    ASSERT_EQ(apps.buttons().size(), 2u);
    EXPECT_EQ(apps.buttons()[1], second);
}

TEST_F(BarTiles, MarksFollowTheAppAndTheFinishAndTheMenuPinsOrUnpins)
{
    // One application is frontmost, one merely runs, and the pin added below does not run, which
    // gives the three states a mark can show. The pin takes the first place and the running ones
    // follow.
    running.setApplications({{"front.desktop", "Front", true}, {"run.desktop", "Run", false}});
    barWith({M::apps}, DesktopBarOrientation::horizontal, {{"firefox.desktop", "Firefox"}});
    auto& apps = tile<BarAppsTile>(M::apps);
    ASSERT_EQ(apps.buttons().size(), 3u);
    BarAppButton* pinned = apps.buttons()[0];
    BarAppButton* front = apps.buttons()[1];
    BarAppButton* run = apps.buttons()[2];
    EXPECT_EQ(front->app().id, "front.desktop");
    EXPECT_EQ(pinned->toolTip(), "Firefox");
    EXPECT_EQ(pinned->accessibleName(), "Firefox");
    EXPECT_EQ(pinned->markWidth(), 3);
    EXPECT_EQ(pinned->markColor().alpha(), 0) << "a clear dot keeps the icon in place";
    EXPECT_EQ(run->markWidth(), 3);
    EXPECT_EQ(run->markColor(), BarTileContext::silver());
    EXPECT_EQ(front->markWidth(), 9);
    // The same button is checked under both finishes, so the mark has to change colour when the
    // finish does and not keep the one it was made with.
    for (const auto finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        model->setFinish(finish);
        settle();
        EXPECT_EQ(front->markColor(), signal(finish));
        const QImage image = render(*front, QStringLiteral("bar-app-frontmost-") + json::rawText(finish));
        // The button's content is 34 high and centred, and the mark lies near its lower edge. In a
        // button 40 high the content starts at 3, so the sample is taken at 35.5, which becomes 71
        // in an image with a pixel ratio of 2.
        const double top = (front->height() - 34) / 2.0;
        const QColor mark =
            image.pixelColor(image.width() / 2, static_cast<int>((top + 32.5) * image.devicePixelRatio()));
        EXPECT_TRUE(near(mark, signal(finish))) << mark.name().toStdString();
    }

    // The caller owns the menu that makeContextMenu returns, so it is held in a unique_ptr. Both
    // menus are made before either acts, as triggering the first removes the pinned button.
    std::unique_ptr<QMenu> menu(pinned->makeContextMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Unpin Firefox");
    std::unique_ptr<QMenu> other(run->makeContextMenu());
    EXPECT_EQ(other->actions()[0]->text(), "Pin Run");
    menu->actions()[0]->trigger();
    settle();
    // Reads the configuration back from the defaults, so this proves that the change was saved and
    // not just shown. From here on the pointer to the pinned button must not be used.
    EXPECT_TRUE(stored()->pins.empty());
    ASSERT_EQ(apps.buttons().size(), 2u) << "an unpinned app that does not run leaves the tile";
    other->actions()[0]->trigger();
    EXPECT_EQ(stored()->pins, (std::vector<AppShortcut>{{"run.desktop", "Run"}}));
}

TEST_F(BarTiles, TheClockTurnsAtTheMinuteAndTheDayAtMidnight)
{
    // Builds dates in local time, as that is what the clock tile shows. A date in UTC would put
    // midnight at another hour on most machines.
    const auto local = [](int day, int hour, int minute, int second) {
        return Date::fromQDateTime(QDateTime(QDate(2026, 3, day), QTime(hour, minute, second)));
    };
    // The wall clock is set before the bar exists so that the tile starts from this time. Starting
    // at 23:59:10, the 49 seconds below lead to 23:59:59 and the 2 after them to 00:00:01, which
    // crosses the minute and the day in one step.
    clock.setWall(local(1, 23, 59, 10));
    barWith({M::clock});
    auto& clockTile = tile<BarClockTile>(M::clock);
    const CalendarContext calendar = CalendarContext::current();
    // The expected day comes from the same formatter and calendar as the machine running the test,
    // so no language is assumed. Noon keeps the date well away from either midnight.
    const QString sunday = TileDates::format(local(1, 12, 0, 0), "EEEd", calendar);
    const QString monday = TileDates::format(local(2, 12, 0, 0), "EEEd", calendar);
    // If both days gave the same text, the check after midnight would pass even for a tile that
    // never changed.
    ASSERT_NE(sunday, monday);
    EXPECT_EQ(clockTile.dayText(), sunday);
    const QString late = clockTile.timeText();
    EXPECT_TRUE(late.contains(QStringLiteral("59"))) << late.toStdString();
    EXPECT_EQ(clockTile.button()->toolTip(), "Open calendar");
    advance(49);
    EXPECT_EQ(clockTile.timeText(), late) << "nothing moves within the minute";
    advance(2);
    EXPECT_NE(clockTile.timeText(), late);
    EXPECT_TRUE(clockTile.timeText().contains(QStringLiteral("00"))) << clockTile.timeText().toStdString();
    EXPECT_EQ(clockTile.dayText(), monday);
    clockTile.button()->click();
    EXPECT_EQ(opened, std::vector<Module>{Module::calendar});
}

TEST_F(BarTiles, TheMusicTileFollowsTheReading)
{
    barWith({M::music});
    auto& music = tile<BarMusicTile>(M::music);
    // The reading is stamped with the current continuous time, so the elapsed seconds count from
    // now. A playing track moves on from there as the manual clock advances.
    const auto reading = [this](std::optional<double> duration, double elapsed, bool playing) {
        NowPlaying n;
        n.title = QStringLiteral("Blue in Green");
        n.artist = QStringLiteral("Miles Davis");
        n.duration = duration;
        n.elapsed = elapsed;
        n.isPlaying = playing;
        n.sampledAt = clock.continuous();
        return n;
    };
    // The full bar is 29 wide. At 100 of 200 seconds it fills 14.5; at 500 the share is held at 1
    // and gives 29; at -5 it is held at 0. A missing duration and one of 0 both hide the bar,
    // since there is no share to work out.
    struct Case {
        const char* what;
        std::optional<double> duration;
        double elapsed;
        bool bar;
        double width;
    };
    for (const Case& c : {Case{"no duration", std::nullopt, 10, false, 0}, Case{"a duration of 0", 0.0, 10, false, 0},
             Case{"half way", 200.0, 100, true, 14.5}, Case{"past the end", 200.0, 500, true, 29},
             Case{"before the start", 200.0, -5, true, 0}}) {
        play(MusicAccess::connected, reading(c.duration, c.elapsed, false));
        EXPECT_EQ(music.positionBar()->isVisibleTo(&music), c.bar) << c.what;
        EXPECT_DOUBLE_EQ(music.positionBar()->fillWidth(), c.width) << c.what;
    }
    EXPECT_EQ(music.title()->text(), "Blue in Green");
    EXPECT_TRUE(music.artist()->isVisibleTo(&music));
    auto* toggle = music.transport(PlaybackAction::Transport::toggle);
    EXPECT_EQ(toggle->accessibleName(), "Play");
    EXPECT_EQ(toggle->toolTip(), "Play");
    EXPECT_EQ(music.transport(PlaybackAction::Transport::previous)->accessibleName(), "Previous track");
    EXPECT_EQ(music.transport(PlaybackAction::Transport::next)->toolTip(), "Next track");
    // Paused, the bar stands still; playing, it is redrawn when one more pixel fills, at most once a
    // second: a 10-second track fills about three a second, a 200-second one one every 6.9 s.
    advance(5);
    // The five readings above moved the bar without adding to this count, so it covers just the
    // redraws that the passing of time causes.
    EXPECT_EQ(music.positionBar()->redraws(), 0);
    struct Pace {
        double duration;
        double seconds;
        int fewest;
        int most;
    };
    // A 10-second track fills 2.9 pixels a second, so the limit of one redraw a second rules and 5
    // seconds give 4 or 5. A 200-second track fills 0.145 a second: 5 seconds bring at most one
    // new pixel, and 70 seconds bring about 10. The range of one allows for where in a pixel or a
    // second the count starts.
    for (const Pace& p : {Pace{10, 5, 4, 5}, Pace{200, 5, 0, 1}, Pace{200, 70, 9, 10}}) {
        play(MusicAccess::connected, reading(p.duration, p.duration / 2, true));
        EXPECT_EQ(toggle->accessibleName(), "Pause");
        const int before = music.positionBar()->redraws();
        const double width = music.positionBar()->shownWidth();
        advance(p.seconds);
        const int redraws = music.positionBar()->redraws() - before;
        EXPECT_GE(redraws, p.fewest) << p.duration << " s over " << p.seconds << " s";
        EXPECT_LE(redraws, p.most) << p.duration << " s over " << p.seconds << " s";
        // What is painted is the fill rounded down to whole pixels, so 14.5 shows as 14. The line
        // below ties the two together: a redraw without growth would be wasted, and growth without
        // a redraw would leave the bar behind.
        EXPECT_DOUBLE_EQ(music.positionBar()->shownWidth(), std::floor(music.positionBar()->fillWidth()));
        EXPECT_EQ(music.positionBar()->shownWidth() > width, redraws > 0);
    }
    // Unseen (the bar hidden while the screens sleep), it is not redrawn; seen again, it stands where
    // the track is and moves on.
    play(MusicAccess::connected, reading(10, 5, true));
    // The bar hides with the screens. The 3 seconds that pass meanwhile take the track from 5 to 8
    // of 10 seconds, so on waking the fill is 23.2 and the bar must show 23 at once, before its
    // next timed redraw.
    wake.sleepScreens();
    ASSERT_FALSE(bar().window()->isVisible());
    const int hidden = music.positionBar()->redraws();
    advance(3);
    EXPECT_EQ(music.positionBar()->redraws(), hidden);
    wake.wakeScreens();
    ASSERT_TRUE(bar().window()->isVisible());
    EXPECT_DOUBLE_EQ(music.positionBar()->shownWidth(), std::floor(music.positionBar()->fillWidth()));
    advance(1.5);
    EXPECT_GT(music.positionBar()->redraws(), hidden);

    // An empty artist shows no line; artwork that does not decode shows the disc.
    auto withArt = reading(200.0, 0, false);
    // The artist is present but empty here, which is another case than no artist at all; both must
    // leave the line out.
    withArt.artist = QString();
    withArt.artwork = QByteArray("not an image");
    play(MusicAccess::connected, withArt);
    EXPECT_FALSE(music.artist()->isVisibleTo(&music));
    EXPECT_TRUE(music.artworkImage().isNull());
    withArt.artwork = png();
    play(MusicAccess::connected, withArt);
    EXPECT_FALSE(music.artworkImage().isNull());

    // Not connected: no artist, no transport, "Connect player" leading to the music section.
    auto unnamed = reading(std::nullopt, 0, false);
    // With no title in the reading, the tile falls back on the title the services give for the
    // chosen music source.
    unnamed.title.reset();
    play(MusicAccess::denied, unnamed);
    EXPECT_TRUE(music.connectButton()->isVisibleTo(&music));
    EXPECT_FALSE(toggle->isVisibleTo(&music));
    EXPECT_FALSE(music.artist()->isVisibleTo(&music));
    EXPECT_EQ(music.title()->text(), model->services().musicTitle(model->services().musicSource()));
    EXPECT_TRUE(music.artworkImage().isNull()) << "artwork only while connected";
    // The connect button and the artwork lead to the same place, so opened holds the music module
    // twice.
    music.connectButton()->click();
    music.artwork()->click();
    EXPECT_EQ(opened, (std::vector<Module>{Module::music, Module::music}));
}

// The desktop's music player behind the simulated players, playing a 200-second song, for a model
// made with music.
class BarMusic : public BarTiles {
protected:
    // Builds its own model, since the one from make() has no players. It has to exist before
    // barWith, because makeBar makes a model when it finds none. The player's answers are filled
    // in first, so they are there from the first event on.
    BarMusic()
    {
        using platform::players::Descriptor;
        using platform::players::four;
        player.set(QStringLiteral("app/pPlS"), Descriptor::enumerated(four("kPSP")));
        player.set(QStringLiteral("track/pnam"), Descriptor::text(QStringLiteral("Song")));
        player.set(QStringLiteral("track/pDur"), Descriptor::real(200));
        player.set(QStringLiteral("app/pPos"), Descriptor::real(30));
        workspace.install(QStringLiteral("org.gnome.Rhythmbox3.desktop"), QStringLiteral("Rhythmbox"));
        // Events sent to the simulated application are passed on to the fake player, which keeps
        // them in its sent list for the test to count.
        simulated.addPlayer(QStringLiteral("org.gnome.Rhythmbox3"), 4242, [this](const auto& e) { return player(e); });
        VeskModel::Platform backends{clock, executor, *defaults, hardware, power, performance, network, volumes,
            widgets, ModelFixture::store, VeskSnapshot::groupID()};
        backends.players = &simulated;
        backends.workspace = &workspace;
        // Music work gets a queue of its own, apart from the executor. It runs when the test
        // drains it, so a command can be held under way for as long as the test needs.
        backends.musicActor = &actor;
        model = std::make_unique<VeskModel>(std::move(backends));
    }
    // The model holds the players and the worker: it goes first.
    ~BarMusic() override
    {
        // The members of this class are destroyed before the base destructor runs, and the panel
        // would otherwise live until then. It goes before the model because it was installed on
        // it.
        panel.reset();
        model.reset();
    }

    platform::players::SimulatedPlayers simulated;
    platform::executor::QueuedExecutor actor;
    FakePlayer player;
};

// The transport waits while a command is under way and comes back once the player answered.
TEST_F(BarMusic, TheTransportWaitsWhileThePlayerIsBusy)
{
    // The choice of player is stored before the bar is made, and the test stops if the write
    // fails, as the later checks would then fail for an unrelated reason.
    ASSERT_TRUE(ModelFixture::store.write(
        MusicSourceSelection{MusicSource::appleMusic, true}, DesktopMusicStore::Key::musicSourceSelection));
    barWith({M::music});
    auto& music = tile<BarMusicTile>(M::music);
    PanelServices& services = model->services();
    services.applySelection({MusicSource::appleMusic, true});
    services.refresh();
    // The refresh leaves its work in the music queue. Draining runs it and settling brings the
    // result to the tile; without both, the tile would not yet show the song.
    actor.drain();
    settle();
    ASSERT_EQ(services.musicAccess(), MusicAccess::connected);
    ASSERT_EQ(music.title()->text(), "Song");
    const std::vector<BarButton*> transport{music.transport(PlaybackAction::Transport::previous),
        music.transport(PlaybackAction::Transport::toggle), music.transport(PlaybackAction::Transport::next)};
    for (BarButton* button : transport)
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // The click queues the command, and as nothing drains the queue yet, the services stay busy
    // and all three buttons can be seen disabled.
    music.transport(PlaybackAction::Transport::toggle)->click();
    ASSERT_TRUE(services.musicBusy());
    for (BarButton* button : transport)
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    music.transport(PlaybackAction::Transport::next)->click(); // refused while busy
    // Each round lets the worker run and then moves the clock by one poll interval, so the
    // services can notice the answer. The limit of 20 rounds turns a command that never ends into
    // a failed check below instead of a test that hangs.
    for (int i = 0; i < 20 && services.musicBusy(); ++i) {
        actor.drain();
        advance(PanelServices::commandPoll);
    }
    ASSERT_FALSE(services.musicBusy());
    for (BarButton* button : transport)
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    // Counts the events of one kind that reached the player. The toggle must have arrived once and
    // the next track not at all, which shows that the click made while busy was dropped and not
    // kept for later.
    const auto sent = [&](const char* id) {
        return std::ranges::count_if(
            player.sent, [id](const auto& e) { return e.eventID == platform::players::four(id); });
    };
    EXPECT_EQ(sent("PlPs"), 1);
    EXPECT_EQ(sent("Next"), 0);
}

// A vertical bar is narrow, so the title gets two lines in a small size and the artist gives up
// its place although the reading has one. The transport stays.
TEST_F(BarTiles, TheVerticalMusicTileWrapsTheTitleWithoutArtist)
{
    barWith({M::music}, DesktopBarOrientation::vertical);
    auto& music = tile<BarMusicTile>(M::music);
    NowPlaying n;
    n.title = QStringLiteral("A rather long title that needs two lines");
    n.artist = QStringLiteral("Someone");
    play(MusicAccess::connected, n);
    EXPECT_EQ(music.title()->lines(), 2);
    EXPECT_EQ(music.title()->style().size, 9);
    EXPECT_TRUE(music.title()->isVisibleTo(&music));
    EXPECT_FALSE(music.artist()->isVisibleTo(&music));
    EXPECT_TRUE(music.transport(PlaybackAction::Transport::next)->isVisibleTo(&music));
}

TEST_F(BarTiles, TheSoundTileShowsTheLevelAndSetsItOnlyForTheUser)
{
    make();
    const auto speakers = addOutput(QStringLiteral("Speakers"), 0.42f);
    model->startObservingAudioOutput();
    settle();
    barWith({M::sound});
    auto& sound = tile<BarSoundTile>(M::sound);
    EXPECT_EQ(sound.levelText(), "42%");
    EXPECT_EQ(sound.slider()->objectName(), "bar-volume");
    EXPECT_EQ(sound.slider()->accessibleName(), "Output volume");
    EXPECT_TRUE(sound.slider()->isEnabled());
    EXPECT_TRUE(sound.muteButton()->isEnabled());
    EXPECT_EQ(sound.muteButton()->accessibleName(), "Mute");

    // The level the device reports moves the slider and writes nothing.
    const auto writes = volumeWrites().size();
    // Changing the property is silent by itself; the fire call below is what tells the model, as a
    // device would when its volume is turned elsewhere.
    audio.setProperty(speakers, platform::audio::address::virtualMainVolume, 0.3f, true);
    audio.fire(speakers, {platform::audio::address::virtualMainVolume});
    settle();
    EXPECT_EQ(sound.levelText(), "30%");
    // The slider counts in thousandths, so a level of 0.3 stands at 300. The number of writes must
    // not change, or a level that came from the device would be sent back to it.
    EXPECT_EQ(sound.slider()->value(), 300);
    EXPECT_EQ(volumeWrites().size(), writes);

    // The text rounds thousandths to whole percent with halves going up: 996 is 99.6 and shows
    // 100%, 5 is 0.5 and shows 1%, 4 is 0.4 and shows 0%. The text is read with no settle, so it
    // has to follow the slider at once.
    for (const auto& [value, text] : std::vector<std::pair<int, QString>>{{996, "100%"}, {5, "1%"}, {4, "0%"}}) {
        sound.slider()->setValue(value);
        EXPECT_EQ(sound.levelText(), text) << value;
    }
    sound.muteButton()->click();
    settle();
    EXPECT_EQ(sound.muteButton()->accessibleName(), "Unmute");
}

TEST_F(BarTiles, TheSoundTileDisablesWhatTheOutputCannotChange)
{
    using namespace platform::audio::address;
    const auto fixed = audio.addDevice(QStringLiteral("hdmi"), QStringLiteral("HDMI"));
    // The last argument tells whether the property can be set. With false for both volume and
    // mute, the device still reports a level but the tile must disable both controls.
    audio.setProperty(fixed, virtualMainVolume, 0.8f, false);
    audio.setProperty(fixed, mute, quint32(0), false);
    switchDefault(fixed);
    make().startObservingAudioOutput();
    settle();
    barWith({M::sound});
    auto& sound = tile<BarSoundTile>(M::sound);
    EXPECT_FALSE(sound.slider()->isEnabled());
    EXPECT_FALSE(sound.muteButton()->isEnabled());
    EXPECT_EQ(sound.levelText(), "80%") << "a fixed level still shows";
    render(bar().window()->face(), QStringLiteral("bar-sound-fixed"));

    // Without an output: the dash and a slider at 0.
    panel.reset();
    // This second model is not told to observe the audio output, so the tile has no level to show.
    // The panel goes first because it was installed on the model being replaced, and the sound
    // reference above dies with it.
    make();
    barWith({M::sound});
    auto& none = tile<BarSoundTile>(M::sound);
    EXPECT_EQ(none.levelText(), "—");
    EXPECT_EQ(none.slider()->value(), 0);
}

TEST_F(BarTiles, ThePowerRingReadsTheBattery)
{
    barWith({M::power});
    // This name hides the fixture's simulated power source, which is why the loop below reaches
    // that one through this.
    auto& power = tile<BarPowerTile>(M::power);
    EXPECT_EQ(power.button()->accessibleName(), "Battery unavailable");
    EXPECT_EQ(power.button()->toolTip(), "Power");
    EXPECT_EQ(power.percentText(), "—");

    struct Case {
        std::optional<int> percent;
        QString label;
        QString text;
        double fraction;
    };
    // A level of 82 out of 100 fills 0.82 of the ring. When the level is missing the ring is empty
    // and shows a dash, but the tooltip still says that the computer runs on battery, as the
    // source is known without it.
    for (const Case& c :
        {Case{82, "Battery 82 percent", "82", 0.82}, Case{std::nullopt, "Battery unavailable", "—", 0}}) {
        this->power.setSources(std::vector<std::optional<platform::power::Description>>{
            battery(c.percent, platform::power::batteryPower)});
        startLoop();
        model->setDashboardActive(false);
        EXPECT_EQ(power.button()->accessibleName(), c.label);
        EXPECT_EQ(power.button()->toolTip(), "On battery");
        EXPECT_EQ(power.percentText(), c.text);
        EXPECT_DOUBLE_EQ(power.fraction(), c.fraction);
    }
    power.button()->click();
    EXPECT_EQ(opened, std::vector<Module>{Module::power});
}

TEST_F(BarTiles, TheSessionTileFollowsTheFocusCycle)
{
    barWith({M::session});
    auto& session = tile<BarSessionTile>(M::session);
    FocusCycleController& focus = model->focusCycle();
    EXPECT_EQ(session.stageText(), "Session");
    EXPECT_EQ(session.statusText(), "Set up");
    EXPECT_FALSE(session.statusSignal());
    EXPECT_EQ(session.button()->toolTip(), "Desk Sessions");

    ASSERT_TRUE(focus.startCycle());
    settle();
    EXPECT_EQ(session.statusText(), "25:00");
    EXPECT_TRUE(session.statusSignal());
    // After 61.5 of 1500 seconds, 1438.5 are left. The countdown rounds up to 1439, which is
    // 23:59. The next step advances by exactly the remainder, so the break begins with its full
    // 5:00.
    advance(61.5);
    EXPECT_EQ(session.statusText(), "23:59") << "the countdown runs between the 15-second readings";
    advance(25 * 60 - 61.5);
    EXPECT_EQ(session.stageText(), "Break");
    EXPECT_EQ(session.statusText(), "5:00");
    advance(5 * 60);
    // The next focus stage does not start by itself when the break ends: the cycle waits as Ready
    // until it is resumed.
    EXPECT_EQ(session.statusText(), "Ready");
    focus.resume();
    settle();
    focus.pause();
    settle();
    EXPECT_EQ(session.statusText(), "Paused");
    focus.stop();
    settle();
    EXPECT_EQ(session.statusText(), "Set up");

    // The countdown's own text above an hour, and what is left of a second.
    EXPECT_EQ(BarSessionTile::countdown(3600), "1:00:00");
    EXPECT_EQ(BarSessionTile::countdown(3601), "1:00:01");
    // A part of a second counts as a whole one, so 59.2 becomes 60 and reads 1:00, and the
    // countdown does not reach 0:00 early. A time already past is held at zero.
    EXPECT_EQ(BarSessionTile::countdown(59.2), "1:00");
    EXPECT_EQ(BarSessionTile::countdown(-3), "0:00");

    session.button()->click();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::sessions);
}

TEST_F(BarTiles, TheSmartTileTakesTheFirstRuleThatApplies)
{
    // The choice is worked out from the inputs and this date alone, so the cases need neither a
    // bar nor a running clock.
    const Date now = Date::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    // The start and end are seconds from now, so a negative start is an event already running.
    const auto event = [&](const QString& title, double from, double to, std::optional<QString> link = {}) {
        AgendaEvent e;
        e.title = title;
        e.start = now.adding(from);
        e.end = now.adding(to);
        e.meetingURL = link;
        return e;
    };
    const auto onBattery = [](int percent, QString state = PowerHardware::onBattery) {
        Battery b;
        b.percent = percent;
        b.state = state;
        return b;
    };
    using A = BarSmartChoice::Action;
    const QString link = QStringLiteral("https://meet.example.com/abc-defg-hij");
    struct Case {
        const char* what;
        BarSmartInputs in;
        QString symbol;
        QString kicker;
        QString title;
        A action;
    };
    // Each case names just the inputs it is about. The default module list has no music tile,
    // which is what lets a playing track be chosen at all.
    const auto in = [](std::vector<AgendaEvent> agenda, std::optional<Battery> battery = std::nullopt,
                        std::optional<FocusSession> session = std::nullopt, std::vector<M> modules = {M::smart},
                        bool playing = false, std::optional<QString> title = std::nullopt) {
        BarSmartInputs inputs;
        inputs.agenda = std::move(agenda);
        inputs.battery = battery;
        inputs.session = session;
        inputs.modules = std::move(modules);
        inputs.musicPlaying = playing;
        inputs.trackTitle = title;
        return inputs;
    };
    // The cases sit on both sides of each limit. An event 600 seconds ahead counts and one at 601
    // does not; 20% on battery counts and 21% does not, nor does 5% while charging. The remaining
    // time rounds up, so 90 seconds read as 2 min. Music needs a title and no music tile on the
    // bar. When nothing applies, the tile offers to set up a session.
    const std::vector<Case> cases{
        {"600 s ahead", in({event("Stand-up", 600, 1200)}), "calendar", "UP NEXT", "Stand-up", A::calendar},
        {"601 s ahead", in({event("Stand-up", 601, 1200)}), "timer", "DESK SESSION", "Set up a session", A::sessions},
        {"started 5 minutes ago", in({event("Review", -300, 600)}), "calendar", "ON NOW", "Review", A::calendar},
        {"two running, the later linked", in({event("First", -600, 600), event("Second", -60, 600, link)}), "calendar",
            "ON NOW", "Second", A::meetingLink},
        {"a meeting beats 5 % on battery", in({event("Sync", 60, 600)}, onBattery(5)), "calendar", "UP NEXT", "Sync",
            A::calendar},
        {"20 % on battery", in({}, onBattery(20)), "battery.25percent", "ON BATTERY", "20% remaining", A::power},
        {"21 % on battery", in({}, onBattery(21)), "timer", "DESK SESSION", "Set up a session", A::sessions},
        {"5 % charging", in({}, onBattery(5, "Charging")), "timer", "DESK SESSION", "Set up a session", A::sessions},
        {"90 s in Deep work",
            in({}, std::nullopt,
                FocusSession{now.adding(-60), now.adding(90), QStringLiteral("Deep work"), std::nullopt}),
            "timer", "DEEP WORK", "2 min left", A::sessions},
        {"a session without a desk",
            in({}, std::nullopt, FocusSession{now.adding(-60), now.adding(1500), std::nullopt, std::nullopt}), "timer",
            "FOCUS", "25 min left", A::sessions},
        {"music off the bar", in({}, std::nullopt, std::nullopt, {M::apps, M::smart}, true, QStringLiteral("So What")),
            "waveform", "PLAYING", "So What", A::music},
        {"music on the bar", in({}, std::nullopt, std::nullopt, {M::music, M::smart}, true, QStringLiteral("So What")),
            "timer", "DESK SESSION", "Set up a session", A::sessions},
        {"playing without a title", in({}, std::nullopt, std::nullopt, {M::smart}, true), "timer", "DESK SESSION",
            "Set up a session", A::sessions},
        {"nothing", in({}), "timer", "DESK SESSION", "Set up a session", A::sessions},
    };
    for (const Case& c : cases) {
        const BarSmartChoice choice = BarSmartTile::choose(c.in, now);
        EXPECT_EQ(choice.symbol, c.symbol) << c.what;
        EXPECT_EQ(choice.kicker, c.kicker) << c.what;
        EXPECT_EQ(choice.title, c.title) << c.what;
        EXPECT_EQ(choice.action, c.action) << c.what;
    }
    // The loop does not compare links, so this one is checked by its place in the table, the case
    // with two running events. A case added above it would shift the index.
    EXPECT_EQ(BarSmartTile::choose(cases[3].in, now).link, QUrl(link));
}

TEST_F(BarTiles, TheSmartTileLeadsWhereItsChoiceSays)
{
    barWith({M::smart});
    auto& smart = tile<BarSmartTile>(M::smart);
    EXPECT_EQ(smart.button()->toolTip(), "Set up a session");
    EXPECT_EQ(smart.button()->accessibleName(), "DESK SESSION, Set up a session");
    smart.button()->click();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::sessions);
    // The sessions sheet belongs to the dashboard, so the click has to do both: choose the sheet
    // and open the dashboard at its overview.
    EXPECT_EQ(opened, std::vector<Module>{Module::overview});

    // A meeting link opens with the desktop's handler and the dashboard stays shut; without one
    // the dashboard opens at the calendar.
    OpenedLinks links({QStringLiteral("https")});
    // Drops the entry left by the click above, so that the list can show that the meeting link
    // opens nothing in the panel.
    opened.clear();
    BarSmartChoice meeting{"calendar", "ON NOW", "Review", BarSmartChoice::Action::meetingLink,
        QUrl(QStringLiteral("https://meet.example.com/abc-defg-hij"))};
    BarSmartTile::perform(meeting, *panel);
    EXPECT_EQ(links.links, QList<QUrl>{meeting.link});
    EXPECT_TRUE(opened.empty());
    // The link stays in the choice on purpose: the action alone decides, so the calendar opens and
    // the count of opened links remains 1.
    meeting.action = BarSmartChoice::Action::calendar;
    BarSmartTile::perform(meeting, *panel);
    EXPECT_EQ(opened, std::vector<Module>{Module::calendar});
    EXPECT_EQ(links.links.size(), 1);

    // Music playing off the bar: the tile follows at once with the last firing's date.
    NowPlaying n;
    n.title = QStringLiteral("So What");
    n.isPlaying = true;
    model->services().updateMusic(MusicAccess::connected, n, false);
    settle();
    EXPECT_EQ(smart.choice().kicker, "PLAYING");
    EXPECT_EQ(smart.button()->accessibleName(), "PLAYING, So What");
}

TEST_F(BarTiles, EveryTileRendersInBothOrientationsAndFinishes)
{
    addOutput(QStringLiteral("Speakers"), 0.42f);
    make().startObservingAudioOutput();
    power.setSources(
        std::vector<std::optional<platform::power::Description>>{battery(82, platform::power::batteryPower)});
    running.setApplications({{"front.desktop", "Front", true}, {"run.desktop", "Run", false}});
    // The model is shared by the four passes, but each makes a new bar, so the face and the tiles
    // are fetched again inside the loop.
    for (const auto orientation : desktopBar::orientations)
        for (const auto finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
            const QString name =
                QStringLiteral("bar-tiles-%1-%2").arg(json::rawText(orientation), json::rawText(finish));
            SCOPED_TRACE(name.toStdString());
            barWith({M::apps, M::clock, M::music, M::sound, M::power, M::session, M::smart}, orientation,
                {{"pinned.desktop", "Pinned"}});
            // The finish is set once the bar stands, so the render also depends on the tiles
            // following a change of finish.
            model->setFinish(finish);
            startLoop();
            NowPlaying n;
            n.title = QStringLiteral("Blue in Green");
            n.artist = QStringLiteral("Miles Davis");
            n.duration = 200;
            n.elapsed = 120;
            n.artwork = png();
            play(MusicAccess::connected, n);
            DesktopBarFace& face = bar().window()->face();
            const QImage image = render(face, name);
            ASSERT_FALSE(image.isNull());
            // The power ring's arc starts at the top in the signal colour.
            auto& powerTile = tile<BarPowerTile>(M::power);
            // The point lies 16 above the ring's centre, on the line of the arc, and 2 to the
            // right, just past where the arc starts. At 82 percent the arc surely covers it. It is
            // mapped to the face because the render shows the whole face and not the tile.
            const QPoint top = powerTile.mapTo(&face, QPoint(powerTile.width() / 2 + 2, powerTile.height() / 2 - 16));
            const double dpr = image.devicePixelRatio();
            EXPECT_TRUE(near(image.pixelColor(QPointF(top * dpr).toPoint()), signal(finish)))
                << image.pixelColor(QPointF(top * dpr).toPoint()).name().toStdString();
        }
}

TEST_F(BarTiles, TheSmartTileDrawsItsFiveFaces)
{
    using A = BarSmartChoice::Action;
    // These choices go straight to display, so each face is drawn without setting up the meeting,
    // battery, session or music that would lead to it.
    const std::vector<BarSmartChoice> faces{
        {"calendar", "UP NEXT", "Design review with the whole team", A::calendar, {}},
        {"battery.25percent", "ON BATTERY", "12% remaining", A::power, {}},
        {"timer", "DEEP WORK", "2 min left", A::sessions, {}},
        {"waveform", "PLAYING", "So What", A::music, {}},
        {"timer", "DESK SESSION", "Set up a session", A::sessions, {}},
    };
    for (const auto orientation : desktopBar::orientations) {
        barWith({M::smart}, orientation);
        auto& smart = tile<BarSmartTile>(M::smart);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            smart.display(faces[i]);
            const QImage image =
                render(smart, QStringLiteral("bar-smart-%1-%2").arg(json::rawText(orientation)).arg(i + 1));
            // The symbol in the signal colour stands at the leading end (above on a vertical bar).
            bool signalSeen = false;
            // On a horizontal bar just the left third is searched, so a signal colour further
            // right would not count. On a vertical bar the added width makes the first limit
            // larger than the image, so the whole width is searched. The alpha test leaves out
            // transparent pixels and faint edges, whose colour near would accept.
            for (int y = 0; y < image.height() && !signalSeen; ++y)
                for (int x = 0;
                     x < image.width() / 3 + (orientation == DesktopBarOrientation::vertical ? image.width() : 0)
                     && x < image.width() && !signalSeen;
                     ++x)
                    signalSeen =
                        qAlpha(image.pixel(x, y)) > 200 && near(image.pixelColor(x, y), signal(VeskFinish::graphite));
            EXPECT_TRUE(signalSeen) << i;
            EXPECT_EQ(smart.button()->accessibleName(), faces[i].kicker + ", " + faces[i].title);
        }
    }
}
