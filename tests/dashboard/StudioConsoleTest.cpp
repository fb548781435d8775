/*
 * Checks the studio console and the music section around it against a scripted player and
 * simulated sound outputs. A test usually installs the player, stores and applies the music
 * source, then builds the console in a window and compares what it shows with the state of the
 * services. The console, the section and the fixture all work on one model, so a state pushed into
 * its services shows up in views that are already open. Changes travel through queued work, so
 * settle() has to run between a change and the checks that depend on it. The later tests render
 * the views and compare pixels and palettes with the finish.
 */
#include "app/dashboard/MusicSection.h"
#include "app/dashboard/SpeakerGrille.h"
#include "app/dashboard/StudioConsole.h"
#include "app/music/MusicPersonalization.h"
#include "app/notch/SoundControls.h"
#include "app/panel/MusicSourceMenu.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PanelServices.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Dial.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/ViewEnvironment.h"
#include "tests/desktop-music/DesktopMusicFixture.h"
#include "tests/music/FakePlayer.h"
#include "tests/shared/design/ViewRender.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <QTest>

#include <algorithm>

using namespace vesk;

namespace {

// The desktop entry's id without its suffix: runPlayer adds ".desktop" when it installs the entry
// and uses the bare id for the running player.
const QString rhythmbox = QStringLiteral("org.gnome.Rhythmbox3");

// Adds a scripted player and the views under test to the desktop music fixture. The views stay
// null until a test builds them, so a test pays only for what it shows.
class StudioTest : public test::DesktopMusicFixture {
protected:
    StudioTest()
    {
        installed(false, true);
        settle();
    }
    ~StudioTest() override
    {
        // The section and the console are children of the window and are also owned here, so they
        // must go first. If the window went first it would delete them, and these pointers would
        // delete them again. The base's model outlives them, as a base is destroyed after the
        // derived part.
        section.reset();
        console.reset();
        window.reset();
    }

    PanelServices& services() const { return model->services(); }

    // The desktop's player installed and running; it knows a track when `title` is given.
    void runPlayer(
        const char* title, const QString& entry = rhythmbox, const QString& name = QStringLiteral("Rhythmbox"))
    {
        using platform::players::Descriptor;
        using platform::players::four;
        applications.install(entry + QStringLiteral(".desktop"), name);
        // The fake answers the player's events and records them in fake.sent, which commands()
        // counts. The callback holds this fixture, so it must not be called after the fixture is
        // gone.
        players.addPlayer(entry, 4242, [this](const platform::players::Event& e) { return fake(e); });
        fake.set(QStringLiteral("app/pPlS"), Descriptor::enumerated(four("kPSP")));
        // With a null title only the state and the position are set, which gives a player that is
        // connected but knows no track.
        if (title) {
            fake.set(QStringLiteral("track/pnam"), Descriptor::text(QString::fromUtf8(title)));
            fake.set(QStringLiteral("track/pArt"), Descriptor::text(QStringLiteral("Artist")));
            fake.set(QStringLiteral("track/pDur"), Descriptor::real(200));
        }
        fake.set(QStringLiteral("app/pPos"), Descriptor::real(30));
    }
    void connect(MusicSource source = MusicSource::appleMusic)
    {
        // The selection is both stored and applied, then the player is read and the result allowed
        // to arrive. A failed assertion leaves only this helper, not the test that called it, so
        // tests that rely on the connection assert musicAccess() themselves.
        ASSERT_TRUE(store.write(MusicSourceSelection{source, true}, Key::musicSourceSelection));
        services().applySelection({source, true});
        services().refresh();
        settle();
    }
    // The commands the player received: every event but the readings.
    long commands() const
    {
        // The count runs from the start of the test and never resets, so callers compare it with
        // an earlier count instead of with zero.
        return std::ranges::count_if(
            fake.sent, [](const auto& e) { return e.eventID != platform::players::four("getd"); });
    }

    StudioConsole& shown()
    {
        // The old console goes before its window is replaced, because assigning a new window
        // deletes the old one with its children. A reference returned by an earlier call is
        // dangling from here on.
        console.reset();
        window = std::make_unique<QWidget>();
        console = std::make_unique<StudioConsole>(*model, clock, &windows, window.get());
        // As tall as the console asks for, whichever body it shows.
        const int height = std::max(console->sizeHint().height(), 200);
        window->resize(820, height + 20);
        console->setGeometry(10, 10, 800, height);
        window->show();
        // An ASSERT would not compile here, since it returns nothing from a function that returns
        // a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return *console;
    }

    // isVisibleTo asks whether the part would show if the view did, so a part inside a hidden
    // container counts as hidden. A null part counts as hidden too.
    static bool shownIn(const QWidget& view, const QWidget* part) { return part && part->isVisibleTo(&view); }
    static bool grilleShown(const QWidget& view)
    {
        const auto* grille = view.findChild<SpeakerGrille*>();
        return grille && grille->isVisibleTo(&view);
    }

    test::FakePlayer fake;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<StudioConsole> console;
    std::unique_ptr<MusicSection> section;
};

} // namespace

TEST(StudioConsoleRules, TheBodyFollowsTheAccessAndWhetherATrackIsKnown)
{
    using Body = StudioConsole::Body;
    // The rule is static and needs no model. Access is decided first: for these five values a
    // known track changes nothing, and only a connected player makes the track matter.
    for (MusicAccess access : {MusicAccess::notConnected, MusicAccess::needsConsent, MusicAccess::denied,
             MusicAccess::notRunning, MusicAccess::unavailable}) {
        EXPECT_EQ(StudioConsole::bodyFor(access, true), Body::prompt);
        EXPECT_EQ(StudioConsole::bodyFor(access, false), Body::prompt);
    }
    EXPECT_EQ(StudioConsole::bodyFor(MusicAccess::connected, true), Body::playing);
    EXPECT_EQ(StudioConsole::bodyFor(MusicAccess::connected, false), Body::playButton);
}

TEST_F(StudioTest, APlayingTrackShowsTheStudioTileAndNoGrille)
{
    runPlayer("Song");
    connect();
    StudioConsole& c = shown();
    // Checked first, so that a failed connection is reported as such and not as a wrong body.
    ASSERT_EQ(services().musicAccess(), MusicAccess::connected);
    EXPECT_EQ(c.body(), StudioConsole::Body::playing);
    EXPECT_TRUE(shownIn(c, c.studioTile()));
    EXPECT_EQ(c.studioTile()->form(), MusicTile::Form::studio);
    EXPECT_EQ(c.studioTile()->surface(), MusicSurface::notch);
    EXPECT_FALSE(grilleShown(c));
    EXPECT_FALSE(shownIn(c, c.playButton()));

    // The player stops knowing a track: the same console turns to the listening room.
    services().updateMusic(MusicAccess::connected, NowPlaying(), false);
    settle();
    EXPECT_EQ(c.body(), StudioConsole::Body::playButton);
    EXPECT_TRUE(grilleShown(c));
}

TEST_F(StudioTest, AConnectedPlayerWithoutATrackOffersToPlayInIt)
{
    struct Case {
        const char* name;
        QString entry, entryName;
        MusicSource source;
        const char* button;
    };
    const std::vector<Case> cases{
        {"the desktop's player", rhythmbox, QStringLiteral("Rhythmbox"), MusicSource::appleMusic, "Play in Rhythmbox"},
        {"Spotify", QStringLiteral("spotify"), QStringLiteral("Spotify"), MusicSource::spotify, "Play in Spotify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No title, so the player connects without a track. The cases share one fixture, and each
        // installs its own entry on top of the earlier ones.
        runPlayer(nullptr, c.entry, c.entryName);
        connect(c.source);
        StudioConsole& view = shown();
        ASSERT_EQ(services().musicAccess(), MusicAccess::connected);
        EXPECT_EQ(view.body(), StudioConsole::Body::playButton);
        EXPECT_TRUE(grilleShown(view));
        ASSERT_TRUE(shownIn(view, view.playButton()));
        // The button's text carries the name given by the player's entry, not the entry's id.
        EXPECT_EQ(view.playButton()->text(), QString::fromUtf8(c.button));
        EXPECT_TRUE(view.playButton()->prominent());
        EXPECT_TRUE(view.playButton()->small());
        EXPECT_EQ(view.playButton()->symbol(), "play.fill");
        EXPECT_FALSE(shownIn(view, view.promptTile()));
        // Without this the first player would still be running while the second case connects.
        players.removePlayer(c.entry);
    }
}

TEST_F(StudioTest, OnePressSendsOneToggleAndTheButtonWaitsForIt)
{
    runPlayer(nullptr);
    connect();
    StudioConsole& c = shown();
    // Taken after connecting and showing, so whatever those steps sent is not charged to the
    // button.
    const long before = commands();
    c.playButton()->click();
    // Checked with no settle in between: the services turn busy and the button is disabled within
    // the click itself, which leaves no gap for a second press.
    EXPECT_TRUE(services().musicBusy());
    EXPECT_FALSE(c.playButton()->isEnabled());
    c.playButton()->click(); // disabled: nothing more is sent
    settle();
    EXPECT_EQ(commands(), before + 1);
    // The command ends once the readings stop waiting for it; the button is pressable again.
    for (int i = 0; i < 40 && services().musicBusy(); ++i)
        advance(PanelServices::commandPoll);
    EXPECT_FALSE(services().musicBusy());
    EXPECT_TRUE(c.playButton()->isEnabled());
}

TEST_F(StudioTest, EveryOtherStateShowsTheTilesConnectionPromptInTheListeningRoom)
{
    // One console passes through the five states, so each prompt replaces the one before it.
    StudioConsole& c = shown();
    for (MusicAccess access : {MusicAccess::notConnected, MusicAccess::needsConsent, MusicAccess::denied,
             MusicAccess::notRunning, MusicAccess::unavailable}) {
        SCOPED_TRACE(int(access));
        NowPlaying known;
        // A track left over from an earlier connection must not bring back the playing body, since
        // access is decided before the track.
        known.title = QStringLiteral("Stale title");
        services().updateMusic(access, known, false);
        settle();
        EXPECT_EQ(c.body(), StudioConsole::Body::prompt);
        EXPECT_TRUE(grilleShown(c));
        EXPECT_FALSE(shownIn(c, c.playButton()));
        ASSERT_TRUE(shownIn(c, c.promptTile()));
        EXPECT_EQ(c.promptTile()->form(), MusicTile::Form::graphite);
        // The services must also yield a setup for the prompt tile, or the room would have nothing
        // to offer.
        EXPECT_EQ(MusicTile::setupFor(services()).has_value(), true);
    }
}

TEST_F(StudioTest, TheOutputSideNamesTheDeviceAndTurnsOnlyWhenTheVolumeCanBeSet)
{
    StudioConsole& c = shown();
    // No device at all.
    EXPECT_EQ(c.deviceText(), "Output unavailable");
    // The tooltip carries the full device name, for which the label may be too narrow. With no
    // device it stays empty.
    EXPECT_EQ(c.findChild<QWidget*>(QStringLiteral("studio-device"))->toolTip(), QString());
    EXPECT_FALSE(c.dial()->adjustable());

    const QString longName = QStringLiteral("Living Room Receiver with a Very Long Name Indeed (HDMI 2)");
    const auto device = addOutput(longName);
    // A newly added output reaches the console only once the model has read the devices again.
    model->refresh();
    settle();
    EXPECT_EQ(c.deviceText(), longName);
    EXPECT_EQ(c.findChild<QWidget*>(QStringLiteral("studio-device"))->toolTip(), longName);
    EXPECT_TRUE(c.dial()->adjustable());

    // The device stops taking volume changes: the dial follows at once.
    using namespace platform::audio::address;
    audio.setProperty(device, virtualMainVolume, 0.8f, false);
    audio.fire(device, {virtualMainVolume});
    model->refresh();
    settle();
    // The model is checked before the dial, so a failure shows which of the two did not follow.
    EXPECT_FALSE(model->audio().adjustable);
    EXPECT_FALSE(c.dial()->adjustable());
}

TEST_F(StudioTest, TheTilesStopWhileTheWindowIsNotSeen)
{
    runPlayer("Song");
    connect();
    StudioConsole& c = shown();
    // The console and its tiles each keep their own visibility, so both are checked at each step,
    // the prompt tile included although it is not the one on show.
    EXPECT_TRUE(c.windowVisible());
    EXPECT_TRUE(c.studioTile()->windowVisible());
    windows.setSeen(*window, false); // minimised
    settle();
    EXPECT_FALSE(c.windowVisible());
    EXPECT_FALSE(c.studioTile()->windowVisible());
    EXPECT_FALSE(c.promptTile()->windowVisible());
    windows.setSeen(*window, std::nullopt);
    settle();
    EXPECT_TRUE(c.windowVisible());
    EXPECT_TRUE(c.studioTile()->windowVisible());

    // Hidden with its page, then shown again.
    c.hide();
    // No settle comes before this check: hiding has to take effect at once, whereas showing again
    // is given time below.
    EXPECT_FALSE(c.windowVisible());
    c.show();
    settle();
    EXPECT_TRUE(c.windowVisible());
}

// Counts the paints a view receives.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only paint events are counted, so layout, timer and other events passing through do not
        // disturb the result.
        if (event->type() == QEvent::Paint)
            ++paints;
        // Lets the event go on to its widget. Returning true would swallow the paint and change
        // the behaviour being measured.
        return false;
    }
};

TEST_F(StudioTest, AnIdleConsolePaintsNothingUntilSomethingChanges)
{
    StudioConsole& c = shown();
    // Gives the first paints after showing time to finish, so they are not counted as idle ones.
    QTest::qWait(50);
    PaintCounter counter;
    // The filter sits on the children at every depth, but not on the console itself. It is
    // installed after the wait, so the count starts from zero on a console at rest.
    for (QWidget* part : c.findChildren<QWidget*>())
        part->installEventFilter(&counter);
    // Twenty rounds deliver events that queue further events, and the wait after them gives short
    // timers a chance to fire. One widget that keeps updating itself is enough to fail the check.
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(StudioTest, TheSectionEditsFirstArrangesTheDeskAndDisconnectsOnlyWhileConnected)
{
    runPlayer("Song");
    connect();
    std::vector<QString> calls;
    window = std::make_unique<QWidget>();
    // The three actions write to one list, so the test can check their order as well as their
    // number. The list is declared in this test while the section belongs to the fixture, so the
    // section must not call them after the test ends.
    section = std::make_unique<MusicSection>(*model, *player, clock, &windows,
        MusicSection::Actions{[&] {
                                  // Runs before the change is stored: the player's layout is still the old one.
                                  calls.push_back(QStringLiteral("edit %1").arg(int(player->layout())));
                              },
            [&](DeskSurface surface) { calls.push_back(QString::fromLatin1(rawValue(surface).data())); },
            [&] { calls.push_back(QStringLiteral("notch editor")); }},
        window.get());
    section->resize(900, 900);
    window->resize(900, 900);
    window->show();
    settle();

    // Picks whichever layout is not in use, so the click is a real change whatever the default is.
    const DesktopMusicLayout was = player->layout();
    const DesktopMusicLayout other =
        was == DesktopMusicLayout::horizontal ? DesktopMusicLayout::vertical : DesktopMusicLayout::horizontal;
    // The card is found by an object name made from the layout's raw value, so renaming either
    // breaks the lookup and the assertion below reports it.
    auto* card = section->personalization()->findChild<QAbstractButton*>(
        QStringLiteral("music-style-") + QLatin1String(rawValue(other).data()));
    ASSERT_TRUE(card);
    card->click();
    settle();
    // Fatal, because the next line reads the first entry and an empty list would make that
    // undefined.
    ASSERT_EQ(calls.size(), 1u);
    // The entry holds the old layout and the player now has the new one, which together prove that
    // the edit was announced before the change.
    EXPECT_EQ(calls[0], QStringLiteral("edit %1").arg(int(was)));
    EXPECT_EQ(player->layout(), other);

    section->findChild<QAbstractButton*>(QStringLiteral("music-arrange"))->click();
    section->findChild<QAbstractButton*>(QStringLiteral("music-edit-notch"))->click();
    // Comparing the whole list also catches a button that calls its action twice or sets off
    // another one.
    EXPECT_EQ(calls, (std::vector<QString>{calls[0], QStringLiteral("music"), QStringLiteral("notch editor")}));

    test::render(*section, QStringLiteral("music-section"));
    ASSERT_TRUE(section->disconnectButton()->isVisibleTo(section.get()));
    section->disconnectButton()->click();
    settle();
    // Any state but connected will do here: what counts is that the connection is gone and the
    // button hides with it.
    EXPECT_NE(services().musicAccess(), MusicAccess::connected);
    EXPECT_FALSE(section->disconnectButton()->isVisibleTo(section.get()));
}

// The player picker in the console's header names the desktop's player as its entry writes it and
// wears the finish's greys in either scheme, not the platform's light box on the dark face.
TEST_F(StudioTest, ThePlayerPickerNamesPlayersAsTheirEntriesAndWearsTheFinish)
{
    // mpv as the desktop's music player, its entry named as mpv's own entry names it.
    players.setDefaultMusicPlayer(QStringLiteral("mpv"));
    // The id is "mpv" and the entry's name "mpv Media Player", so a name derived from the id would
    // differ from the one expected below.
    runPlayer("Song", QStringLiteral("mpv"), QStringLiteral("mpv Media Player"));
    connect();
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        SCOPED_TRACE(name);
        test::Host host(VeskFinish::graphite, scheme);
        // Declared after the host, so it is destroyed first, while its parent window still exists.
        StudioConsole view(*model, clock, &windows, &host.window);
        view.resize(800, view.sizeHint().height());
        host.window.resize(800, view.height());
        host.window.show();
        settle();
        auto* menu = view.findChild<MusicSourceMenu*>();
        ASSERT_NE(menu, nullptr);
        QComboBox* picker = menu->picker();
        QStringList items;
        for (int i = 0; i < picker->count(); ++i)
            items << picker->itemText(i);
        EXPECT_TRUE(items.contains(QStringLiteral("mpv Media Player"))) << items.join(u'|').toStdString();
        // Guards against a first letter being capitalised on the way from the entry to the list.
        EXPECT_FALSE(items.contains(QStringLiteral("Mpv Media Player")));
        EXPECT_EQ(picker->currentText(), QStringLiteral("mpv Media Player"));
        const QImage image = test::render(view, QStringLiteral("studio-player-picker-") + QLatin1String(name));
        // Just inside the box's left edge, clear of its text: the finish's fill for the scheme the
        // box is drawn in (the console's dark chassis imposes dark on its controls).
        const ColorScheme drawn = ViewEnvironment::of(picker).scheme;
        // The picker's own point is mapped into the console because the image is drawn in the
        // console's coordinates. Halfway down, 3 in from the left, it clears the border and the
        // rounded corners.
        const QPoint inside = picker->mapTo(&view, QPoint(3, picker->height() / 2));
        // Rendered pixels may differ a little from the finish's colour, so a distance of up to 24
        // passes.
        EXPECT_LE(test::distance(image.pixelColor(inside), Finish::hover(drawn)), 24)
            << image.pixelColor(inside).name().toStdString();
    }
}

// Both pickers of the studio faces, the console's player picker and the sound controls' output
// picker of Live Music's Studio layout, keep to the scheme their window turns to after they show.
TEST_F(StudioTest, ThePickersFollowTheSchemeTheirWindowTurnsTo)
{
    addOutput(QStringLiteral("Speakers"), 0.5f);
    model->refresh();
    settle();
    test::Host host(VeskFinish::graphite, ColorScheme::light);
    auto* column = new QVBoxLayout(&host.window);
    // Adding the widgets to the layout hands them to the host's window, which deletes them. They
    // are therefore plain pointers and must not be deleted here.
    auto* view = new StudioConsole(*model, clock, &windows);
    auto* sound = new SoundControls(*model, false, true);
    column->addWidget(view);
    column->addWidget(sound);
    host.window.resize(800, 420);
    host.window.show();
    settle();
    QComboBox* player = view->findChild<MusicSourceMenu*>()->picker();
    QComboBox* output = sound->findChild<QComboBox*>(QStringLiteral("quick-output-device"));
    ASSERT_NE(output, nullptr);
    // The window starts light, so each of the three turns is a real change. The second dark turn
    // catches a picker that follows once and then stays put.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        host.desktop.setColorScheme(scheme);
        test::render(host.window, QStringLiteral("studio-pickers"));
        for (QComboBox* picker : {player, output}) {
            SCOPED_TRACE(picker->objectName().toStdString());
            // The expected colours come from the scheme each picker is drawn in, which for the
            // console's picker may differ from the window's.
            const ColorScheme drawn = ViewEnvironment::of(picker).scheme;
            EXPECT_EQ(picker->palette().color(QPalette::Button), Finish::hover(drawn));
            EXPECT_EQ(picker->palette().color(QPalette::ButtonText), Finish::text(drawn));
        }
        // The output picker has no chassis of its own: it takes the window's scheme.
        EXPECT_EQ(output->palette().color(QPalette::Button), Finish::hover(scheme));
    }
}

TEST_F(StudioTest, RendersOfEveryBodyAndTheSection)
{
    const QString longName = QStringLiteral("Studio Monitors with a Long Name (USB Audio)");
    addOutput(longName, 0.62f);
    model->refresh();
    settle();
    // Pairs a name, used in the image's file name, with the step that brings the services into
    // that state.
    struct Body {
        const char* name;
        std::function<void()> set;
    };
    runPlayer(nullptr);
    connect();
    NowPlaying song;
    song.title = QStringLiteral("A Song with a Title Long Enough to Need Room");
    song.artist = QStringLiteral("Artist");
    song.album = QStringLiteral("Album");
    song.isPlaying = true;
    // 30 of 200 puts the progress at 15 percent, so both the filled and the empty part of a
    // progress display can be seen.
    song.elapsed = 30;
    song.duration = 200;
    const std::vector<Body> bodies{
        {"prompt", [&] { services().updateMusic(MusicAccess::notRunning, NowPlaying(), false); }},
        {"play", [&] { services().updateMusic(MusicAccess::connected, NowPlaying(), false); }},
        {"playing", [&] { services().updateMusic(MusicAccess::connected, song, false); }},
    };
    // Three bodies in two finishes and two schemes give twelve images. The state is set before the
    // console is built, so its height is taken from the body it will show.
    for (const Body& b : bodies) {
        b.set();
        for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                StudioConsole& c = shown();
                // shown() makes a new window each time, so the environment has to be installed
                // again for each image.
                ViewEnvironment& environment = ViewEnvironment::install(*window);
                environment.setFinish(finish);
                environment.setExplicitScheme(scheme);
                settle();
                const QImage image = test::render(c,
                    QStringLiteral("studio-console-%1-%2-%3")
                        .arg(QLatin1String(b.name), QLatin1String(rawValue(finish).data()),
                            QLatin1String(scheme == ColorScheme::dark ? "dark" : "light")));
                // The chassis is dark in every scheme; its rule shows between the sides.
                const QColor middle = image.pixelColor(image.width() / 2, image.height() - 30);
                EXPECT_LT(middle.lightnessF(), 0.5) << b.name;
                // One side of each comparison is a std::string, so the text is compared and not
                // the pointers. A name that is neither "prompt" nor "play" is expected to be
                // playing.
                EXPECT_EQ(c.body(),
                    b.name == std::string("prompt")     ? StudioConsole::Body::prompt
                        : b.name == std::string("play") ? StudioConsole::Body::playButton
                                                        : StudioConsole::Body::playing);
            }
    }
}
