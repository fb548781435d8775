/*
 * Drives the desktop music player from its settings files to its pixels and checks what a user
 * would see, click and hear named. A test first puts settings on disk and installs the player,
 * then feeds it playback through the panel services or sound through the fake audio system, and
 * last reads the widgets, a rendered image or the store. Changing the layout or the playback can
 * replace the layout view, so the tests look widgets up again after such a step instead of keeping
 * old pointers. Settings changed later are written as if by another program, which exercises the
 * same path as a change from outside.
 */
#include "app/desktop-music/DesktopMusicButton.h"
#include "app/desktop-music/DesktopMusicDragArea.h"
#include "app/desktop-music/DesktopMusicPlayer.h"
#include "app/desktop-music/DesktopMusicPopover.h"
#include "app/desktop-music/DesktopMusicVolume.h"
#include "app/desktop-music/DesktopMusicWindowControls.h"
#include "app/music/MusicActionMenu.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "app/panel/MusicSourceSelection.h"
#include "app/panel/PanelServices.h"
#include "platform/audio/AudioTypes.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "tests/desktop-music/DesktopMusicFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QGraphicsView>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace vesk;
using test::distance;
using test::pixel;

namespace {

// Every text a user reads in a view: labels, symbol labels and button titles.
QStringList textsIn(const QWidget& view)
{
    // Only the fitted labels are filtered: one that is hidden within the view, or empty, is left
    // out. Ink texts and button titles count even while hidden, so a test that wants a button's
    // title absent needs the button itself to be gone.
    QStringList out;
    for (const auto* label : view.findChildren<FittedLabel*>())
        if (label->isVisibleTo(&view) && !label->text().isEmpty())
            out << label->text();
    for (const auto* label : view.findChildren<InkText*>())
        out << label->text();
    for (const auto* button : view.findChildren<ControlButton*>())
        out << button->text();
    return out;
}

class DesktopMusicPlayerTest : public test::DesktopMusicFixture {
protected:
    // The settings are written before the player is installed, so it starts with them instead of
    // changing to them. Values are stored as JSON, which is why the layout's raw value gets quotes
    // and the scale is a bare number such as 1.2. Some tests call this more than once;
    // `playerView()` then has to be asked again, since the earlier view belonged to the earlier
    // player.
    DesktopMusicController& shown(DesktopMusicLayout layout = DesktopMusicLayout::vertical, double scale = 1)
    {
        AtomicFile::write(*store.file(Key::enabled), "true");
        AtomicFile::write(*store.file(Key::layout), QByteArray("\"") + rawValue(layout).data() + "\"");
        AtomicFile::write(*store.file(Key::scale), QByteArray::number(scale));
        return installed(true, true);
    }
    // The cast is unchecked and the panel is dereferenced, so this may be called only while the
    // player is shown. After a successful hide `panel()` is null.
    DesktopMusicPlayer& playerView() const { return static_cast<DesktopMusicPlayer&>(player->panel()->content()); }
    PanelServices& services() const { return model->services(); }
    // Tests read the environment or render right after this call without settling, so both writes
    // must have reached the view by the time it returns.
    void setLook(VeskAppearance appearance, VeskFinish finish)
    {
        writeFromOtherProgram(appearance, Key::appearance);
        writeFromOtherProgram(finish, Key::finish);
    }
    void chooseSource(MusicSource source)
    {
        writeFromOtherProgram(MusicSourceSelection{source, false}, Key::musicSourceSelection);
        settle();
    }
    // Magenta lies behind the view, so a pixel the player leaves uncovered comes out as magenta.
    // The check of the rounded corners rests on that.
    QImage render(const QString& name) { return test::render(playerView(), name, Qt::magenta); }
};

// Builds a reading that is playing. A stream passes no duration and sets `live`; `album` false
// leaves the album unset, which is different from an empty album text.
NowPlaying reading(const char* title, std::optional<double> duration, bool live = false, bool album = true)
{
    NowPlaying playing;
    playing.title = QString::fromUtf8(title);
    playing.artist = QStringLiteral("Artist");
    if (album)
        playing.album = QStringLiteral("Album");
    playing.isPlaying = true;
    playing.isLiveStream = live;
    playing.duration = duration;
    return playing;
}

} // namespace

TEST_F(DesktopMusicPlayerTest, LayoutsShowTheirTextsForEachAccessState)
{
    // One access state with the texts it must bring in two layouts. `playing` may stay empty for
    // states without a connection, but a connected case has to hold a reading, because the last
    // check of the loop dereferences it for those.
    struct Case {
        const char* name;
        MusicSource source;
        MusicAccess access;
        std::optional<NowPlaying> playing;
        QStringList mini;   // texts the Mini layout shows
        QStringList sleeve; // and the Sleeve
        // Empty unless a case names something, so most rows can leave it out.
        QStringList absent = {};
    };
    const std::vector<Case> cases{
        {"nothing-playing", MusicSource::appleMusic, MusicAccess::connected, NowPlaying{},
            {"Nothing playing", "Your music player", "Paused"}, {"Nothing playing", "Your music player", "Paused"}},
        // No privacy settings to open here: no button that would do nothing.
        {"denied", MusicSource::appleMusic, MusicAccess::denied, std::nullopt, {"Allow playback access."},
            {"Connect a player"}, {"Allow access…"}},
        {"spotify-missing", MusicSource::spotify, MusicAccess::notConnected, std::nullopt,
            {"Ready when you are.", "Get Spotify", "Connect Spotify"}, {"Connect a player", "Spotify"}},
        {"music-missing", MusicSource::appleMusic, MusicAccess::notConnected, std::nullopt,
            {"Ready when you are.", "Connect your music player"}, {"Connect a player"}},
        {"live", MusicSource::appleMusic, MusicAccess::connected, reading("Radio One", std::nullopt, true),
            {"Radio One", "Artist", "LIVE"}, {"Radio One", "Artist", "Album", "Live Radio"}},
        {"track", MusicSource::appleMusic, MusicAccess::connected, reading("Song", 200.0, false, false),
            {"Song", "Artist"}, {"Song", "Artist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh player, so the source and the reading of the case before cannot
        // leak into this one. The source is chosen and settled before the access state is fed in.
        shown();
        chooseSource(c.source);
        services().updateMusic(c.access, c.playing.value_or(NowPlaying()), false);
        for (const auto& [layout, expected] :
            {std::pair{DesktopMusicLayout::vertical, c.mini}, std::pair{DesktopMusicLayout::sleeve, c.sleeve}}) {
            // The layout is switched on the running player, with the reading already in place. The
            // new layout view must therefore fill itself from the current state, not wait for the
            // next update.
            player->setLayout(layout);
            const QStringList shownTexts = textsIn(playerView().layoutView());
            for (const QString& text : expected)
                EXPECT_TRUE(shownTexts.contains(text)) << rawValue(layout) << " lacks " << text.toStdString() << " in "
                                                       << shownTexts.join(" | ").toStdString();
            for (const QString& text : c.absent)
                EXPECT_FALSE(shownTexts.contains(text)) << rawValue(layout) << " shows " << text.toStdString();
            render(QStringLiteral("desktop-player-%1-%2").arg(rawValue(layout).data(), c.name));
            // Status words are shown whole.
            for (const auto* label : playerView().layoutView().findChildren<FittedLabel*>())
                if (QStringList{"Paused", "Playing", "LIVE", "Live Radio"}.contains(label->text())) {
                    // A label narrower than its size hint has less room than its text asks for, so
                    // a status word would not fit at full size. Longer texts such as titles are
                    // not held to this.
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                }
        }
        const bool noAlbum = c.playing && !c.playing->album;
        if (noAlbum) {
            EXPECT_FALSE(textsIn(playerView().layoutView()).contains("Album"));
        }
        player->setLayout(DesktopMusicLayout::vertical);
        // The access state is tested first because `playing` is empty in the unconnected cases,
        // and the `&&` keeps it from being dereferenced there.
        if (c.access == MusicAccess::connected && !c.playing->title) {
            EXPECT_EQ(playerView().trackTitle(), "Nothing playing");
        }
    }
}

// Records the links the program opens.
class LinkCatcher : public QObject {
    Q_OBJECT

public:
    // Qt calls the handler by its name, so `open` has to stay a slot known to the meta-object
    // system. Only https links are caught; other schemes would still go to the desktop.
    LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler is registered for the whole process. Without this line, an https link opened by
    // a later test would be sent to an object that no longer exists.
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(DesktopMusicPlayerTest, TheConnectButtonDoesWhatItsTitleSaysAndWaitsWhileBusy)
{
    shown();
    // The button is looked up on each use, because a change of source or access can build a new
    // layout view. A null result means that the layout offers no button, which the first check
    // below relies on.
    const auto connectButton = [&] {
        return playerView().layoutView().findChild<ControlButton*>(QStringLiteral("desktop-music-connect"));
    };
    // Denied: no privacy settings to open here, so no button.
    services().updateMusic(MusicAccess::denied, NowPlaying(), false);
    EXPECT_FALSE(connectButton());

    // Spotify is not installed: the button offers it and opens its download page.
    LinkCatcher links;
    // The catcher already exists here, so the click further down reaches it and starts no browser.
    chooseSource(MusicSource::spotify);
    ASSERT_TRUE(connectButton());
    EXPECT_EQ(connectButton()->text(), "Get Spotify");
    EXPECT_TRUE(connectButton()->prominent());
    EXPECT_TRUE(connectButton()->small());
    connectButton()->click();
    ASSERT_EQ(links.opened.size(), 1u);
    // Opening the download page is not a connection attempt, so the services must not count as
    // busy.
    EXPECT_FALSE(services().musicBusy());

    // Installed: it connects, and stays disabled while that runs.
    applications.install(QStringLiteral("spotify.desktop"));
    // Spotify is already the chosen source, and choosing it again would store the value that is
    // there. Going by way of the other source makes two real changes after the install, so the
    // button is worked out anew.
    chooseSource(MusicSource::appleMusic);
    chooseSource(MusicSource::spotify);
    ASSERT_TRUE(connectButton());
    EXPECT_EQ(connectButton()->text(), services().musicConnectionLabel());
    connectButton()->click();
    EXPECT_TRUE(services().musicBusy());
    // There is no settling between the click and this check: the button must be disabled at once,
    // or a second click could start a second connection.
    EXPECT_FALSE(connectButton()->isEnabled());
    // Still one link, the one from before the install: connecting must not open the download page
    // as well.
    EXPECT_EQ(links.opened.size(), 1u);
}

TEST_F(DesktopMusicPlayerTest, BodiesHaveTheirSizesRadiiBordersAndGradients)
{
    // A look and the body it must give. Leaving `top` invalid limits a case to its sizes,
    // environment, radius and corners, and skips the gradient and border colours.
    struct Case {
        DesktopMusicLayout layout;
        VeskAppearance appearance;
        VeskFinish finish;
        QSize size;
        QColor top, bottom; // invalid: the graphite panel surface
    };
    const std::vector<Case> cases{
        {DesktopMusicLayout::vertical, VeskAppearance::light, VeskFinish::graphite, {344, 170}, Finish::grey(0.995),
            Finish::grey(0.955)},
        {DesktopMusicLayout::vertical, VeskAppearance::dark, VeskFinish::graphite, {344, 170}, VeskFinishColors::gray(),
            Finish::grey(0.105)},
        {DesktopMusicLayout::vertical, VeskAppearance::dark, VeskFinish::monochrome, {344, 170}, Finish::grey(0.17),
            Finish::grey(0.105)},
        {DesktopMusicLayout::horizontal, VeskAppearance::light, VeskFinish::graphite, {648, 184}, {}, {}},
        // The sleeve is dark whatever the appearance; its backdrop covers the gradient.
        {DesktopMusicLayout::sleeve, VeskAppearance::light, VeskFinish::monochrome, {320, 386}, {}, {}},
    };
    for (const double scale : {1.0, 1.2}) {
        for (const Case& c : cases) {
            const QString name =
                QStringLiteral("desktop-player-body-%1-%2-%3-%4")
                    .arg(rawValue(c.layout).data(), rawValue(c.appearance).data(), rawValue(c.finish).data())
                    .arg(scale);
            SCOPED_TRACE(name.toStdString());
            shown(c.layout, scale);
            setLook(c.appearance, c.finish);
            // The window takes the scaled size, each side rounded by itself, while the content
            // keeps its own. At 1.2 the Mini's 344 by 170 gives 412.8 by 204, so a window of 413
            // by 204.
            EXPECT_EQ(player->panel()->size(), QSize(qRound(c.size.width() * scale), qRound(c.size.height() * scale)));
            EXPECT_EQ(playerView().size(), c.size);
            EXPECT_EQ(ViewEnvironment::of(&playerView()).finish, c.finish);
            // The comparison and the `&&` bind before the `?`, so light needs both the light
            // appearance and the Mini layout. The other two layouts are dark in either appearance.
            EXPECT_EQ(ViewEnvironment::of(&playerView()).scheme,
                c.appearance == VeskAppearance::light && c.layout == DesktopMusicLayout::vertical ? ColorScheme::light
                                                                                                  : ColorScheme::dark);
            const QImage image = render(name);
            // The image is of the content, which is not scaled, so the same pixel positions hold
            // for both scales.
            const int w = c.size.width(), h = c.size.height();
            const double r = DesktopMusicPlayer::cornerRadius(c.layout);
            EXPECT_EQ(r, c.layout == DesktopMusicLayout::horizontal ? 22 : 28);
            // Outside the rounded corner the window shows through.
            EXPECT_EQ(pixel(image, 1, 1).rgb(), QColor(Qt::magenta).rgb());
            // With a radius of 28 the arc's centre is 28 in from both edges, and a pixel this near
            // the corner is about 37 away from it, well outside the body. With 22 it is about 29
            // away, still outside.
            EXPECT_EQ(pixel(image, w - 2, h - 2).rgb(), QColor(Qt::magenta).rgb());
            if (!c.top.isValid())
                continue;
            // Just inside the border, the gradient's ends; the border is the ink at 0.13 over them.
            const QColor ink = Finish::text(ViewEnvironment::of(&playerView()).scheme);
            // Column 60 is past the rounding of the corner, and row 2 is below the border, so this
            // is nearly the gradient's first colour. The small tolerance allows for the step or
            // two the gradient has already taken.
            EXPECT_LE(distance(pixel(image, 60, 2), c.top), 4);
            EXPECT_LE(distance(pixel(image, 60, h - 3), c.bottom), 4);
            EXPECT_LE(distance(pixel(image, 60, 0), test::mixed(ink, c.top, 0.13)), 6);
            // This border pixel is halfway down, yet it is compared with the mix over the top
            // colour, so the tolerance is twice that of the top edge. From grey 0.17 to 0.105 the
            // gradient has moved about 8 of 255 levels by here, of which the border lets about 7
            // through.
            EXPECT_LE(distance(pixel(image, 0, h / 2), test::mixed(ink, c.top, 0.13)), 12);
        }
    }
}

// The body is drawn once and copied while the views on it repaint; a new look or cover draws it again.
TEST_F(DesktopMusicPlayerTest, TheBodyFollowsANewLookAndANewCover)
{
    shown(DesktopMusicLayout::vertical);
    setLook(VeskAppearance::light, VeskFinish::graphite);
    EXPECT_LE(distance(pixel(render(QStringLiteral("desktop-player-body-light")), 60, 2), Finish::grey(0.995)), 4);
    setLook(VeskAppearance::dark, VeskFinish::graphite);
    EXPECT_LE(distance(pixel(render(QStringLiteral("desktop-player-body-dark")), 60, 2), VeskFinishColors::gray()), 4);

    shown(DesktopMusicLayout::sleeve);
    const int h = int(vesk::size(DesktopMusicLayout::sleeve).height);
    // Both readings have the same title and duration and differ only in the cover. If the body
    // were redrawn only for a new song, the blue round would still find red and fail.
    for (const QColor cover : {QColor(220, 30, 30), QColor(30, 30, 220)}) {
        NowPlaying playing = reading("Song", 200.0);
        playing.artwork = test::png(cover, {64, 64});
        services().updateMusic(MusicAccess::connected, playing, false);
        settle();
        // Where the scrim is clear, the cover shows as it is.
        const QColor shown =
            pixel(render(QStringLiteral("desktop-player-sleeve-%1").arg(cover.name().mid(1))), 40, int(h * 0.39));
        EXPECT_LE(distance(shown, cover), 12) << cover.name().toStdString();
    }
}

TEST_F(DesktopMusicPlayerTest, ControlsCarryTheirIdentifiers)
{
    shown();
    auto& controls = playerView().windowControls();
    EXPECT_EQ(controls.corners().objectName(), "desktop-music-move");
    EXPECT_EQ(controls.corners().accessibleName(), "Move Desktop Music");
    EXPECT_EQ(controls.corners().toolTip(), "Drag the title or choose a corner");
    EXPECT_EQ(controls.hide().objectName(), "desktop-music-hide");
    EXPECT_EQ(controls.hide().accessibleName(), "Hide Desktop Music");
    // The strip leaves 15 free on both sides of the Mini's 344, which makes it 314 wide.
    EXPECT_EQ(controls.geometry(), QRect(15, 6, 344 - 30, 31));
    QStringList corners;
    for (const QAction* action : controls.cornerMenu().actions())
        corners << action->text();
    EXPECT_EQ(corners, (QStringList{"Top Left", "Top Right", "Bottom Left", "Bottom Right"}));
    // Qt embeds the popup of a widget in a graphics scene into that scene when the popup is its
    // child. Without a parent the menu stays a window of its own and is not cut off by a scaled
    // player.
    EXPECT_EQ(controls.cornerMenu().parentWidget(), nullptr);
    EXPECT_EQ(playerView().layoutView().objectName(), "desktop-mini-layout");
    player->setLayout(DesktopMusicLayout::horizontal);
    // `findChild` does not consider the view it is called on, so in this layout the name sits on a
    // widget inside the layout view. The Mini and the Sleeve carry theirs on the view itself.
    EXPECT_TRUE(playerView().layoutView().findChild<QWidget*>(QStringLiteral("desktop-horizontal-layout")));
    EXPECT_EQ(playerView().volumeButton(), nullptr) << "Studio has no volume button";
    player->setLayout(DesktopMusicLayout::sleeve);
    EXPECT_EQ(playerView().layoutView().objectName(), "desktop-sleeve-layout");
    EXPECT_EQ(playerView().volumeButton(), nullptr) << "without a player the sleeve shows the music tile";
    services().updateMusic(MusicAccess::connected, NowPlaying(), false);
    ASSERT_TRUE(playerView().volumeButton());
    EXPECT_EQ(playerView().volumeButton()->accessibleName(), "Output volume");
}

TEST_F(DesktopMusicPlayerTest, TheStudioHeaderAndTheSoundLabelAreTheOnlyHeadings)
{
    shown(DesktopMusicLayout::horizontal);
    QStringList headings;
    // The list keeps the order in which the children are found, so the comparison below also fails
    // when the two headings swap places or one occurs twice.
    for (QWidget* view : playerView().layoutView().findChildren<QWidget*>())
        if (QAccessible::queryAccessibleInterface(view)->role() == QAccessible::Heading)
            headings << QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name);
    EXPECT_EQ(headings, (QStringList{"Music + Sound", "Sound"}));

    // Mini's texts are the same kind of label, and keep the role of a plain one.
    FittedLabel plain(QStringLiteral("Plain"), TextStyle{});
    // The role is taken from a label made with nothing special, so the test follows whatever role
    // the toolkit gives a plain one.
    const QAccessible::Role plainRole = QAccessible::queryAccessibleInterface(&plain)->role();
    player->setLayout(DesktopMusicLayout::vertical);
    const auto labels = playerView().layoutView().findChildren<FittedLabel*>();
    // With no labels the loop below would pass without having checked anything.
    ASSERT_FALSE(labels.isEmpty());
    for (FittedLabel* label : labels)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->role(), plainRole) << label->text().toStdString();
}

TEST_F(DesktopMusicPlayerTest, TheStudioTransportStandsWholeInItsFace)
{
    shown(DesktopMusicLayout::horizontal);
    struct Case {
        const char* name;
        NowPlaying playing;
    };
    const std::vector<Case> cases{
        {"short", reading("Song", 200.0)},
        {"two-lines", reading("A Song With A Title Long Enough To Take Two Lines", 200.0)},
        {"stream", reading("A Radio Station With A Long Name On Two Lines", std::nullopt, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services().updateMusic(MusicAccess::connected, c.playing, false);
        // The player builds a new view for the reading; its rows show on the pass after.
        settle();
        settle();
        render(QStringLiteral("desktop-player-studio-%1").arg(c.name));
        for (const char* key : {"music-previous", "music-toggle", "music-next"}) {
            const auto* button = playerView().layoutView().findChild<QWidget*>(QString::fromLatin1(key));
            ASSERT_NE(button, nullptr) << key;
            const QWidget* clipper = test::clipperOf(*button, playerView());
            // The streamed message is evaluated only when the check fails, and then `clipper` is
            // not null, so dereferencing it there cannot go wrong on the passing path.
            EXPECT_EQ(clipper, nullptr) << key << " is cut by " << clipper->metaObject()->className() << " "
                                        << clipper->objectName().toStdString();
        }
        const auto* title = playerView().layoutView().findChild<QWidget*>(QStringLiteral("music-title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(test::clipperOf(*title, playerView()), nullptr);
    }
}

TEST_F(DesktopMusicPlayerTest, HideSwitchesThePlayerOffOrSaysWhyNot)
{
    shown();
    // The store cannot take the write: the player stays and the controller says why.
    QFile::remove(*store.file(Key::enabled));
    // A directory where the file belongs makes the write fail whatever the file permissions are,
    // so the test also works for a user who may write everywhere.
    ASSERT_TRUE(QDir().mkpath(*store.file(Key::enabled)));
    {
        test::ExpectedWarnings failedWrite("vesk.desktop-music");
        playerView().windowControls().hide().click();
    }
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(player->panel());
    EXPECT_EQ(player->issue(), DesktopMusicController::saveIssue);

    // The directory has to go and the setting has to be on again, so that the second click starts
    // from a player that is enabled both on disk and in memory.
    ASSERT_TRUE(QDir(*store.file(Key::enabled)).removeRecursively());
    AtomicFile::write(*store.file(Key::enabled), "true");
    playerView().windowControls().hide().click();
    EXPECT_EQ(store.read<bool>(Key::enabled), false);
    EXPECT_FALSE(player->enabled());
    EXPECT_EQ(player->panel(), nullptr);
    // The successful write also clears the message that the failed one left.
    EXPECT_EQ(player->issue(), std::nullopt);
    // One in all, so the failed attempt must not have ended the program.
    EXPECT_EQ(terminations, 1);
}

TEST_F(DesktopMusicPlayerTest, TheVolumeButtonsShareOnePopoverOutsideTheWindow)
{
    addOutput(QStringLiteral("Speakers"), 0.42f);
    shown(DesktopMusicLayout::vertical, 1.2);
    model->startObservingAudioOutput();
    settle();
    auto* button = playerView().volumeButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->symbol(), "speaker.wave.2");
    button->click();
    // The name is that of the Sleeve, but the Mini's button sets the same state. That shared state
    // is what lets one popover serve both layouts.
    EXPECT_TRUE(playerView().sleeveVolume());
    DesktopMusicPopover* popover = playerView().volumePopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->isWindow());
    EXPECT_EQ(popover->parentWidget(), nullptr);
    EXPECT_EQ(popover->width(), DesktopMusicPlayer::popoverWidth);
    // Anchored under the button as the window shows it, scaled.
    const QRect anchor = DesktopMusicWindow::globalRect(*button);
    // 24 by 28 at 1.2 is 28.8 by 33.6, rounded to 29 by 34.
    EXPECT_EQ(anchor.size(), QSize(qRound(24 * 1.2), qRound(28 * 1.2)));
    // `QRect::bottom()` is the last row inside the rectangle, so one is added to reach the edge
    // before the gap.
    EXPECT_EQ(popover->geometry().top(), anchor.bottom() + 1 + DesktopMusicPopover::gap);
    auto& volume = static_cast<DesktopMusicVolume&>(popover->content());
    EXPECT_EQ(volume.title().text(), "42%");

    // Switching layouts keeps it open; closing it resets the shared state.
    services().updateMusic(MusicAccess::connected, NowPlaying(), false);
    player->setLayout(DesktopMusicLayout::sleeve);
    EXPECT_TRUE(playerView().sleeveVolume());
    EXPECT_TRUE(popover->isVisible());
    popover->hide();
    EXPECT_FALSE(playerView().sleeveVolume());

    // Muting changes the button's symbol at once.
    model->toggleMute();
    settle();
    EXPECT_EQ(playerView().volumeButton()->symbol(), "speaker.slash.fill");
}

TEST(DesktopMusicVolumeSliderTest, APressOnTheRailJumpsThereAndDragsOn)
{
    DesktopMusicVolumeSlider slider;
    slider.resize(216, 20);
    // The knob's centre travels from half a knob inside the left end to half a knob inside the
    // right end, so a fraction is measured along that shorter way and not along all 216. Rounding
    // to a whole pixel is what the 0.005 below allows for.
    const auto at = [&](double fraction) {
        return QPoint(int(std::lround(LevelSlider::knob / 2 + fraction * (216 - LevelSlider::knob))), 10);
    };
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(0.8));
    EXPECT_NEAR(slider.fraction(), 0.8, 0.005);
    QTest::mouseMove(&slider, at(0.25));
    EXPECT_NEAR(slider.fraction(), 0.25, 0.005);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(0.25));
    EXPECT_FALSE(slider.isSliderDown());
    EXPECT_NEAR(slider.fraction(), 0.25, 0.005);
}

TEST_F(DesktopMusicPlayerTest, TheVolumePanelFollowsTheSoundState)
{
    using namespace platform::audio::address;
    shown();
    // This panel is built before there is an output, so it shows the empty state: a neutral title,
    // the slider at zero and disabled, and the hint in place.
    DesktopMusicVolume empty(*model, clock);
    EXPECT_EQ(empty.title().text(), "Volume");
    EXPECT_EQ(empty.slider().value(), 0);
    EXPECT_EQ(empty.picker().selection(), 0u) << "no current device";
    EXPECT_FALSE(empty.slider().isEnabled());
    ASSERT_TRUE(empty.hint());
    EXPECT_EQ(empty.hint()->text(), DesktopMusicVolume::fixedVolumeHint);

    const auto speakers = addOutput(QStringLiteral("Speakers"), 1.0f);
    addOutput(QStringLiteral("Headphones"), 0.3f, false);
    model->startObservingAudioOutput();
    settle();
    DesktopMusicVolume volume(*model, clock);
    EXPECT_EQ(volume.title().text(), "100%");
    EXPECT_EQ(volume.title().symbol(), "speaker.wave.2");
    EXPECT_EQ(volume.slider().objectName(), "desktop-music-volume-slider");
    EXPECT_EQ(volume.slider().accessibleName(), "Output Volume");
    EXPECT_TRUE(volume.slider().isEnabled());
    EXPECT_EQ(volume.hint(), nullptr);
    EXPECT_EQ(volume.picker().selection(), speakers);
    EXPECT_EQ(volume.picker().text(), "Speakers");
    EXPECT_EQ(volume.picker().menu().actions().size(), 2);
    EXPECT_EQ(volume.picker().menu().parentWidget(), nullptr);
    EXPECT_EQ(volume.picker().objectName(), "desktop-music-output");

    // The slider runs without steps: a fine value reaches the model as it is.
    volume.slider().setValue(421);
    // The slider counts in thousandths, so 421 is 0.421; steps of one percent would have made it
    // 0.42. The title rounds for display only. The -1 makes a missing volume fail the check.
    EXPECT_NEAR(model->displayVolume().value_or(-1), 0.421, 1e-9);
    EXPECT_EQ(volume.title().text(), "42%");

    volume.mute().click();
    settle();
    EXPECT_EQ(volume.title().text(), "Muted");
    EXPECT_EQ(volume.title().symbol(), "speaker.slash");
    EXPECT_EQ(volume.mute().symbol(), "speaker.slash.fill");
    // The button is named after what a click would do next, while the title names the present
    // state.
    EXPECT_EQ(volume.mute().accessibleName(), "Unmute Output");
    EXPECT_EQ(volume.mute().objectName(), "desktop-music-volume-mute");

    // An output whose level is fixed: the slider waits with its hint; a fixed default, the picker.
    audio.setSettable(speakers, virtualMainVolume, false);
    audio.setSettable(platform::audio::systemObject, defaultOutputDevice, false);
    // The notice for the level and the switch to the device that is already the default give the
    // model a reason to read both settable flags again.
    audio.fire(speakers, {virtualMainVolume});
    switchDefault(speakers);
    settle();
    EXPECT_FALSE(volume.slider().isEnabled());
    EXPECT_TRUE(volume.hint());
    EXPECT_FALSE(volume.picker().isEnabled());
    // Muting does not depend on the level being settable, so it stays usable beside the disabled
    // slider.
    EXPECT_TRUE(volume.mute().isEnabled());
    // This panel stands alone, outside the popover, so it gets its colour scheme and its size by
    // hand before it is drawn.
    ViewEnvironment::install(volume).setExplicitScheme(ColorScheme::dark);
    volume.resize(249, volume.sizeHint().height());
    test::render(volume, QStringLiteral("desktop-player-volume-fixed"));
}

// At scale 1 the content is the window's own child, drawn as it is; scaled, the window's view hosts
// it. Either way a click where the window shows a control reaches it.
TEST_F(DesktopMusicPlayerTest, TheWindowHostsItsContentThroughAViewOnlyWhileScaled)
{
    shown(DesktopMusicLayout::vertical, 1);
    services().updateMusic(MusicAccess::connected, reading("Song", 200.0), false);
    settle();
    DesktopMusicWindow& window = *player->panel();
    const auto hostView = [&] { return window.findChild<QGraphicsView*>(QStringLiteral("desktop-music-player")); };
    // Going back to 1 at the end checks that the hosting view is taken away again and the content
    // returns to the window.
    for (const double scale : {1.0, 1.2, 1.0}) {
        SCOPED_TRACE(scale);
        writeFromOtherProgram(scale, Key::scale);
        settle();
        // Processing events outside a running event loop can leave `deleteLater` requests waiting.
        // They are delivered here, or the lookup below could still find a view that is on its way
        // out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool scaled = scale != 1;
        ASSERT_EQ(hostView() != nullptr, scaled);
        EXPECT_EQ(playerView().parentWidget() == &window, !scaled);
        EXPECT_TRUE(playerView().isVisible());
        EXPECT_EQ(playerView().size(), QSize(344, 170));
        EXPECT_EQ(window.size(), QSize(qRound(344 * scale), qRound(170 * scale)));

        auto* volume = playerView().volumeButton();
        ASSERT_TRUE(volume);
        const QRect onScreen = DesktopMusicWindow::globalRect(*volume);
        EXPECT_EQ(onScreen.size(), QSize(qRound(24 * scale), qRound(28 * scale)));
        // A simulated click goes straight to the widget it is given. Scaled, that is the viewport,
        // which passes it into the scene; unscaled, it is the child that lies under the point, so
        // a widget covering the button would be noticed.
        QWidget* target = scaled ? hostView()->viewport() : window.childAt(window.mapFromGlobal(onScreen.center()));
        ASSERT_TRUE(target);
        EXPECT_TRUE(scaled || target == volume || volume->isAncestorOf(target));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(onScreen.center()));
        EXPECT_TRUE(playerView().sleeveVolume());
        // Resets the state, so the next round's click has to open the volume again by itself.
        playerView().setSleeveVolume(false);
    }
    // Unscaled, the window shows exactly what the content draws.
    EXPECT_EQ(window.grab().toImage(), playerView().grab().toImage());
}

TEST_F(DesktopMusicPlayerTest, ThroughTheScaledWindowClicksReachTheirControlAndMenusLeaveTheWindow)
{
    shown(DesktopMusicLayout::vertical, 1.2);
    services().updateMusic(MusicAccess::connected, reading("Song", 200.0), false);
    // Top left, where the test screen leaves the menus room below the window's controls.
    player->moveToCorner(DesktopMusicCorner::topLeft);
    auto* view = player->panel()->findChild<QGraphicsView*>(QStringLiteral("desktop-music-player"));
    ASSERT_TRUE(view);
    const QRect window = player->panel()->geometry();
    EXPECT_EQ(window.size(), QSize(qRound(344 * 1.2), qRound(170 * 1.2)));
    auto pointOn = [&](const QWidget& control) {
        return view->viewport()->mapFromGlobal(DesktopMusicWindow::globalRect(control).center());
    };

    // The volume button at its scaled place opens the volume panel.
    auto* volume = playerView().volumeButton();
    ASSERT_TRUE(volume);
    const QPoint scaled = pointOn(*volume);
    // 12 and 14 are the middle of the 24 by 28 button. Its place in the content times 1.2 must be
    // its place in the view, give or take rounding.
    EXPECT_NEAR(scaled.x(), (volume->mapTo(&playerView(), QPoint(12, 14)).x()) * 1.2, 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, scaled);
    EXPECT_TRUE(playerView().sleeveVolume());
    playerView().setSleeveVolume(false);

    // The song actions open a menu that is a window of its own, reaching past the player's window.
    auto& actions = playerView().windowControls().actions();
    QRect menuFrame;
    bool menuWindow = false;
    // The click does not return while the menu is open, so the timer is set before it and fires
    // inside the menu's own event loop. It notes what it needs and closes the menu; without it the
    // test would wait there for ever.
    QTimer::singleShot(0, [&] {
        QMenu& menu = actions.actions();
        menuFrame = menu.geometry();
        menuWindow = menu.isVisible() && menu.isWindow() && !menu.parentWidget();
        menu.close();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOn(actions));
    EXPECT_TRUE(menuWindow);
    // It is enough that part of the menu lies outside: a menu confined to the scene would be
    // contained in full.
    EXPECT_FALSE(window.contains(menuFrame)) << "menu at " << menuFrame.x() << "," << menuFrame.y();
    EXPECT_GT(menuFrame.top(), DesktopMusicWindow::globalRect(actions).top());

    // The music look menu too.
    auto& look = playerView().windowControls().look();
    QRect lookFrame;
    bool lookWindow = false;
    QTimer::singleShot(0, [&] {
        QMenu& menu = *look.menu();
        lookFrame = menu.geometry();
        lookWindow = menu.isVisible() && menu.isWindow() && !menu.parentWidget();
        menu.close();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOn(look));
    EXPECT_TRUE(lookWindow);
    EXPECT_FALSE(window.contains(lookFrame));

    // The corner menu likewise; its choice moves the window.
    auto& corners = playerView().windowControls().corners();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOn(corners));
    QMenu& cornerMenu = playerView().windowControls().cornerMenu();
    // This menu opens without holding up the click, so it can be examined after it and needs no
    // timer.
    EXPECT_TRUE(cornerMenu.isVisible());
    EXPECT_FALSE(window.contains(cornerMenu.geometry()));
    // The third entry is Bottom Left. The window was at the top left, so only its height changes,
    // to 24 above the bottom in y-up space. Triggering from code does not close the menu, hence
    // the explicit close.
    cornerMenu.actions().at(2)->trigger();
    cornerMenu.close();
    EXPECT_EQ(windowFrame().origin, (Point{24, 24}));
}

TEST_F(DesktopMusicPlayerTest, TheLookMenuChoosesTheLayoutAndAFailedWriteKeepsTheOldOne)
{
    shown();
    auto& look = playerView().windowControls().look();
    EXPECT_EQ(look.surface(), MusicSurface::desktop);
    // The entries are built on demand, so the menu is filled before the search, which also reaches
    // actions in submenus. The result tells only whether an entry with that title was found and
    // triggered, not whether its choice was stored. It returns right at the trigger, so the rest
    // of the list is not touched after the choice.
    const auto choose = [&](const QString& title) {
        look.populate();
        for (QAction* action : look.menu()->findChildren<QAction*>())
            if (action->text() == title)
                return action->trigger(), true;
        return false;
    };
    ASSERT_TRUE(choose(QStringLiteral("Sleeve")));
    EXPECT_EQ(player->layout(), DesktopMusicLayout::sleeve);
    EXPECT_EQ(store.read<DesktopMusicLayout>(Key::layout), DesktopMusicLayout::sleeve);
    EXPECT_EQ(playerView().layoutView().objectName(), "desktop-sleeve-layout");

    // As with hiding, a directory in the file's place makes the write fail. The running player
    // must then keep the layout it shows, so that it does not differ from what was last stored.
    QFile::remove(*store.file(Key::layout));
    ASSERT_TRUE(QDir().mkpath(*store.file(Key::layout)));
    {
        test::ExpectedWarnings failedWrite("vesk.desktop-music");
        ASSERT_TRUE(choose(QStringLiteral("Studio")));
    }
    EXPECT_EQ(player->layout(), DesktopMusicLayout::sleeve);
    EXPECT_EQ(playerView().layoutView().objectName(), "desktop-sleeve-layout");
    EXPECT_EQ(player->issue(), DesktopMusicController::saveIssue) << "a failed layout write says so";
}

#include "DesktopMusicPlayerTest.moc"
