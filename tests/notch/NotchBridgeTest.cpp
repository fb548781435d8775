// The strip over the notch and the glance island under it: which row shows in each state, the
// island kept or replaced by its key, and renders of each row kind.
#include "app/focus/FocusCycleController.h"
#include "shared/MusicSource.h"
#include "app/music/NowPlaying.h"
#include "app/panel/PanelServices.h"
#include "app/pet/DeskCompanion.h"
#include "app/notch/NotchBridge.h"
#include "app/notch/NotchText.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/ViewEnvironment.h"

#include "tests/notch/PanelFixture.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/support/TestEnvironment.h"

#include <QFontMetricsF>
#include <QImage>

namespace vesk::test {
namespace {

using Glance = QuickPanelController::Glance;
using Row = NotchBridge::Row;

// Works on a manual clock: motion moves on only when a test advances it, so the checks can stop at
// an exact moment within an animation. The number of frames the clock is still asked for shows
// whether anything keeps running.
class Strip : public PanelFixture {
protected:
    // Looks the view up by type at each call, so render() finds the right one after installPanel()
    // has built a new panel within the same test.
    NotchBridge& bridgeView()
    {
        auto* view = strip().findChild<NotchBridge*>();
        EXPECT_NE(view, nullptr);
        return *view;
    }

    // Runs the frames until every island has come in or gone, deleted ones included.
    void settleMotion()
    {
        // The limit of 120 frames is needed because a charging battery asks for frames as long as
        // its island is up, and the loop would not end by itself.
        for (int i = 0; i < 120 && clock.frameCount() > 0; ++i)
            advance(platform::clock::ManualClock::frameInterval);
        // An object released with deleteLater goes only when its deferred delete event is
        // delivered. Sending it here lets a QPointer in a test turn null as soon as the motion is
        // over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The strip as drawn at its window's size, once it has stopped moving.
    QImage render(const QString& name)
    {
        settleMotion();
        NotchBridge& view = bridgeView();
        view.resize(static_cast<int>(strip().frame().width()), static_cast<int>(strip().frame().height()));
        const QImage image = view.grab().toImage();
        image.save(renderPath(name));
        return image;
    }

    // Bright runs along the island's segment bar.
    static int brightRuns(const QImage& image, int y, int from, int to)
    {
        // Counts the changes from dark to bright, not the bright pixels: bright, bright, dark,
        // bright gives 2. The start is included and the end is not, and a gray value must be over
        // 200 of 255 to count.
        int runs = 0;
        bool inRun = false;
        for (int x = from; x < to; ++x) {
            const bool bright = qGray(image.pixel(x, y)) > 200;
            if (bright && !inRun)
                ++runs;
            inRun = bright;
        }
        return runs;
    }
};

TEST_F(Strip, EachStateShowsItsRowIslandAndCorners)
{
    installPanel();
    NotchBridge& view = bridgeView();
    const struct Case {
        const char* name;
        std::function<void()> setUp;
        // What the strip should show for the state: a notice takes the row itself, whereas a
        // volume glance leaves the row idle and opens an island below it.
        Row row;
        bool island;
        double corners;
        QString idleSymbol;
        QString value;
    } cases[] = {
        {"notice", [&] { panel->showNotice(QStringLiteral("timer"), QStringLiteral("Hello")); }, Row::glance, false, 9,
            QStringLiteral("chevron.down"), QStringLiteral("Hello")},
        {"sound", [&] { panel->glances().showVolume(0.5, false); }, Row::idle, true, 22, QStringLiteral("chevron.down"),
            QStringLiteral("50%")},
        {"nothing", [] {}, Row::idle, false, 9, QStringLiteral("chevron.down"), QString()},
        {"hovering", [&] { hoverOpen(); }, Row::idle, false, 0, QStringLiteral("chevron.up"), QString()},
        {"pinned", [&] { panel->commands().toggleFromNotch(); }, Row::idle, false, 0, QStringLiteral("pin.fill"),
            QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the panel and letting ten seconds pass clears the state of the case before, so a
        // pinned panel or a glance does not leak into the next one.
        panel->placement().close();
        advance(10);
        c.setUp();
        EXPECT_EQ(view.row(), c.row);
        EXPECT_EQ(view.island() != nullptr, c.island);
        // The corners tell the three shapes apart: 9 for the plain strip, 22 with an island under
        // it and 0 while the panel is open and continues the strip downwards.
        EXPECT_EQ(view.bottomCornerRadius(), c.corners);
        EXPECT_EQ(view.idleSymbol(), c.idleSymbol);
        EXPECT_EQ(view.accessibleDescription(), c.value);
        EXPECT_EQ(view.accessibleName(),
            panel->placement().expanded() ? QStringLiteral("Toggle Tallowmere Notch")
                                          : QStringLiteral("Open Tallowmere Notch"));
        EXPECT_FALSE(view.ticking()) << "nothing ticks without a timer";
    }
    EXPECT_EQ(view.rowHeight(), 32);
    EXPECT_EQ(view.shoulder(), 24);
}

TEST_F(Strip, OnlyARunningTimerTicksAndAnOpenPanelHidesIt)
{
    installPanel();
    NotchBridge& view = bridgeView();
    ASSERT_TRUE(model->focusCycle().startSingle(clock.now().adding(600)));
    EXPECT_EQ(view.row(), Row::timer);
    EXPECT_TRUE(view.ticking());
    // The side slot is the shoulder of 24 plus 92 for the timer row, 116 in all.
    EXPECT_EQ(view.sideSlot(), 24 + 92);
    EXPECT_EQ(view.accessibleDescription(), QStringLiteral("Timer running"));
    model->focusCycle().pause();
    EXPECT_EQ(view.row(), Row::idle);
    EXPECT_FALSE(view.ticking());
    // The timer runs again before the panel opens, so the idle row that follows comes from the
    // open panel and not from the pause.
    model->focusCycle().resume();
    hoverOpen();
    EXPECT_EQ(view.row(), Row::idle);
    EXPECT_FALSE(view.ticking());
}

// A notice too long for the row beside the notch drops into the island and shows there whole: on
// the title line, or split after its first sentence or its last fitting word onto a detail line.
TEST_F(Strip, ANoticeTooLongForTheRowShowsWholeInTheIsland)
{
    installPanel();
    NotchBridge& view = bridgeView();
    const struct {
        const char* name;
        const char* symbol;
        const char* text;
        bool dropped;
        // A null title leaves the split unchecked for that case; the general checks on width and
        // completeness still apply to a notice that dropped.
        const char* title;
    } cases[] = {
        {"short", "cup.and.saucer.fill", "Awake", false, nullptr},
        {"no-camera", "web.camera", "No camera is available.", true, "No camera is available."},
        {"ready", "arrow.down.app.fill", "Tallowmere 2.14.1 is ready", true, "Tallowmere 2.14.1 is ready"},
        {"two-sentences", "web.camera", "Camera access is off for Tallowmere. Turn it on in your desktop's settings.",
            true, "Camera access is off for Tallowmere."},
        {"long-device", "xmark.circle.fill",
            "Couldn’t send to Harbour Living Room Bluetooth Speaker With A Very Long Name.", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        panel->showNotice(QString::fromUtf8(c.symbol), text);
        const QImage image = render(QStringLiteral("notch-strip-long-notice-") + QString::fromUtf8(c.name));
        EXPECT_EQ(view.row(), c.dropped ? Row::idle : Row::glance);
        EXPECT_EQ(view.island() != nullptr, c.dropped);
        // The window grows by the drop height only when the notice has moved to the island; a
        // notice that fits leaves it at the 32 of the row.
        EXPECT_EQ(strip().frame().height(), c.dropped ? 32 + NotchPlacement::dropHeight : 32);
        EXPECT_EQ(view.accessibleDescription(), text) << "the strip's value is the whole notice";
        if (c.dropped) {
            const double width = islandTextWidth(view.width());
            const auto [title, detail] = islandNoticeLines(text, width);
            if (c.title) {
                EXPECT_EQ(title, QString::fromUtf8(c.title));
            }
            // The split may take out exactly one space, so joining both lines with one space must
            // give back the notice letter for letter.
            EXPECT_EQ(detail.isEmpty() ? title : title + u' ' + detail, text) << "nothing of the text is lost";
            EXPECT_LE(QFontMetricsF(islandTitleFont()).horizontalAdvance(title), width);
            EXPECT_LE(QFontMetricsF(islandDetailFont()).horizontalAdvance(detail), width);
            // The detail line lies under the island's centre; a one-line notice leaves it dark.
            int below = 0;
            // Counts pixels with a gray value over 80 in rows 65 to 71, from x = 59 to 18 short of
            // the right edge. A real line of text has to give more than 10, so a few stray bright
            // pixels do not pass for one.
            for (int y = 65; y < 72; ++y)
                for (int x = 18 + 41; x < image.width() - 18; ++x)
                    below += qGray(image.pixel(x, y)) > 80;
            if (detail.isEmpty()) {
                EXPECT_EQ(below, 0);
            } else {
                EXPECT_GT(below, 10);
            }
        } else {
            // The other side of the choice: a notice that stayed in the row must really fit the
            // text width of the side slot.
            EXPECT_LE(QFontMetricsF(notchRowFont()).horizontalAdvance(text), notchRowTextWidth(view.sideSlot()));
        }
        advance(10);
    }
}

TEST_F(Strip, VolumeGlancesKeepOneIslandAndAnotherKeyReplacesIt)
{
    installPanel();
    NotchBridge& view = bridgeView();
    panel->glances().showVolume(0.2, false);
    // A QPointer turns null when its object is deleted, so it can tell an island that is still
    // leaving from one that is gone; a plain pointer would be left dangling.
    const QPointer<NotchIsland> first = view.island();
    ASSERT_TRUE(first);
    panel->glances().showVolume(0.6, false);
    EXPECT_EQ(view.island(), first.data());
    EXPECT_EQ(first->glance(), Glance::sound(60, false)) << "the content changes in place";
    panel->glances().showBrightness(0.5);
    ASSERT_TRUE(view.island());
    EXPECT_NE(view.island(), first.data()) << "a new key makes a new island";
    EXPECT_EQ(view.island()->glance(), Glance::brightness(50));
    settleMotion();
    EXPECT_FALSE(first) << "the old island is gone once it has left";
    // The brightness island has been up for at least its whole duration by now, so the view lets
    // go of it too.
    advance(NotchGlances::brightnessDuration);
    EXPECT_FALSE(view.island());
}

// Follows one island through its whole life: it starts at presence 0, swings past 1, rests at
// exactly 1, and leaves when its time is up. At both rests the clock must have no frames left to
// run, or an idle strip would keep drawing.
TEST_F(Strip, TheIslandSpringsInFromTheTopAndBackOutThenStopsTheFrames)
{
    installPanel();
    NotchBridge& view = bridgeView();
    EXPECT_EQ(clock.frameCount(), 0u) << "nothing runs before a glance";
    panel->glances().showVolume(0.5, false);
    const double shownAt = clock.uptime();
    const QPointer<NotchIsland> island = view.island();
    ASSERT_TRUE(island);
    EXPECT_TRUE(island->shown());
    EXPECT_EQ(island->presence(), 0) << "it starts out of sight";
    EXPECT_EQ(view.islandDepth(), 0);

    const Timing spring = Timing::spring(0.34, 0.78);
    double elapsed = 0;
    for (const double at : {0.05, 0.1, 0.2}) {
        // advance() takes a step and not a point in time, so the three moments are reached by
        // steps of 0.05, 0.05 and 0.1.
        advance(at - elapsed);
        elapsed = at;
        SCOPED_TRACE(at);
        // Within a frame of the spring's own course.
        EXPECT_NEAR(island->presence(), spring.progress(at), 0.12);
        EXPECT_GT(island->presence(), 0);
        EXPECT_EQ(view.islandDepth(), island->presence()) << "the black follows the island";
    }
    double peak = island->presence();
    // Goes on frame by frame up to half a second, because the swing past 1 is short and one long
    // step could jump over its peak.
    while (elapsed < 0.5) {
        advance(platform::clock::ManualClock::frameInterval);
        elapsed += platform::clock::ManualClock::frameInterval;
        peak = std::max(peak, island->presence());
    }
    EXPECT_GT(peak, 1) << "a spring, not a curve: it swings past its place";
    settleMotion();
    EXPECT_EQ(island->presence(), 1);
    EXPECT_FALSE(island->animating());
    EXPECT_EQ(clock.frameCount(), 0u) << "no frames once it is in place";

    // The glance's time counts from when it was shown, not from when the motion ended, so only the
    // remainder is advanced.
    advance(shownAt + NotchGlances::soundDuration - clock.uptime());
    // The view gives up its island at once while the widget itself lives on to play its way out.
    // Asking the view alone would not show that something is still on screen.
    EXPECT_FALSE(view.island());
    ASSERT_TRUE(island) << "it stays on screen while it leaves";
    advance(0.1);
    EXPECT_GT(island->presence(), 0);
    EXPECT_LT(island->presence(), 1);
    settleMotion();
    EXPECT_FALSE(island);
    EXPECT_EQ(view.islandDepth(), 0);
    EXPECT_EQ(clock.frameCount(), 0u);
}

// Level and symbol move separately from the entrance: a change while the island is in place eases
// the segments and swaps the symbol, and the presence stays at 1 throughout.
TEST_F(Strip, ANewLevelEasesTheSegmentsAndReplacesTheSymbolWithoutReplayingTheEntrance)
{
    installPanel();
    NotchBridge& view = bridgeView();
    panel->glances().showVolume(0.2, false);
    settleMotion();
    NotchIsland* island = view.island();
    ASSERT_TRUE(island);
    EXPECT_EQ(island->litShown(), NotchIsland::litSegments(20));
    EXPECT_EQ(island->replacedSymbol(), QString()) << "a new island replaces no symbol";
    panel->glances().showVolume(0.6, false);
    ASSERT_EQ(view.island(), island);
    EXPECT_EQ(island->presence(), 1) << "the same island stays in place";
    // replacedSymbol() names the symbol on its way out, here the one for 20%, and is empty again
    // once the swap has finished.
    EXPECT_EQ(island->replacedSymbol(), QStringLiteral("speaker.wave.1.fill"));
    // At 0.06 s both the segments and the swap are caught halfway; the next step brings the total
    // to 0.16 s, by which time the segments have arrived.
    advance(0.06);
    EXPECT_GT(island->litShown(), NotchIsland::litSegments(20));
    EXPECT_LT(island->litShown(), NotchIsland::litSegments(60));
    EXPECT_GT(island->symbolSwap(), 0);
    EXPECT_LT(island->symbolSwap(), 1);
    advance(0.1);
    EXPECT_EQ(island->litShown(), NotchIsland::litSegments(60));
    settleMotion();
    EXPECT_EQ(island->replacedSymbol(), QString());
    EXPECT_EQ(island->presence(), 1);
    EXPECT_EQ(clock.frameCount(), 0u);
    // 60% and 70% share a symbol, so only the segments have to move. Muting at 60% does change the
    // symbol and names the shared one as the outgoing.
    panel->glances().showVolume(0.7, false);
    EXPECT_EQ(island->replacedSymbol(), QString()) << "the same symbol stays";
    panel->glances().showVolume(0.6, true);
    EXPECT_EQ(island->replacedSymbol(), QStringLiteral("speaker.wave.3.fill"));
    // The level is still 60, but a muted island lights no segments, so they ease to 0 within the
    // same 0.16 s.
    advance(0.16);
    EXPECT_EQ(island->litShown(), 0) << "muted eases down to none";
}

TEST_F(Strip, TheRingFillsAfterItsDelayAndTheSymbolBouncesOnlyForANewIsland)
{
    installPanel();
    NotchBridge& view = bridgeView();
    const NotchActivity headset{QStringLiteral("headphones"), QStringLiteral("Headset"), {},
        NotchActivity::Gauge::ring(80), NotchActivity::Tone::good};
    panel->showActivity(headset);
    NotchIsland* island = view.island();
    ASSERT_TRUE(island);
    EXPECT_EQ(island->ringTrim(), 0) << "empty until shown";
    advance(0.1);
    EXPECT_EQ(island->ringTrim(), 0) << "still waiting out its delay";
    EXPECT_GT(island->bounce(), 1) << "the symbol bounces as it comes in";
    // This brings the time to 0.55 s, the middle of the fill. Its target is 0.8, so a value over
    // 0.4 means more than half the way is done.
    advance(0.45);
    // Halfway through its 0.8 s, an ease-out is past half its way.
    EXPECT_GT(island->ringTrim(), 0.4);
    EXPECT_LT(island->ringTrim(), 0.8);
    // With the middle of a 0.8 s fill at 0.55 s, the end falls at 0.95 s, so the ring is full at
    // the 1.0 s reached here.
    advance(0.45);
    EXPECT_EQ(island->ringTrim(), 0.8);
    EXPECT_EQ(island->bounce(), 1);
    settleMotion();
    EXPECT_EQ(clock.frameCount(), 0u);

    NotchActivity lower = headset;
    lower.gauge = NotchActivity::Gauge::ring(30);
    // An activity with the same key updates the island in place. The fill and the bounce belong to
    // the entrance, so the ring goes straight to 0.3 and asks for no frames.
    panel->showActivity(lower);
    ASSERT_EQ(view.island(), island) << "same key, same island";
    EXPECT_EQ(island->ringTrim(), 0.3) << "new content shows its value at once";
    EXPECT_EQ(island->bounce(), 1);
    EXPECT_EQ(clock.frameCount(), 0u);
}

TEST_F(Strip, TheBatteryFillsAfterItsDelayAndGlowsAndPulsesOnlyWhileCharging)
{
    struct Case {
        int level;
        bool charging;
        // The width once the fill is done: the level's share of 32 points, but at least 3. So 50%
        // gives 16, while 0% would give 0 and is raised to 3.
        double fill;
    } cases[] = {{0, false, 3}, {50, true, 16}, {100, true, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // A new panel for each case, so the fill and the glow start from nothing each time.
        installPanel();
        NotchBridge& view = bridgeView();
        panel->showActivity({QStringLiteral("battery.100percent"), QStringLiteral("Battery"), {},
            NotchActivity::Gauge::battery(c.level, c.charging), NotchActivity::Tone::good});
        const QPointer<NotchIsland> island = view.island();
        ASSERT_TRUE(island);
        advance(0.05);
        EXPECT_EQ(island->batteryFill(), 3) << "waits out its delay at the 3-point least";
        advance(0.4);
        // At 0% the start and the end are the same 3 points, so there is no movement to catch in
        // between.
        if (c.fill > 3) {
            EXPECT_GT(island->batteryFill(), 3);
            EXPECT_LT(island->batteryFill(), c.fill);
        }
        // The glow over two seconds: up to its brightest and back down again while charging.
        double brightest = 0, dimmest = 1;
        for (double t = 0; t < 2; t += platform::clock::ManualClock::frameInterval) {
            advance(platform::clock::ManualClock::frameInterval);
            brightest = std::max(brightest, island->glow());
            // The dimmest value counts only after the glow has passed 0.5. Otherwise the dark
            // start would be taken for the way back down, and a glow that rose once and stayed
            // bright would pass for a pulse.
            if (brightest > 0.5)
                dimmest = std::min(dimmest, island->glow());
        }
        EXPECT_EQ(island->batteryFill(), c.fill);
        if (c.charging) {
            // The glow is sampled once a frame and may just miss its peak of 0.55, so a small
            // tolerance is allowed.
            EXPECT_NEAR(brightest, 0.55, 0.01);
            EXPECT_LT(dimmest, 0.05);
            EXPECT_GT(clock.frameCount(), 0u) << "it pulses while the island is up";
        } else {
            EXPECT_EQ(brightest, 0);
            EXPECT_EQ(clock.frameCount(), 0u);
        }
        // The activity has to run out before the motion can settle, because the pulse asks for
        // frames until the island leaves.
        advance(NotchGlances::activityDuration);
        settleMotion();
        EXPECT_FALSE(island) << "gone once it left";
        EXPECT_EQ(clock.frameCount(), 0u) << "the pulse ends with the island";
    }
}

TEST_F(Strip, TheMarkSpreadsWithASpringWhileThePanelIsOpen)
{
    installPanel();
    NotchBridge& view = bridgeView();
    EXPECT_EQ(view.markSpread(), 0);
    hoverOpen();
    // Right after opening the mark is already on its way but short of 1.35, so it does not jump to
    // its open place.
    advance(0.05);
    EXPECT_GT(view.markSpread(), 0);
    EXPECT_LT(view.markSpread(), 1.35);
    double peak = 0;
    // Watched one frame at a time, because the stretch beyond 1.35 is short and a single longer
    // step could miss it.
    for (int i = 0; i < 30; ++i) {
        advance(platform::clock::ManualClock::frameInterval);
        peak = std::max(peak, view.markSpread());
    }
    EXPECT_GT(peak, 1.35) << "a spring swings a little past";
    settleMotion();
    EXPECT_EQ(view.markSpread(), 1.35);
    EXPECT_FALSE(view.animating());
    panel->placement().close();
    advance(0.05);
    // Closing is animated as well: shortly after it the spread is still above 0, and only the
    // settled state reaches exactly 0.
    EXPECT_GT(view.markSpread(), 0);
    settleMotion();
    EXPECT_EQ(view.markSpread(), 0);
    EXPECT_FALSE(view.animating());
    EXPECT_EQ(clock.frameCount(), 0u);
}

TEST_F(Strip, UnderReduceMotionTheIslandOnlyFadesAndEverythingElseShowsItsEnd)
{
    installPanel();
    platform::appearance::SimulatedDesktopAppearance desktop;
    desktop.setReduceMotion(true);
    // The setting is installed on the strip before the first glance, so that island already comes
    // in under it.
    ViewEnvironment::install(strip(), &desktop);
    NotchBridge& view = bridgeView();
    panel->showActivity({QStringLiteral("battery.100percent"), QStringLiteral("Battery"), {},
        NotchActivity::Gauge::battery(40, true), NotchActivity::Tone::good});
    const QPointer<NotchIsland> battery = view.island();
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->presence(), 1) << "no move";
    EXPECT_EQ(view.islandDepth(), 1);
    // 40% of 32 points is 12.8, there at once without the delay and the fill.
    EXPECT_EQ(battery->batteryFill(), 0.4 * 32);
    EXPECT_EQ(battery->glow(), 0.55) << "glows without pulsing";
    EXPECT_EQ(battery->bounce(), 1);
    // Opacity is the one value that starts at 0 here: the fade takes the place of the move, and
    // the other values already stand at their end.
    EXPECT_EQ(battery->opacity(), 0);
    advance(0.1);
    EXPECT_GT(battery->opacity(), 0);
    EXPECT_LT(battery->opacity(), 1);
    settleMotion();
    EXPECT_EQ(battery->opacity(), 1);
    EXPECT_EQ(battery->glow(), 0.55);
    // The battery is charging, yet no frames remain, since a steady glow needs none. With motion
    // allowed the same island would keep the clock running.
    EXPECT_EQ(clock.frameCount(), 0u);

    panel->showActivity({QStringLiteral("headphones"), QStringLiteral("Headset"), {}, NotchActivity::Gauge::ring(80),
        NotchActivity::Tone::good});
    ASSERT_TRUE(view.island());
    EXPECT_EQ(view.island()->ringTrim(), 0.8);
    advance(0.1);
    ASSERT_TRUE(battery) << "the old island fades out in place";
    // The leaving island keeps its full presence and only loses opacity, so it does not slide away
    // while the new one fades in.
    EXPECT_EQ(battery->presence(), 1);
    EXPECT_LT(battery->opacity(), 1);
    settleMotion();
    EXPECT_FALSE(battery);

    panel->glances().showVolume(0.2, false);
    NotchIsland* sound = view.island();
    ASSERT_TRUE(sound);
    panel->glances().showVolume(0.8, false);
    // The segments jump to the new level in the same call, while the symbol swap below still takes
    // its time.
    EXPECT_EQ(sound->litShown(), NotchIsland::litSegments(80));
    advance(0.1);
    EXPECT_EQ(sound->replacedSymbol(), QStringLiteral("speaker.wave.1.fill")) << "the symbol replacement stays";
    EXPECT_GT(sound->symbolSwap(), 0);
    settleMotion();
    EXPECT_EQ(clock.frameCount(), 0u);

    hoverOpen();
    // The mark does not spread at all here, so the open panel leaves it at 0 and not at the 1.35
    // it reaches with motion.
    EXPECT_EQ(view.markSpread(), 0);
    EXPECT_FALSE(view.animating());
}

// Bytes that do not decode must look the same as no artwork, so the two left slots are compared
// pixel by pixel. That works because render() waits for the motion to end and the title stays the
// same; the artist changes, so each reading counts as a new track.
TEST_F(Strip, APlayingTrackShowsItsArtworkOrTheNoteWhenTheBytesDoNotDecode)
{
    installPanel();
    NotchBridge& view = bridgeView();
    const QByteArray png = test::png(Qt::red);
    // The left slot as drawn, with the same title each time.
    const auto leftSlot = [&](const QString& name) {
        return render(name).copy(0, 0, int(view.sideSlot()), int(view.rowHeight()));
    };
    int track = 0;
    const auto play = [&](std::optional<QByteArray> artwork, bool playing = true,
                          std::optional<QString> title = QStringLiteral("Blue in Green")) {
        // Ten seconds let the glance of the track before run out, so what a check finds belongs to
        // the reading sent below.
        advance(10);
        NowPlaying reading;
        reading.title = title;
        reading.artist = QStringLiteral("Take %1").arg(++track); // each one a new track
        reading.isPlaying = playing;
        reading.artwork = std::move(artwork);
        model->services().updateMusic(MusicAccess::connected, reading, false);
    };

    // The bytes begin like a PNG, so only real decoding can show that there is no picture in them.
    play(QByteArray("\x89PNG\r\n not an image"));
    ASSERT_EQ(view.row(), Row::glance);
    EXPECT_TRUE(panel->glances().glance()->as<Glance::Track>());
    EXPECT_EQ(view.accessibleDescription(), QStringLiteral("Blue in Green"));
    EXPECT_TRUE(view.artwork().isNull());
    const QImage broken = leftSlot(QStringLiteral("notch-strip-track-broken-artwork"));
    play(std::nullopt);
    EXPECT_EQ(leftSlot(QStringLiteral("notch-strip-track-no-artwork")), broken) << "both show the note";
    play(png);
    EXPECT_FALSE(view.artwork().isNull());
    const QImage cover = leftSlot(QStringLiteral("notch-strip-track-artwork"));
    EXPECT_NE(cover, broken);
    bool drawn = false;
    // Looks along the middle row for a pixel of exactly the cover's red; one blended at an edge
    // does not count, and the first hit ends the search.
    for (int x = 0; x < cover.width() && !drawn; ++x)
        drawn = QColor(cover.pixel(x, cover.height() / 2)) == QColor(Qt::red);
    EXPECT_TRUE(drawn) << "the cover is drawn";

    const QString player = Music::bundleIdentifier(model->services().musicSource());
    EXPECT_EQ(panel->pet().playingSource(), player) << "the pet hears which player plays";

    // No glance for a paused track or one without a title.
    play(png, false);
    EXPECT_FALSE(panel->glances().glance());
    // The glance and the pet follow different rules. A paused track clears both, while a playing
    // one without a title gives no glance but still counts as playing for the pet.
    EXPECT_EQ(panel->pet().playingSource(), std::nullopt);
    play(png, true, std::nullopt);
    EXPECT_FALSE(panel->glances().glance());
    EXPECT_EQ(panel->pet().playingSource(), player);
}

// Saves a picture of each kind in both finishes and checks a few facts that must not depend on the
// finish: how many segments are lit, the black at the top centre, and that the row has something
// bright in it.
TEST_F(Strip, RendersEachRowKindInBothFinishes)
{
    const NotchActivity battery{QStringLiteral("battery.25percent"), QStringLiteral("Low battery"),
        QStringLiteral("9% left"), NotchActivity::Gauge::battery(9, true), NotchActivity::Tone::critical};
    const NotchActivity ring{QStringLiteral("headphones"), QStringLiteral("Headset"), {},
        NotchActivity::Gauge::ring(80), NotchActivity::Tone::good};
    for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        const QString suffix = QStringLiteral("-") + rawText(finish);
        installPanel();
        model->setFinish(finish);
        const int level = 50;
        panel->glances().showVolume(level / 100.0, false);
        const QImage sound = render(QStringLiteral("notch-strip-sound") + suffix);
        // The bar runs between the 26-point symbol and the label of at least 30 points, 11 apart.
        const int y = 32 + 22;
        EXPECT_EQ(
            brightRuns(sound, y, 18 + 26 + 11 + 1, sound.width() - 18 - 30 - 11 - 1), NotchIsland::litSegments(level));
        EXPECT_EQ(sound.pixel(sound.width() / 2, 2), QColor(Qt::black).rgb());

        panel->glances().showBrightness(1);
        const QImage full = render(QStringLiteral("notch-strip-brightness") + suffix);
        // At 100% each segment must show as a run of its own, which also proves that the gaps
        // between them stay dark enough to be told apart.
        EXPECT_EQ(brightRuns(full, y, 18 + 26 + 11 + 1, full.width() - 18 - 30 - 11 - 1), NotchIsland::segments);

        // This battery is charging, so its pulse keeps asking for frames and the wait inside
        // render() relies on its frame limit.
        panel->showActivity(battery);
        render(QStringLiteral("notch-strip-battery") + suffix);
        panel->showActivity(ring);
        render(QStringLiteral("notch-strip-ring") + suffix);
        panel->showNotice(QStringLiteral("timer"), QStringLiteral("Keep awake on"));
        const QImage notice = render(QStringLiteral("notch-strip-notice") + suffix);
        EXPECT_EQ(notice.height(), 32);
        // The notice has to run out first, or it would hold the row that the timer is meant to
        // take.
        advance(10);
        ASSERT_TRUE(model->focusCycle().startSingle(clock.now().adding(600)));
        const QImage timer = render(QStringLiteral("notch-strip-timer") + suffix);
        EXPECT_EQ(bridgeView().row(), Row::timer);
        // Row 16 is the middle of the 32-point strip. Three separate things are drawn there, so at
        // least three runs are expected.
        EXPECT_GT(brightRuns(timer, 16, 0, timer.width()), 2) << "symbol, time and mark drawn";
        // Stopping the timer gives the row back to its idle state, where one bright run is enough
        // for the check.
        model->focusCycle().stop();
        const QImage idle = render(QStringLiteral("notch-strip-idle") + suffix);
        EXPECT_GT(brightRuns(idle, 16, 0, idle.width()), 0);
    }
}

} // namespace
} // namespace vesk::test
