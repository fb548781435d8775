/*
 * Checks what the music player's views build for a given state, how they lay it out and what they
 * paint. The views get their controls from functions the caller passes in; the tests use these to
 * record what was asked for and to return simple widgets. Geometry is read after the window has
 * been sized and its layout activated. Colours are read from images rendered at scale 2 over a
 * known background, so a point p is found at pixel 2p. The rolling volume figure runs on a clock
 * the test advances by hand, so it needs no real waiting.
 */
#include "app/desktop-music/views/MusicPlaybackStrip.h"
#include "app/desktop-music/views/MusicPlayerLayout.h"
#include "app/desktop-music/views/MusicTransport.h"
#include "app/desktop-music/views/MusicVolumePanel.h"
#include "app/desktop-music/views/VinylArtwork.h"
#include "platform/clock/ManualClock.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/NumericText.h"
#include "tests/shared/design/ViewRender.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;
using test::distance;
using test::pixel;

namespace {

using Action = WidgetMusicAction;
using Sound = WidgetSoundAction;

// A control that only shows its title, so a test can tell which one was built.
QWidget* titled(const QString& title)
{
    // The label has no parent yet; the view that asked for it has to adopt it. Its object name
    // lets a test match a view in a row with the title it was built for.
    auto* label = new QLabel(title);
    label->setObjectName(title);
    return label;
}

// Shows `window` at `size`, so its layout places every view.
void laidOut(QWidget& window, QSize size)
{
    // Without margins the view under test gets the full window width, so expected positions follow
    // from the size alone. The window must already have a layout. Activating it after show()
    // settles the geometry now instead of on a later event.
    window.layout()->setContentsMargins(0, 0, 0, 0);
    window.resize(size);
    window.show();
    window.layout()->activate();
}

} // namespace

TEST(MusicTransport, BuildsThreeOrFiveControlsInOrderWithTheirSymbolsAndTitles)
{
    // The toggle shows what a click will do, not the present state: pause while playing, play
    // while paused. Seeking adds one control at each end and leaves the inner three in order.
    struct Case {
        bool playing, canSeek;
        std::vector<Action> actions;
        QString toggleSymbol, toggleTitle;
    } cases[] = {
        {false, false, {Action::previous, Action::toggle, Action::next}, "play.fill", "Play Music"},
        {true, false, {Action::previous, Action::toggle, Action::next}, "pause.fill", "Pause Music"},
        {true, true, {Action::backTen, Action::previous, Action::toggle, Action::next, Action::forwardTen},
            "pause.fill", "Pause Music"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playing << c.canSeek);
        std::vector<MusicTransport::Control> built;
        // The row calls this function from its constructor, so the list has to exist before the
        // row and is full once the row is made.
        MusicTransport row(c.playing, c.canSeek, [&](Action action, const QString& symbol, const QString& title) {
            built.push_back({action, symbol, title});
            return titled(title);
        });
        ASSERT_EQ(built.size(), c.actions.size());
        ASSERT_EQ(row.controlViews().size(), c.actions.size());
        for (std::size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(built[i].action, c.actions[i]);
            // Views are kept in the order they were requested, so one index fits both lists.
            EXPECT_EQ(row.controlViews()[i]->objectName(), built[i].title);
        }
        // Searched by action because its place changes: index 1 in a row of three, index 2 in a
        // row of five.
        const auto toggle =
            std::find_if(built.begin(), built.end(), [](auto& b) { return b.action == Action::toggle; });
        EXPECT_EQ(toggle->symbol, c.toggleSymbol);
        EXPECT_EQ(toggle->title, c.toggleTitle);
        if (c.canSeek) {
            EXPECT_EQ(built.front().symbol, "gobackward.10");
            EXPECT_EQ(built.back().title, "Forward 10 Seconds");
        }
    }

    // A change of state builds the row anew; the same state builds nothing.
    int calls = 0;
    MusicTransport row(false, false, [&](Action, const QString&, const QString& title) {
        ++calls;
        return titled(title);
    });
    row.setState(false, false);
    EXPECT_EQ(calls, 3);
    row.setState(false, true);
    // Three calls from the constructor, none for the unchanged state, and five for the row with
    // seeking: 3 + 0 + 5 = 8.
    EXPECT_EQ(calls, 8);
}

TEST(MusicTransport, TheRowCentresItsControlsAcrossTheWholeWidth)
{
    test::Host host;
    // Real icons are used here because their fixed widths decide the positions being measured.
    auto* row = new MusicTransport(false, true,
        [](Action action, const QString& symbol, const QString&) { return new MusicTransportIcon(action, symbol); });
    (new QVBoxLayout(&host.window))->addWidget(row);
    laidOut(host.window, {400, 60});
    const auto& views = row->controlViews();
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(row->width(), 400);
    const int left = views.front()->geometry().left();
    // QRect::right() is left + width - 1, so the free space after the last view needs a further 1
    // taken off. The two margins may differ by one, since an odd remainder cannot be halved in
    // whole points.
    const int right = row->width() - views.back()->geometry().right() - 1;
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_EQ(views[1]->geometry().left() - views[0]->geometry().right() - 1, int(MusicTransport::spacing));
    // Faces: seek 32, previous and next 39, toggle 50.
    EXPECT_EQ(views[0]->width(), 32);
    EXPECT_EQ(views[1]->width(), 39);
    EXPECT_EQ(views[2]->width(), 50);
}

TEST(MusicTransportIcon, FacesFollowTheFinishAndTheScheme)
{
    const QColor darkInk = Finish::text(ColorScheme::dark), lightInk = Finish::text(ColorScheme::light);
    // Graphite keeps one pair of colours in both schemes. Monochrome fills the disc with the
    // scheme's text ink and sets the glyph in black on the dark scheme and white on the light one,
    // so it stands out from the disc.
    struct Case {
        VeskFinish finish;
        ColorScheme scheme;
        QColor disc, glyph;
    } cases[] = {
        {VeskFinish::graphite, ColorScheme::dark, VeskFinishColors::yellow(), VeskFinishColors::gray()},
        {VeskFinish::graphite, ColorScheme::light, VeskFinishColors::yellow(), VeskFinishColors::gray()},
        {VeskFinish::monochrome, ColorScheme::dark, darkInk, Qt::black},
        {VeskFinish::monochrome, ColorScheme::light, lightInk, Qt::white},
    };
    for (const Case& c : cases) {
        const auto name = QStringLiteral("transport-toggle-%1-%2")
                              .arg(c.finish == VeskFinish::graphite ? "graphite" : "monochrome",
                                  c.scheme == ColorScheme::dark ? "dark" : "light");
        SCOPED_TRACE(name.toStdString());
        const auto face = MusicTransportIcon::face(Action::toggle, c.finish, c.scheme);
        // rgb() leaves out the alpha, so the hue is compared here even where the disc is slightly
        // translucent; the rendered pixel below accounts for the opacity.
        EXPECT_EQ(face.glyph.rgb(), c.glyph.rgb());
        EXPECT_EQ(face.disc.rgb(), c.disc.rgb());
        EXPECT_EQ(face.side, 50);
        EXPECT_EQ(face.glyphSize, 19);

        test::Host host(c.finish, c.scheme);
        auto* icon = new MusicTransportIcon(Action::toggle, QStringLiteral("play.fill"), &host.window);
        // Magenta is none of the face's colours, so background showing through or around the disc
        // is easy to tell apart.
        const QImage image = test::render(*icon, name, Qt::magenta, 2);
        // Inside the disc, away from the glyph: the disc colour, at 0.95 over magenta in monochrome.
        const QColor expected = c.finish == VeskFinish::graphite ? c.disc : test::mixed(c.disc, Qt::magenta, 0.95);
        // The point (25, 4) is 21 above the centre of a circle of radius 25, well beyond a glyph
        // of 19 centred in it.
        EXPECT_LE(distance(pixel(image, 2 * 25, 2 * 4), expected), 3);
        // Outside the circle, the corner shows the background.
        EXPECT_EQ(pixel(image, 1, 1).rgb(), QColor(Qt::magenta).rgb());
        // Hits are judged by the circle and not by the square widget: (25, 3) is 22 from the
        // centre, while (2, 2) is about 32.5 away and falls outside the radius of 25.
        EXPECT_TRUE(icon->hits({25, 3}));
        EXPECT_FALSE(icon->hits({2, 2}));
    }

    // Previous and next: faint outlined discs of 39; ten-second controls: bare glyphs of 32.
    const auto previous = MusicTransportIcon::face(Action::next, VeskFinish::graphite, ColorScheme::dark);
    EXPECT_EQ(previous.side, 39);
    EXPECT_NEAR(previous.disc.alphaF(), 0.07, 0.01);
    EXPECT_NEAR(previous.outline.alphaF(), 0.12, 0.01);
    EXPECT_EQ(previous.glyph.rgb(), darkInk.rgb());
    const auto seek = MusicTransportIcon::face(Action::backTen, VeskFinish::monochrome, ColorScheme::light);
    EXPECT_EQ(seek.side, 32);
    // An alpha of 0 for both disc and outline leaves the glyph as the one visible part.
    EXPECT_EQ(seek.disc.alpha(), 0);
    EXPECT_EQ(seek.outline.alpha(), 0);
}

TEST(MusicTransportIcon, TheControlAroundAFaceIsClickedOnlyOnItsCircle)
{
    // The caller's control: a bare button with the face set into it, as large as the face.
    struct Control : QAbstractButton {
        using QAbstractButton::QAbstractButton;
        void paintEvent(QPaintEvent*) override {}
    };
    // The points lie close to the edge on purpose. From the centre (25, 25) of the 50-point face,
    // (9, 9) is about 22.6 away and (7, 7) about 25.5, on either side of the radius 25. For the
    // 32-point face, (16, 1) is 15 from the centre and (30, 30) about 19.8, against a radius of
    // 16.
    struct Case {
        Action action;
        QPoint at; // in the face
        bool clicks;
    } cases[] = {
        {Action::toggle, {25, 25}, true},   // the centre
        {Action::toggle, {25, 1}, true},    // just inside the top of the circle
        {Action::toggle, {9, 9}, true},     // inside, towards a corner
        {Action::toggle, {7, 7}, false},    // just outside, towards the same corner
        {Action::toggle, {2, 47}, false},   // a corner
        {Action::backTen, {16, 1}, true},   // a 32-point face
        {Action::backTen, {30, 30}, false}, // its corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.action) << " at " << c.at.x() << "," << c.at.y());
        QWidget window;
        window.resize(120, 120);
        auto* control = new Control(&window);
        auto* face = new MusicTransportIcon(c.action, QStringLiteral("play.fill"), control);
        // The offset of 20 makes window and face coordinates differ, so the points below go
        // through mapTo.
        control->setGeometry(QRect({20, 20}, face->size()));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(control, &QAbstractButton::clicked);
        // Even at a corner the face is the widget under the pointer. A click that does not count
        // there was refused by the face and did not simply land on something else.
        ASSERT_EQ(window.childAt(face->mapTo(&window, c.at)), face);
        // Sent to the window and not to a widget, so Qt chooses the receiver and offers an ignored
        // press to the parent, as with a real mouse.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, face->mapTo(&window, c.at));
        EXPECT_EQ(clicks.count(), c.clicks ? 1 : 0);
        if (!c.clicks) {
            // Qt delivers the second press of a double click as a separate event type, so refusing
            // plain presses does not cover it.
            QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, face->mapTo(&window, c.at));
            EXPECT_EQ(clicks.count(), 0) << "nor a double click";
        }
        // A press that got through without its release would leave the button stuck down.
        EXPECT_FALSE(control->isDown());
    }
}

TEST(MusicPlaybackStrip, SaysPlayingOrPausedAndKeepsItsLabelWholeWhenNarrow)
{
    test::Host host(VeskFinish::graphite, ColorScheme::dark);
    QWidget* wave = nullptr;
    auto* strip = new MusicPlaybackStrip(false, [&] {
        wave = titled(QStringLiteral("wave"));
        // An explicit minimum width overrides the label's own minimum size hint, so the layout is
        // free to squeeze the wave.
        wave->setMinimumWidth(1);
        return wave;
    });
    (new QVBoxLayout(&host.window))->addWidget(strip);
    host.window.layout()->setContentsMargins(0, 0, 0, 0);
    EXPECT_EQ(strip->label().text(), "Paused");
    EXPECT_EQ(strip->label().symbol(), "waveform");
    // The strip holds the very widget the caller returned, with no wrapper around it.
    EXPECT_EQ(strip->wave(), wave);
    strip->setPlaying(true);
    EXPECT_EQ(strip->label().text(), "Playing");

    laidOut(host.window, {110, 40});
    EXPECT_EQ(strip->height(), 25);
    // At 110 wide there is no room for both at their preferred widths. The label keeps all of its
    // own and the wave gives up the difference.
    EXPECT_EQ(strip->label().width(), strip->label().sizeHint().width());
    EXPECT_LT(wave->width(), wave->sizeHint().width());

    // Laid out again with room to spare, so that the middle of the pill, at x 150, can be sampled
    // near its top edge.
    laidOut(host.window, {300, 40});
    const QImage image = test::render(*strip, QStringLiteral("playback-strip"), Qt::black, 2);
    // The pill: the primary ink at 0.09 over black, with rounded ends that leave the corner black.
    EXPECT_LE(distance(pixel(image, 2 * 150, 2), test::mixed(Finish::text(ColorScheme::dark), Qt::black, 0.09)), 3);
    EXPECT_EQ(pixel(image, 0, 0).rgb(), QColor(Qt::black).rgb());
}

TEST(MusicVolumePanel, ReadoutControlsAndBarFollowTheSoundState)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds a sound state from the three facts that vary between the cases. An empty muted means
    // that the mute state is not known.
    auto state = [](std::optional<bool> muted, bool adjustable, bool muteAdjustable) {
        AudioState sound;
        sound.muted = muted;
        sound.adjustable = adjustable;
        sound.muteAdjustable = muteAdjustable;
        return sound;
    };
    // Lower and raise are enabled by adjustable, mute by muteAdjustable, each independently of the
    // other. An unknown mute state is shown as not muted. The level is rounded and held to 0 to
    // 100: 0.125 is exactly 12.5 percent, a true half in binary, and gives 13 where rounding to
    // even would give 12; 1.7 gives 100, and a value that is not a number gives 0.
    struct Case {
        const char* what;
        AudioState sound;
        std::optional<double> volume;
        QString text, symbol;
        bool bar;
        QString muteSymbol, muteTitle;
        std::vector<bool> enabled; // lower, mute, raise
    } cases[] = {
        {"muted with a level", state(true, true, true), 0.4, "Muted", "speaker.slash", true, "speaker.slash.fill",
            "Unmute Output", {true, true, true}},
        {"mute unknown", state(std::nullopt, true, false), 0.42, "42%", "speaker.wave.2", true, "speaker.wave.2.fill",
            "Mute Output", {true, false, true}},
        {"no level", state(false, false, true), std::nullopt, "Volume", "speaker.wave.2", false, "speaker.wave.2.fill",
            "Mute Output", {false, true, false}},
        {"halves round up", state(false, true, true), 0.125, "13%", "speaker.wave.2", true, "speaker.wave.2.fill",
            "Mute Output", {true, true, true}},
        {"above one", state(false, true, true), 1.7, "100%", "speaker.wave.2", true, "speaker.wave.2.fill",
            "Mute Output", {true, true, true}},
        {"not finite", state(false, true, true), nan, "0%", "speaker.wave.2", true, "speaker.wave.2.fill",
            "Mute Output", {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MusicVolumePanel::Control> built;
        test::Host host(VeskFinish::graphite, ColorScheme::dark);
        platform::clock::ManualClock clock;
        auto* panel = new MusicVolumePanel(
            c.sound, c.volume,
            [&](Sound action, const QString& symbol, const QString& title, bool enabled) {
                built.push_back({action, symbol, title, enabled});
                auto* icon = new MusicVolumeIcon(symbol);
                icon->setEnabled(enabled);
                return icon;
            },
            clock, &host.window);
        // Muted takes the place of the percentage in the label, but the bar stays, so the level of
        // 0.4 can still be seen.
        EXPECT_EQ(panel->label().text(), c.text);
        EXPECT_EQ(panel->label().symbol(), c.symbol);
        // The bar depends on there being a level and not on whether it can be changed; without one
        // the pointer is null.
        EXPECT_EQ(panel->bar() != nullptr, c.bar);
        ASSERT_EQ(built.size(), 3u);
        EXPECT_EQ(built[0].action, Sound::lower);
        EXPECT_EQ(built[0].symbol, "minus");
        EXPECT_EQ(built[1].action, Sound::mute);
        EXPECT_EQ(built[1].symbol, c.muteSymbol);
        EXPECT_EQ(built[1].title, c.muteTitle);
        EXPECT_EQ(built[2].action, Sound::raise);
        EXPECT_EQ(built[2].title, "Raise Volume");
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(built[i].enabled, c.enabled[i]) << i;
        EXPECT_EQ(panel->controlViews().size(), 3u);
        EXPECT_EQ(panel->controlViews()[0]->size(), QSize(33, 33));
        if (const LevelBar* bar = panel->bar()) {
            EXPECT_EQ(bar->accessibleName(), "Output volume");
            // A bar implies a level, so the dereference is good. The finite test has to come
            // first, because std::min(nan, 1.0) returns its first argument, the NaN.
            EXPECT_DOUBLE_EQ(bar->value(), std::isfinite(*c.volume) ? std::min(*c.volume, 1.0) : 0);
        }
    }
}

TEST(MusicVolumePanel, TheLevelRollsToItsNewFigureOnScreenAndAtOnceUnderReduceMotion)
{
    test::Host host(VeskFinish::graphite, ColorScheme::dark);
    platform::clock::ManualClock clock;
    AudioState sound;
    sound.adjustable = true;
    auto* panel = new MusicVolumePanel(
        sound, 0.42, [](Sound, const QString& symbol, const QString&, bool) { return new MusicVolumeIcon(symbol); },
        clock, &host.window);
    (new QVBoxLayout(&host.window))->addWidget(panel);
    // The figure rolls when the panel is on screen, so the window is shown before the level
    // changes.
    laidOut(host.window, {280, 80});
    // This pointer is used after later setState calls, so the panel has to keep its label and its
    // roll while it rebuilds the controls. A new label would have no old figure to roll from.
    const NumericRoll* roll = panel->label().numeric();
    ASSERT_TRUE(roll);
    const int width = panel->label().sizeHint().width();

    panel->setState(sound, 0.43);
    QCoreApplication::sendPostedEvents(); // the rebuilt controls show on a queued call
    EXPECT_EQ(panel->label().text(), "43%");
    EXPECT_TRUE(roll->rolling());
    EXPECT_GT(clock.frameCount(), 0u);
    // Half the duration stops the roll midway for a picture; the full duration added afterwards
    // makes one and a half, safely past the end.
    clock.advance(NumericRoll::timing().duration() / 2);
    const QImage mid = test::render(*panel, QStringLiteral("volume-panel-rolling"), Qt::black, 2);
    clock.advance(NumericRoll::timing().duration());
    EXPECT_FALSE(roll->rolling());
    // A finished roll leaves no frames on the clock, so a resting panel causes no further
    // redrawing.
    EXPECT_EQ(clock.frameCount(), 0u);
    EXPECT_EQ(panel->label().sizeHint().width(), width) << "digits of one width";
    // The picture taken midway must differ from the final one, which shows that the figure moved
    // and did not jump to its new value.
    EXPECT_NE(test::render(*panel, QStringLiteral("volume-panel-rolled"), Qt::black, 2), mid);

    host.desktop.setReduceMotion(true);
    // Under reduced motion the new figure stands as soon as setState returns: the clock is not
    // advanced here and no frame is requested.
    panel->setState(sound, 0.5);
    EXPECT_EQ(roll->text().text(), "50%");
    EXPECT_FALSE(roll->rolling());
    EXPECT_EQ(clock.frameCount(), 0u);
}

TEST(MusicVolumePanel, DrawsItsCardAndTheLevel)
{
    test::Host host(VeskFinish::graphite, ColorScheme::dark);
    AudioState sound;
    sound.adjustable = true;
    platform::clock::ManualClock clock;
    auto* panel = new MusicVolumePanel(
        sound, 0.5, [](Sound, const QString& symbol, const QString&, bool) { return new MusicVolumeIcon(symbol); },
        clock, &host.window);
    // No window is shown here, so the panel is sized by hand: at least 260 wide, with the height
    // its hint asks for, as expanding to 0 changes nothing.
    panel->resize(panel->sizeHint().expandedTo(QSize(260, 0)));
    panel->layout()->activate();
    const QImage image = test::render(*panel, QStringLiteral("volume-panel"), Qt::black, 2);
    const QColor ink = Finish::text(ColorScheme::dark);
    // The card at 0.06, a filled stretch of the bar at 0.9 and its empty end at 0.12 over the card.
    EXPECT_LE(distance(pixel(image, 2 * panel->width() / 2, 2 * 2), test::mixed(ink, Qt::black, 0.06)), 3);
    const QRect bar = panel->bar()->geometry();
    // The bar is translucent and lies on the card, so its expected colours are mixed in two steps:
    // ink over black for the card, then ink over that result for the bar.
    const QColor card = test::mixed(ink, Qt::black, 0.06);
    // At a level of 0.5 the point a quarter along lies in the filled half. The check after this
    // one samples four points short of the right end, in the empty half and clear of the very
    // edge.
    EXPECT_LE(distance(pixel(image, 2 * (bar.left() + bar.width() / 4), 2 * bar.center().y() + 1),
                  test::mixed(ink, card, 0.9)),
        4);
    EXPECT_LE(distance(pixel(image, 2 * (bar.right() - 4), 2 * bar.center().y() + 1), test::mixed(ink, card, 0.12)), 4);
}

TEST(MusicPlayerLayout, PlacesTheCallersAreasInOrderAndLetsTheSpacersTakeTheHeight)
{
    test::Host host(VeskFinish::graphite, ColorScheme::dark);
    std::vector<QString> order;
    // The name is captured by value because the returned function outlives this call; the layout
    // keeps it and runs it again when the content changes. The list is shared by reference, so it
    // records the order across all three areas.
    auto builder = [&](QString name) {
        return [&order, name] {
            order.push_back(name);
            return titled(name);
        };
    };
    // The missing detail and the unreadable image bytes are deliberate: the first must leave out
    // the line, the second must fall back to the placeholder at the usual record width.
    auto* layout = new MusicPlayerLayout(
        {QStringLiteral("Music"), QStringLiteral("Song"), std::nullopt, QByteArray("not an image"), true},
        builder("status"), builder("transport"), builder("volume"));
    (new QVBoxLayout(&host.window))->addWidget(layout);
    host.window.layout()->setContentsMargins(0, 0, 0, 0);
    EXPECT_EQ(order, (std::vector<QString>{"status", "transport", "volume"}));
    EXPECT_EQ(layout->heading().text(), "Music");
    EXPECT_EQ(layout->heading().symbol(), "music.note");
    EXPECT_EQ(layout->detail(), nullptr);
    EXPECT_EQ(layout->record().cover(), nullptr) << "bytes that are not an image show the placeholder";
    EXPECT_EQ(layout->record().width(), 103);

    laidOut(host.window, {360, 500});
    // bottom() is the last row inside the rectangle, so an area that touches the lower edge ends
    // at height - 1.
    EXPECT_EQ(layout->volume()->geometry().bottom(), layout->height() - 1);
    // The spare height goes above and below the transport, while the status stays within 20 of the
    // record.
    EXPECT_GT(layout->transport()->geometry().top(), layout->status()->geometry().bottom() + 20);
    EXPECT_GT(layout->volume()->geometry().top(), layout->transport()->geometry().bottom() + 20);
    EXPECT_LT(layout->status()->geometry().top(), layout->record().geometry().bottom() + 20);
    test::render(*layout, QStringLiteral("music-player-layout"));

    // New content builds the areas anew in the same order, and a detail adds its line.
    order.clear();
    // The builders run a second time here, which replaces the areas, so the views are fetched
    // again from the layout instead of being kept from before.
    layout->setContent({QStringLiteral("Now"), QStringLiteral("Song"), QStringLiteral("Artist"), std::nullopt, false});
    EXPECT_EQ(order, (std::vector<QString>{"status", "transport", "volume"}));
    ASSERT_NE(layout->detail(), nullptr);
    EXPECT_EQ(layout->detail()->text(), "Artist");
    EXPECT_EQ(layout->detail()->lines(), 2);
    EXPECT_EQ(layout->heading().text(), "Now");
}

TEST(FittedLabel, ALongTitleShrinksToItsMinimumBeforeItIsCutAfterItsLines)
{
    // The last number is the smallest scale the text may shrink to, and the blocks below are held
    // to it.
    const TextStyle title{23, QFont::DemiBold, Fonts::Design::standard, -0.65, 0.8};
    const FittedText shortText(QStringLiteral("Blue in Green"), title);
    const auto fits = shortText.block(220, 3);
    EXPECT_EQ(fits.scale, 1);
    EXPECT_EQ(fits.lines.size(), 1);

    // Just a little too long for three lines at full size: it shrinks, yet not below 0.8.
    QString words;
    // Adds one word at a time until the text first fails to fit at full size, which lands just
    // past the limit whatever the font's metrics. The empty text has to report a scale of 1 for
    // the loop to start.
    while (FittedText(words, title).block(220, 3).scale == 1)
        words += QStringLiteral("Song ");
    const auto shrunk = FittedText(words, title).block(220, 3);
    EXPECT_LT(shrunk.scale, 1);
    EXPECT_GE(shrunk.scale, 0.8);
    EXPECT_LE(shrunk.lines.size(), 3);

    // Far too long: the minimum scale, three lines, the last one cut when drawn.
    const FittedText endless(QString(QStringLiteral("Song ")).repeated(60), title);
    const auto cut = endless.block(220, 3);
    EXPECT_EQ(cut.scale, 0.8);
    EXPECT_EQ(cut.lines.size(), 3);
    // At the smallest scale a line should be about as high as one set in 23 * 0.8 = 18.4 directly;
    // the tolerance allows for font rounding.
    EXPECT_NEAR(cut.lineHeight, FittedText(QStringLiteral("x"), TextStyle{23 * 0.8, QFont::DemiBold}).height(), 3);
    // A word too long for the line breaks inside it rather than running past the edge.
    const auto word = FittedText(QString(40, QLatin1Char('W')), title).block(220, 3);
    EXPECT_EQ(word.scale, 0.8);
    EXPECT_GT(word.lines.size(), 1);
    // The last line is left out because it may hold the rest of the text, to be cut when drawn.
    // The others have to fit 220 at the reduced scale, with half a point for rounding.
    for (const QString& line : word.lines.mid(0, word.lines.size() - 1))
        EXPECT_LE(FittedText(line, title).width(0.8), 220.5);

    test::Host host;
    FittedLabel label(endless.text(), title, 3, &host.window);
    // The label asks for the height of the three lines it may show, not for all the lines that
    // sixty words would need.
    EXPECT_NEAR(label.heightForWidth(220), 3 * cut.lineHeight, 1);
}
