// The music tile and its appearance menu on the simulated player: the content of every connection
// state, the sizes the flags choose, the players' lines, the menus and what they write, and renders.
#include "app/music/MusicPlaybackControls.h"
#include "app/music/MusicSignalView.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "app/panel/MusicArtworkView.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PlaybackPositionControl.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "tests/panel/MusicFixture.h"
#include "tests/panel/OpenedLinks.h"
#include "tests/panel/TileRender.h"
#include "tests/support/MenuRows.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vesk;
using namespace vesk::test;
using Form = MusicTile::Form;

namespace {

// Whether a part shows within its view.
bool shown(const QWidget& view, const QWidget* part)
{
    // isVisibleTo asks whether the part would show if the view did, so this also works for tiles
    // that were never put on screen. A null part counts as not shown.
    return part && part->isVisibleTo(&view);
}

// The shown texts of a view, in creation order.
QStringList texts(const QWidget& view)
{
    QStringList out;
    for (const FittedLabel* text : view.findChildren<FittedLabel*>())
        if (shown(view, text))
            out << text->text();
    return out;
}

// The named part of a view while it shows; an empty name finds the first shown of its type.
template <typename T = QWidget>
T* part(const QWidget& view, const char* name)
{
    // An empty name becomes a null string, which findChildren takes as no filter on the name.
    // Hidden matches are passed over because the tile keeps the views of its other states as
    // hidden children.
    for (T* found : view.findChildren<T*>(*name ? QString::fromLatin1(name) : QString()))
        if (shown(view, found))
            return found;
    return nullptr;
}

// Gives an empty string both for a missing label and for an empty one, so comparing with "" also
// serves to say that the label is not there.
QString textOf(const QWidget& view, const char* name)
{
    const auto* text = part<FittedLabel>(view, name);
    return text ? text->text() : QString();
}

// The menu's rows top to bottom: a submenu by its title, a separator as "—", a disabled row in
// brackets, a checked one with a leading "✓".
QStringList rows(QMenu& menu)
{
    QStringList out;
    for (QAction* action : menu.actions()) {
        QString row = action->isSeparator() ? QStringLiteral("—") : shownText(*action);
        if (action->isChecked())
            row.prepend(QStringLiteral("✓"));
        // Applied after the check mark, so a row that is both checked and disabled reads
        // "[✓Name]".
        if (!action->isEnabled())
            row = QStringLiteral("[%1]").arg(row);
        out << row;
    }
    return out;
}

// Tiles are declared last and so destroyed first, while the services they were built on and the
// host window they sit in still exist. The shared clock, players and store live in the base class
// and outlast all three.
class MusicTileTest : public testing::Test, protected MusicFixture {
protected:
    PanelServices& services() { return *program.services; }

    // Music on for the desktop's player, which plays a 200 s song.
    PanelServices& connected()
    {
        // The order counts: the player must run and the selection must be stored and applied
        // before refresh() queues a reading, and that reading takes effect when the actor is
        // drained.
        runPlayer();
        select(MusicSource::appleMusic, true);
        services().applySelection({MusicSource::appleMusic, true});
        services().refresh();
        program.actor.drain();
        EXPECT_EQ(services().musicAccess(), MusicAccess::connected);
        return services();
    }

    MusicTile& tile(Form flags, std::optional<MusicSurface> surface = MusicSurface::notch)
    {
        // The vector holds pointers, so references handed out earlier stay valid when a test asks
        // for more tiles and the vector grows.
        tiles.push_back(std::make_unique<MusicTile>(
            services(), clock, flags, surface, true, nullptr, [this] { ++engaged; }, &host.window));
        // A fixed size, since the tile is not placed by a layout of the host window here.
        tiles.back()->resize(320, 180);
        return *tiles.back();
    }

    Host host;
    MusicProgram program{clock, players, workspace, store, false, QStringLiteral("program")};
    std::vector<std::unique_ptr<MusicTile>> tiles;
    // Counts the calls of the engage callback, for the tiles here and for the menus of the derived
    // fixture.
    int engaged = 0;
};

constexpr Form full = Form::full;
constexpr Form compact = Form::compact;
constexpr Form dense = Form::dense;
constexpr Form graphite = Form::graphite;
constexpr Form studio = Form::studio;

} // namespace

TEST(MusicTileRules, TheCoverSizeAndCornerFollowTheForm)
{
    // The wide cover is 1.5 times the side in the first three forms, 78 × 1.5 = 117, 50 × 1.5 = 75
    // and 38 × 1.5 = 57, and 1.39 times the side in graphite and studio. Its height stays the side
    // in all five.
    struct Case {
        Form flags;
        double side, radius, fullCoverWidth;
    } cases[] = {
        {full, 78, 13, 117},
        {compact, 50, 9, 75},
        {dense, 38, 9, 57},
        {graphite, 89, 7, 89 * 1.39},
        {studio, 106, 7, 106 * 1.39},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MusicTile::coverSide(c.flags), c.side);
        EXPECT_EQ(MusicTile::coverRadius(c.flags), c.radius);
        for (MusicArtworkStyle style : {MusicArtworkStyle::cover, MusicArtworkStyle::vinyl})
            EXPECT_EQ(MusicTile::coverSize(c.flags, style), QSizeF(c.side, c.side));
        EXPECT_DOUBLE_EQ(MusicTile::coverSize(c.flags, MusicArtworkStyle::fullCover).width(), c.fullCoverWidth);
        EXPECT_EQ(MusicTile::coverSize(c.flags, MusicArtworkStyle::fullCover).height(), c.side);
    }
    // Written out as a number, so that the ratio is pinned apart from the table, which computes
    // it.
    EXPECT_DOUBLE_EQ(MusicTile::coverSize(graphite, MusicArtworkStyle::fullCover).width(), 123.71);
}

TEST(MusicTileRules, TheWaveStripIsAsWideAsTheFormSaysAndOnlyWithAWaveform)
{
    MusicAppearance bars;
    MusicAppearance none;
    none.setVisualization(MusicSignalStyle::off);
    EXPECT_EQ(MusicTile::waveWidth(graphite, bars), 48);
    EXPECT_EQ(MusicTile::waveWidth(dense, bars), 38);
    EXPECT_EQ(MusicTile::waveWidth(compact, bars), 68);
    EXPECT_EQ(MusicTile::waveWidth(full, bars), 68);
    // No waveform gives no value rather than a width of 0, so a caller must test for it before
    // using the number.
    EXPECT_EQ(MusicTile::waveWidth(graphite, none), std::nullopt);
}

TEST(MusicTileRules, TheStatusStripNamesStreamsAndPauses)
{
    struct Case {
        bool playing, live;
        const char *symbol, *text;
    } cases[] = {
        {true, true, "dot.radiowaves.left.and.right", "Live Radio"},
        {false, true, "dot.radiowaves.left.and.right", "Paused"},
        {true, false, "waveform", "Playing"},
        {false, false, "waveform", "Paused"},
    };
    // The symbol follows the live flag and the text follows playing: a paused stream keeps its
    // radio symbol but reads "Paused", and "Live Radio" appears only when both flags are set.
    for (const Case& c : cases) {
        NowPlaying reading;
        reading.isPlaying = c.playing;
        reading.isLiveStream = c.live;
        EXPECT_EQ(MusicTile::statusFor(reading), (MusicTile::Status{c.symbol, c.text})) << c.text;
    }
}

TEST_F(MusicTileTest, EveryStateButConnectedOffersOneHelpTextAndOneButton)
{
    // Takes the https links in place of the desktop's browser and records them. It is a local
    // object, so the handler must be unset before the test returns, or later links would be sent
    // to a destroyed object.
    OpenedLinks opened;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    // A null button means that the state offers none, and that case ends once this has been
    // checked.
    struct Case {
        MusicSource source;
        bool installed;
        MusicAccess access;
        const char *help, *button;
    } cases[] = {
        {MusicSource::appleMusic, true, MusicAccess::notConnected,
            "Show the current track and control playback in Rhythmbox.", "Connect Rhythmbox"},
        {MusicSource::appleMusic, true, MusicAccess::needsConsent,
            "Show the current track and control playback in Rhythmbox.", "Connect Rhythmbox"},
        {MusicSource::appleMusic, true, MusicAccess::notRunning, "Open Rhythmbox to connect its playback controls.",
            "Open Rhythmbox"},
        // No privacy settings to open on this desktop: no button.
        {MusicSource::appleMusic, true, MusicAccess::denied,
            "Allow Tallowmere to control Rhythmbox in the desktop's privacy settings.", nullptr},
        {MusicSource::appleMusic, true, MusicAccess::unavailable, "Rhythmbox is not responding.", "Try Again"},
        {MusicSource::appleMusic, false, MusicAccess::unavailable, "Install a music player to connect this player.",
            "Try Again"},
        {MusicSource::spotify, true, MusicAccess::unavailable, "Spotify is not responding.", "Try Again"},
        {MusicSource::spotify, false, MusicAccess::unavailable, "Install Spotify to connect this player.",
            "Get Spotify"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        // A desktop of its own per case: what is installed differs.
        MusicFixture world;
        MusicProgram p(
            world.clock, world.players, world.workspace, world.store, false, QStringLiteral("case-%1").arg(index++));
        if (c.installed)
            world.workspace.install(
                c.source == MusicSource::spotify ? QStringLiteral("spotify.desktop") : rhythmbox + ".desktop",
                c.source == MusicSource::spotify ? QStringLiteral("Spotify") : QStringLiteral("Rhythmbox"));
        // Stored and applied as switched off, so that an enabled selection after the click can
        // only come from the click. updateMusic then puts the wanted state in directly, without
        // asking a player.
        world.select(c.source, false);
        p.services->applySelection({c.source, false});
        p.services->updateMusic(c.access, NowPlaying(), false);
        int engagedHere = 0;
        MusicTile t(
            *p.services, world.clock, compact, MusicSurface::notch, true, nullptr, [&] { ++engagedHere; },
            &host.window);
        // The whole visible text must be this single line, so a title or artist label left showing
        // from the player would fail here too.
        EXPECT_EQ(texts(t), QStringList{c.help});
        QList<ControlButton*> buttons;
        for (auto* button : t.findChildren<ControlButton*>())
            if (button->isVisibleTo(&t))
                buttons << button;
        if (!c.button) {
            EXPECT_TRUE(buttons.isEmpty());
            continue;
        }
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->text(), QString::fromUtf8(c.button));
        EXPECT_TRUE(buttons.front()->isEnabled());
        EXPECT_EQ(part(t, "music-transport"), nullptr);

        // Engage runs first; a connect switches music on in the store, "Get Spotify" opens the page.
        const std::size_t links = opened.urls.size();
        // opened collects across the cases, so the click is judged by how far the count grows.
        buttons.front()->click();
        EXPECT_EQ(engagedHere, 1);
        const std::string button = c.button;
        // "Open Rhythmbox" counts as connecting as well: it switches music on in the store just as
        // "Connect" and "Try Again" do. "Get Spotify" leaves the selection disabled.
        const bool connects = button == "Try Again" || button.starts_with("Connect") || button.starts_with("Open");
        EXPECT_EQ(world.stored()->enabled, connects);
        EXPECT_EQ(opened.urls.size(), links + (button == "Get Spotify" ? 1 : 0));
        // Runs what the click put on the queue while this case's services and world still exist.
        p.actor.drain();
    }
    // Must come after the last click and before opened goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(MusicTileTest, ANarrowTileCutsOnlyThePlayersNameOnItsButton)
{
    struct Case {
        MusicAccess access;
        const char* verb;
    } cases[] = {{MusicAccess::notConnected, "Connect "}, {MusicAccess::notRunning, "Open "}};
    // Long enough not to fit beside the verb at 150 units, yet short enough to fit at 600.
    const QString name = QStringLiteral("mpv Media Player of the Desktop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        MusicFixture world;
        MusicProgram p(world.clock, world.players, world.workspace, world.store, false,
            QStringLiteral("narrow-%1").arg(int(c.access)));
        world.workspace.install(rhythmbox + ".desktop", name);
        world.select(MusicSource::appleMusic, false);
        p.services->applySelection({MusicSource::appleMusic, false});
        p.services->updateMusic(c.access, NowPlaying(), false);
        MusicTile t(*p.services, world.clock, compact, MusicSurface::notch, true, nullptr, {}, &host.window);
        t.resize(150, 200);
        // Window and tile are both shown and the events processed, because the button gets its
        // real width from the layout and its cut text depends on that width.
        host.window.show();
        t.show();
        QCoreApplication::processEvents();
        auto* button = part<ControlButton>(t, "music-setup-button");
        ASSERT_NE(button, nullptr);
        // text() keeps the whole title whatever the width; shownText() below is the cut form that
        // is drawn.
        ASSERT_EQ(button->text(), QString::fromUtf8(c.verb) + name);
        // The layout gives the button the tile's width; the verb stays and the name ends in an ellipsis.
        EXPECT_LE(button->width(), t.width());
        const QString shown = button->shownText();
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.verb) + QStringLiteral("mpv"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // Wide enough, the whole title shows.
        t.resize(600, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(button->shownText(), button->text());
    }
}

TEST_F(MusicTileTest, TheButtonWaitsWhileMusicIsBusy)
{
    runPlayer();
    // Puts the tile into its setup state although the player is already running, so the press has
    // something to connect to.
    services().updateMusic(MusicAccess::notConnected, NowPlaying(), false);
    MusicTile& t = tile(compact);
    part<ControlButton>(t, "music-setup-button")->click();
    // Busy must be set within the click itself. The queue has not been drained yet, so this is the
    // moment between request and answer.
    ASSERT_TRUE(services().musicBusy());
    // A second press cannot start while the first connection is under way.
    EXPECT_FALSE(part<ControlButton>(t, "music-setup-button")->isEnabled());
    // Carries the waiting connection to its end, after which the setup button gives way to the
    // player.
    program.actor.drain();
    EXPECT_FALSE(services().musicBusy());
    EXPECT_EQ(services().musicAccess(), MusicAccess::connected);
    EXPECT_EQ(part(t, "music-setup-button"), nullptr);
    EXPECT_EQ(textOf(t, "music-title"), QStringLiteral("Song"));
}

TEST_F(MusicTileTest, TheStackedPlayerShowsTheTrackAndItsPositionOrStatus)
{
    connected();
    MusicTile& t = tile(full);
    EXPECT_NE(part(t, "music-stacked-player"), nullptr);
    EXPECT_EQ(textOf(t, "music-title"), QStringLiteral("Song"));
    EXPECT_EQ(textOf(t, "music-artist"), QStringLiteral("Artist"));
    EXPECT_EQ(part<FittedLabel>(t, "music-title")->style().size, 22);
    // The position control is looked up by its type, hence the empty name.
    EXPECT_NE(part<PlaybackPositionControl>(t, ""), nullptr);
    EXPECT_EQ(part(t, "music-status"), nullptr);
    EXPECT_NE(part(t, "music-transport"), nullptr);
    EXPECT_EQ(part(t, "music-notice"), nullptr);
    auto* disconnect = part<ControlButton>(t, "music-disconnect");
    ASSERT_NE(disconnect, nullptr);
    EXPECT_EQ(disconnect->text(), QStringLiteral("Disconnect Rhythmbox"));
    // The compact sizes, and no disconnect button there.
    MusicTile& small = tile(dense);
    EXPECT_EQ(part<FittedLabel>(small, "music-title")->style().size, 11);
    EXPECT_EQ(part(small, "music-disconnect"), nullptr);

    // A track without length: the status strip stands where the position was.
    NowPlaying stream = services().playback();
    stream.duration = std::nullopt;
    // Both tiles hang on the same services, so this one update reaches the full tile and the dense
    // one.
    services().updateMusic(MusicAccess::connected, stream, false);
    EXPECT_EQ(part<PlaybackPositionControl>(t, ""), nullptr);
    EXPECT_NE(part(t, "music-status"), nullptr);
    EXPECT_EQ(part(small, "music-status")->height(), 19);
    EXPECT_EQ(part(t, "music-status")->height(), 22);
    // Neither a title nor playing: nothing between the track and the transport.
    services().updateMusic(MusicAccess::connected, NowPlaying(), false);
    EXPECT_EQ(textOf(t, "music-title"), QStringLiteral("Nothing playing"));
    EXPECT_EQ(textOf(t, "music-artist"), QString());
    EXPECT_EQ(part(t, "music-status"), nullptr);

    // Looked up again after the updates, so that the test clicks the button that shows now.
    disconnect = part<ControlButton>(t, "music-disconnect");
    disconnect->click();
    // No drain in between: disconnecting must take effect within the click.
    EXPECT_NE(services().musicAccess(), MusicAccess::connected);
    EXPECT_NE(part(t, "music-setup-button"), nullptr);
}

TEST_F(MusicTileTest, ReadingsUpdateTheSameViewsInEveryState)
{
    connected();
    // Kept as the last step's reading, so the tile ends in the state it started from.
    const NowPlaying song = services().playback();
    NowPlaying stream = song;
    stream.duration = std::nullopt;
    for (Form form : {full, graphite}) {
        SCOPED_TRACE(int(form));
        MusicTile& t = tile(form);
        // Once through the track and the stream, so the position and the bars exist.
        services().updateMusic(MusicAccess::connected, stream, false);
        services().updateMusic(MusicAccess::connected, song, false);
        // A QPointer turns null when its widget is deleted. A plain pointer could not tell a kept
        // view from a new one at the same address.
        std::vector<QPointer<QWidget>> views;
        for (QWidget* view : t.findChildren<QWidget*>())
            views.emplace_back(view);

        struct Step {
            MusicAccess access;
            NowPlaying reading;
            const char* title; // empty: the setup shows
        } steps[] = {{MusicAccess::connected, stream, "Song"},
            {MusicAccess::connected, NowPlaying(), "Nothing playing"}, {MusicAccess::notConnected, NowPlaying(), ""},
            {MusicAccess::connected, song, "Song"}};
        // The steps go through stream, silence, setup and song, so each kind of content is left
        // and entered again.
        for (const Step& step : steps) {
            services().updateMusic(step.access, step.reading, false);
            EXPECT_EQ(textOf(t, "music-title"), QString::fromLatin1(step.title));
            EXPECT_EQ(part(t, "music-setup") != nullptr, !*step.title);
            // The strip needs a title and a missing duration. The empty reading lacks both, so
            // neither "Nothing playing" nor the setup has one.
            EXPECT_EQ(part(t, "music-status") != nullptr, step.reading.title && !step.reading.duration);
        }
        // An equal count together with no null pointer means the same set of widgets: none was
        // deleted and none was added.
        EXPECT_EQ(t.findChildren<QWidget*>().size(), qsizetype(views.size()));
        for (const QPointer<QWidget>& view : views)
            EXPECT_NE(view.data(), nullptr);
    }
}

TEST_F(MusicTileTest, TheHorizontalPlayerHasNoDisconnectAndOnlyPlayingOrPaused)
{
    connected();
    MusicTile& t = tile(graphite);
    EXPECT_NE(part(t, "music-horizontal-player"), nullptr);
    EXPECT_EQ(part<FittedLabel>(t, "music-title")->style().size, 16);
    // The full title is also offered as a tool tip.
    EXPECT_EQ(part<FittedLabel>(t, "music-title")->toolTip(), QStringLiteral("Song"));
    EXPECT_EQ(part<FittedLabel>(tile(studio), "music-title")->style().size, 25);
    EXPECT_EQ(part(t, "music-disconnect"), nullptr);
    EXPECT_NE(part<PlaybackPositionControl>(t, ""), nullptr);

    NowPlaying radio = services().playback();
    radio.duration = std::nullopt;
    radio.isLiveStream = true;
    services().updateMusic(MusicAccess::connected, radio, false);
    auto* status = part(t, "music-status");
    ASSERT_NE(status, nullptr);
    // A playing live stream reads "Playing" here, where statusFor would say "Live Radio". The
    // front child is the first one created in the strip, and it carries the name.
    EXPECT_EQ(status->findChildren<QWidget*>().front()->accessibleName(), QStringLiteral("Playing"));
    radio.isPlaying = false;
    services().updateMusic(MusicAccess::connected, radio, false);
    // Fetched again, so the check does not depend on the strip being the same widget after the
    // update.
    status = part(t, "music-status");
    EXPECT_EQ(status->findChildren<QWidget*>().front()->accessibleName(), QStringLiteral("Paused"));
}

TEST_F(MusicTileTest, TheStatusBarsAreSizedByTheFormKeptAcrossReadingsAndGoWithTheWaveform)
{
    connected();
    NowPlaying stream = services().playback();
    stream.duration = std::nullopt;
    services().updateMusic(MusicAccess::connected, stream, false);
    struct Case {
        Form flags;
        QSize bars;
    } cases[] = {{compact, {86, 16}}, {dense, {44, 12}}, {graphite, {46, 12}}};
    for (const Case& c : cases) {
        MusicTile& t = tile(c.flags);
        // Searched within the status strip and not the whole tile, so that the size read is that
        // of the strip's bars.
        auto* bars = part<MusicSignalView>(*part(t, "music-status"), "");
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(bars->size(), c.bars);
    }
    MusicTile& t = tile(compact);
    const QPointer<MusicSignalView> before = part<MusicSignalView>(t, "");
    // Only the elapsed time changes, as between two readings of one track, and that must not
    // replace the bars.
    stream.elapsed = 42;
    services().updateMusic(MusicAccess::connected, stream, false);
    EXPECT_EQ(part<MusicSignalView>(t, ""), before.data());

    // Switching the visualizer off takes away the bars but leaves the strip, which still has to
    // say whether music plays.
    MusicAppearance still;
    still.setVisualization(MusicSignalStyle::off);
    services().setMusicAppearance(still, MusicSurface::notch);
    EXPECT_EQ(part<MusicSignalView>(t, ""), nullptr);
    EXPECT_NE(part(t, "music-status"), nullptr);
}

TEST_F(MusicTileTest, AMinuteOfOneTrackKeepsEveryWidgetOfTheTileWhileThePositionAdvances)
{
    connected();
    MusicTile& view = tile(compact);
    const QList<QWidget*> before = view.findChildren<QWidget*>();
    // Guarded copies beside the plain list: these tell whether a widget was deleted, the plain
    // list whether one was added or reordered.
    std::vector<QPointer<QWidget>> kept(before.begin(), before.end());
    auto* position = part<PlaybackPositionControl>(view, "");
    ASSERT_TRUE(position);
    const double start = position->position();
    // The two signals are watched apart: playbackChanged must stay silent while the track is the
    // same, and positionChanged must carry the new samples.
    QSignalSpy shownChanges(&services(), &PanelServices::playbackChanged);
    QSignalSpy samples(&services(), &PanelServices::positionChanged);

    // Read every 2.5 s as an open surface does, the player moving on with the clock.
    for (int step = 1; step <= 24; ++step) {
        // The clock moves first, then the player's answer is set to match it, and only then is it
        // read. In step 24 the player reports 30 + 24 × 2.5 = 90 s, which is 60 s past the start.
        clock.advance(PanelServices::musicInterval);
        play("Song", "Artist", 200, 30 + step * PanelServices::musicInterval);
        services().refresh();
        program.actor.drain();
    }
    // Qt destroys widgets released with deleteLater only when this event is delivered. Sending it
    // here makes such a widget show up as null below instead of appearing to be kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(std::ranges::all_of(kept, [](const QPointer<QWidget>& w) { return !w.isNull(); }))
        << "a widget of the tile was let go";
    EXPECT_EQ(view.findChildren<QWidget*>(), before) << "a widget was made again";
    EXPECT_NEAR(position->position(), start + 60, 0.5);
    EXPECT_EQ(shownChanges.count(), 0) << "nothing a user reads changed";
    EXPECT_GT(samples.count(), 0) << "the new samples are announced apart";
}

TEST_F(MusicTileTest, TheLastNoticeShowsUnderTheTransport)
{
    connected();
    MusicTile& t = tile(compact);
    // The player refuses the command.
    player.gone = true;
    // The command is accepted although the player is gone; the refusal is known only once the
    // actor has been drained, and the notice comes from that.
    ASSERT_TRUE(services().command(PlaybackAction::toggle()));
    program.actor.drain();
    ASSERT_TRUE(services().musicNotice());
    EXPECT_EQ(textOf(t, "music-notice"), *services().musicNotice());
    // Two lines in the stacked form and one in the horizontal form.
    EXPECT_EQ(part<FittedLabel>(t, "music-notice")->lines(), 2);
    EXPECT_EQ(part<FittedLabel>(tile(graphite), "music-notice")->lines(), 1);
}

TEST_F(MusicTileTest, TheTransportWaitsWhileACommandRunsAndDenseTilesHaveNoExtras)
{
    connected();
    MusicAppearance extras;
    extras.showsExtraControls = true;
    services().setMusicAppearance(extras, MusicSurface::notch);
    NowPlaying reading = services().playback();
    reading.shuffle = false;
    // off is a value and differs from a missing one: the reading says that repeat is known and
    // switched off.
    reading.repeatMode = MusicRepeatMode::off;
    services().updateMusic(MusicAccess::connected, reading, false);
    MusicTile& t = tile(compact);
    MusicTile& small = tile(dense);
    auto* controls = part(t, "music-transport")->findChild<MusicPlaybackControls*>();
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->shuffle().isVisibleTo(&t));
    // The dense tile has the same look and the same reading as the compact one, so its form alone
    // decides that the extra buttons stay away.
    auto* denseControls = part(small, "music-transport")->findChild<MusicPlaybackControls*>();
    EXPECT_FALSE(denseControls->shuffle().isVisibleTo(&small));
    EXPECT_FALSE(denseControls->repeat().isVisibleTo(&small));

    EXPECT_TRUE(controls->toggle().isEnabled());
    controls->toggle().click();
    ASSERT_TRUE(services().musicBusy());
    // The transport is fetched again after the change of state, here and below, so the test does
    // not rely on the old controls still being there.
    controls = part(t, "music-transport")->findChild<MusicPlaybackControls*>();
    for (MusicControlButton* button : {&controls->previous(), &controls->toggle(), &controls->next()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // A command may need several rounds of queued work and waiting before it is settled. The limit
    // of 20 rounds turns one that never ends into a failed assertion instead of a hanging test.
    for (int i = 0; i < 20 && services().musicBusy(); ++i) {
        program.actor.drain();
        clock.advance(PanelServices::commandPoll);
    }
    ASSERT_FALSE(services().musicBusy());
    controls = part(t, "music-transport")->findChild<MusicPlaybackControls*>();
    EXPECT_TRUE(controls->toggle().isEnabled());
}

TEST_F(MusicTileTest, TheTransportMenuOpensThePlayerAndCopiesTheSong)
{
    connected();
    MusicTile& t = tile(compact);
    // Made without a parent, so the test has to own the menu and delete it.
    std::unique_ptr<QMenu> menu(t.transportMenu(nullptr));
    EXPECT_EQ(rows(*menu), (QStringList{"Open Rhythmbox", "Copy Song Details"}));
    // Known text goes in first, so that something copied by an earlier test cannot pass for the
    // copied song.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    row(*menu, QStringLiteral("Copy Song Details"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Song — Artist"));
    const std::size_t before = workspace.openings().size();
    row(*menu, QStringLiteral("Open Rhythmbox"))->trigger();
    EXPECT_EQ(workspace.openings().size(), before + 1);
}

TEST_F(MusicTileTest, RendersOfEveryStateAndBothLayouts)
{
    const QByteArray cover = test::png(QColor(200, 40, 40), {120, 120});

    struct State {
        const char* name;
        MusicAccess access;
        bool stream;
    } states[] = {{"setup", MusicAccess::notConnected, false}, {"unavailable", MusicAccess::unavailable, false},
        {"playing", MusicAccess::connected, false}, {"stream", MusicAccess::connected, true}};
    // Installs and names the player that the setup texts mention. The states themselves are put in
    // by updateMusic, so nothing is read from the player here.
    runPlayer();
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (const State& state : states)
            for (Form flags : {compact, full, graphite}) {
                const QString name =
                    QStringLiteral("music-tile-%1-%2-%3")
                        .arg(state.name, flags == graphite ? "horizontal" : (flags == compact ? "compact" : "stacked"),
                            rawText(finish));
                SCOPED_TRACE(name.toStdString());
                NowPlaying reading;
                if (state.access == MusicAccess::connected) {
                    reading.title = QStringLiteral("A Song With A Title");
                    reading.artist = QStringLiteral("Artist");
                    reading.isPlaying = true;
                    reading.artwork = cover;
                    // A missing duration is what makes the reading a stream for the tile;
                    // isLiveStream stays unset.
                    if (!state.stream)
                        reading.duration = 200;
                }
                services().updateMusic(state.access, reading, false);
                Host window(finish, ColorScheme::dark);
                MusicTile t(services(), clock, flags, MusicSurface::notch, true, nullptr, {}, &window.window);
                // Horizontal tiles are 390 by 150, compact ones 250 by 200 and stacked ones 250 by
                // 280.
                t.resize(flags == graphite ? 390 : 250, flags == graphite ? 150 : (flags == compact ? 200 : 280));
                window.window.show();
                t.show();
                // Lets the cover's cross-fade run out, since the picture would otherwise be
                // blended and its colour check would fail.
                clock.advance(MusicArtworkView::fadeDuration);
                const QImage image = render(t, name, QColor(20, 20, 20));
                if (state.access != MusicAccess::connected) {
                    auto* button = part(t, "music-setup-button");
                    // mapTo gives the button's corner in tile coordinates, which are those of the
                    // image; its own pos() counts from its direct parent.
                    EXPECT_TRUE(inked(image, QRectF(button->mapTo(&t, QPoint()), button->size()), QColor(20, 20, 20)));
                    continue;
                }
                // The cover shows the track's picture; the title is drawn.
                auto* art = part(t, "music-cover");
                const QPoint middle = art->mapTo(&t, art->rect().center());
                // The picture is one flat colour, so its middle must come out close to that colour
                // even after scaling.
                EXPECT_LT(distance(pixel(image, middle.x(), middle.y()), QColor(200, 40, 40)), 24);
                auto* title = part(t, "music-title");
                EXPECT_TRUE(inked(image, QRectF(title->mapTo(&t, QPoint()), title->size()), QColor(20, 20, 20)));
                // The layout must give the title the height its text needs at this width, or its
                // lower part would be cut off.
                EXPECT_GE(title->height(), static_cast<FittedLabel*>(title)->heightForWidth(title->width()));
                EXPECT_EQ(part(t, "music-status") != nullptr, state.stream);
            }
}

// ---- the appearance menu ----

class AppearanceMenuTest : public MusicTileTest {
protected:
    // Keeps the menu alive in menus and fills it at once, so that its rows can be read without
    // opening it. Tests also reach earlier menus by their place in the list.
    MusicAppearanceMenu& menu(
        MusicSurface surface, std::optional<MusicAppearanceMenu::LayoutBinding> layout, std::function<void()> place)
    {
        menus.push_back(std::make_unique<MusicAppearanceMenu>(
            services(), surface, std::nullopt, std::move(layout), std::move(place), [this] {
                ++engaged;
                // Notes the look as it stands when engage is called, from which a test can tell
                // whether a choice was written before or after.
                lookAtEngage = services().musicAppearance(MusicSurface::notch);
            }));
        menus.back()->populate();
        return *menus.back();
    }
    // Reads and writes the fixture's layout through this, so a test can change the layout and a
    // menu can change it back.
    MusicAppearanceMenu::LayoutBinding binding()
    {
        return {[this] { return layout; }, [this](DesktopMusicLayout l) { layout = l; }};
    }

    std::vector<std::unique_ptr<MusicAppearanceMenu>> menus;
    std::optional<MusicAppearance> lookAtEngage;
    // Shown in the menu as "Studio".
    DesktopMusicLayout layout = DesktopMusicLayout::horizontal;
    int placed = 0;
};

TEST_F(AppearanceMenuTest, TheItemsFollowTheSurfaceTheLayoutAndTheConnection)
{
    // The rows that both surfaces share; cover is the style checked by default.
    const QStringList look{
        "✓Cover", "Full Cover", "Vinyl", "Animate Artwork", "—", "Show Shuffle & Repeat", "Visualizer"};
    const QStringList notch = QStringList{"Music source", "—", "Place Live Music on This Display", "—"} + look;
    EXPECT_EQ(rows(*menu(MusicSurface::notch, std::nullopt, [this] { ++placed; }).menu()), notch);
    const QStringList desktop = QStringList{"Music source", "—", "✓Studio", "Sleeve", "Mini", "—"} + look;
    EXPECT_EQ(rows(*menu(MusicSurface::desktop, binding(), {}).menu()), desktop);
    // The sleeve layout shows no artwork choices; switching back to Studio brings them back.
    layout = DesktopMusicLayout::sleeve;
    // The artwork rows are gone but their separator stays, which is why two separators stand side
    // by side.
    EXPECT_EQ(rows(*menu(MusicSurface::desktop, binding(), {}).menu()),
        (QStringList{
            "Music source", "—", "Studio", "✓Sleeve", "Mini", "—", "—", "Show Shuffle & Repeat", "Visualizer"}));
    MusicAppearanceMenu& m = *menus.back();
    // "&" is shown, not taken for a mnemonic marker.
    m.menu()->adjustSize();
    test::render(*m.menu(), QStringLiteral("music-look-menu-sleeve"), Qt::white);
    row(*m.menu(), QStringLiteral("Studio"))->trigger();
    EXPECT_EQ(layout, DesktopMusicLayout::horizontal);
    EXPECT_EQ(engaged, 0); // the layout is the binding's, not a look
    // The rows describe the moment of the last populate(), so the new layout shows only after
    // another one.
    m.populate();
    EXPECT_EQ(rows(*m.menu()), desktop);

    // Connected: the song actions, the album and link ones only with an album and a link.
    connected();
    NowPlaying reading = services().playback();
    // Without album and link their rows stay in the menu but are disabled, as the brackets show.
    reading.album = std::nullopt;
    services().updateMusic(MusicAccess::connected, reading, false);
    const QStringList songs{"—", "Open Rhythmbox", "[Find Album]", "[Copy Song Link]", "Copy Song Details"};
    EXPECT_EQ(
        rows(*menu(MusicSurface::notch, std::nullopt, {}).menu()), (QStringList{"Music source", "—"} + look + songs));
    reading.album = QStringLiteral("Album");
    reading.trackURL = QUrl(QStringLiteral("https://example.org/song"));
    services().updateMusic(MusicAccess::connected, reading, false);
    // Skips nine rows: the source, its separator and the seven rows of the look.
    EXPECT_EQ(rows(*menu(MusicSurface::notch, std::nullopt, {}).menu()).mid(9),
        (QStringList{"—", "Open Rhythmbox", "Find Album", "Copy Song Link", "Copy Song Details"}));

    // The first menu made is the one whose place callback counts. It has not been filled again
    // since, so its rows still include the placing action.
    row(*menus.front()->menu(), MusicAppearanceMenu::placeTitle)->trigger();
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(menus.front()->objectName(), QStringLiteral("music-appearance-notch"));
    EXPECT_EQ(menus[1]->objectName(), QStringLiteral("music-appearance-desktop"));
    EXPECT_EQ(menus.front()->toolTip(), QStringLiteral("Music Appearance"));
}

TEST_F(AppearanceMenuTest, EveryLookChoiceEngagesFirstThenWritesOneField)
{
    MusicAppearanceMenu& m = menu(MusicSurface::notch, std::nullopt, {});
    const MusicAppearance start = services().musicAppearance(MusicSurface::notch);
    // The changes add up from case to case: "Animate Artwork" is expected on top of the vinyl
    // style, and the "Off" case is undone by the spectrum after it.
    struct Case {
        const char* row;
        std::function<void(MusicAppearance&)> change;
    } cases[] = {
        {"Vinyl", [](MusicAppearance& l) { l.style = MusicArtworkStyle::vinyl; }},
        {"Animate Artwork", [](MusicAppearance& l) { l.movesArtwork = true; }},
        {"Show Shuffle & Repeat", [](MusicAppearance& l) { l.showsExtraControls = true; }},
        {"Off", [](MusicAppearance& l) { l.showsWaveform = false; }},
        {"Audio spectrum", [](MusicAppearance& l) { l.setVisualization(MusicSignalStyle::spectrum); }},
        {"Playback motion", [](MusicAppearance& l) { l.setVisualization(MusicSignalStyle::motion); }},
    };
    MusicAppearance want = start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const MusicAppearance before = services().musicAppearance(MusicSurface::notch);
        // Filled anew for each case, so the chosen row reflects the look left by the case before.
        m.populate();
        QAction* action = row(*m.menu(), QString::fromUtf8(c.row));
        ASSERT_NE(action, nullptr);
        action->trigger();
        // The look seen during engage must still be the old one, which proves that the callback
        // runs before the write.
        EXPECT_EQ(lookAtEngage, before);
        c.change(want);
        EXPECT_EQ(services().musicAppearance(MusicSurface::notch), want);
        // The desktop surface must keep its default look, as a choice belongs to the surface whose
        // menu was used.
        EXPECT_EQ(services().musicAppearance(MusicSurface::desktop), MusicAppearance());
    }
    // One call for each of the six choices, so none engages twice.
    EXPECT_EQ(engaged, int(std::size(cases)));
    // Off, then playback motion: the waveform shows again as motion.
    EXPECT_TRUE(want.showsWaveform);
    EXPECT_EQ(want.signalStyle, MusicSignalStyle::motion);
}

TEST_F(AppearanceMenuTest, TheSpectrumLineAndItsRetryShowOnlyForTheSpectrum)
{
    MusicAppearance spectrum;
    spectrum.setVisualization(MusicSignalStyle::spectrum);
    services().setMusicAppearance(spectrum, MusicSurface::notch);
    MusicAppearanceMenu& m = menu(MusicSurface::notch, std::nullopt, {});
    // The line is information only: it stands disabled at the end of the menu, and no retry is
    // offered yet.
    EXPECT_EQ(rows(*m.menu()).back(), QStringLiteral("[Reads the sound server's output · No audio saved]"));
    EXPECT_EQ(row(*m.menu(), QStringLiteral("Try Spectrum Again")), nullptr);

    // The player runs but nothing can tap it.
    services().spectrum().observe(QUuid::createUuid(), true, MusicSource::appleMusic);
    runPlayer();
    clock.advance(1.0);
    program.executor.drain();
    clock.advance(0.1);
    // Asserted rather than expected, because the rows checked next make sense only in this state.
    ASSERT_EQ(services().spectrum().state(), MusicSpectrum::State::unavailable);
    m.populate();
    EXPECT_EQ(rows(*m.menu()).back(), QStringLiteral("Try Spectrum Again"));
    EXPECT_EQ(row(*m.menu(), QStringLiteral("Audio Privacy Settings")), nullptr);

    // The default look does not use the spectrum, so the retry goes although the spectrum had
    // failed.
    services().setMusicAppearance(MusicAppearance(), MusicSurface::notch);
    m.populate();
    EXPECT_EQ(rows(*m.menu()).back(), QStringLiteral("Visualizer"));
}

TEST_F(AppearanceMenuTest, TheSourceSubmenuSelectsThePlayer)
{
    MusicAppearanceMenu& m = menu(MusicSurface::notch, std::nullopt, {});
    // The submenu hangs on the first row. No player is installed in this test, so the desktop's
    // own goes by the general name.
    QMenu* sources = m.menu()->actions().front()->menu();
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(rows(*sources), (QStringList{"✓Your music player", "Spotify"}));
    row(*sources, QStringLiteral("Spotify"))->trigger();
    EXPECT_EQ(services().musicSource(), MusicSource::spotify);
    m.populate();
    // Taken from the menu again after populate(), as the pointer fetched earlier belongs to the
    // former rows.
    EXPECT_EQ(rows(*m.menu()->actions().front()->menu()), (QStringList{"Your music player", "✓Spotify"}));
}
