// The speech bubble, the nameplate and the meal's notes around the pet's stage, on the manual clock.
#include "app/pet/CompanionPanel.h"
#include "app/pet/PetAccessoryPanel.h"
#include "app/pet/PetBubblePlacement.h"
#include "app/pet/PetBubbleSurface.h"
#include "app/pet/PetNoteFlight.h"
#include "tests/pet/PetFixture.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;
using Pose = CompanionPanel::Pose;

namespace {

// Must stay long enough to need several lines at the full label width of 183 as well as at the
// narrowed one; both wrapping cases depend on it.
const QString fortyWords = QStringLiteral(
    "One small step and then another one is how every long walk begins so take the next little step now and "
    "trust that the path will show itself as you go along the way with your friend the pet beside you today");

// The platform is a base class so that its clock, pointer, windows and screens are built before
// the panel that uses them and outlive it.
struct Stage : test::PetPlatform {
    CompanionPanel panel{{clock, pointer, windows, screens}};
    // Reference artwork in the default finish; tests compare it with what the surface shows, so it
    // must match the skin and wearable that dock() passes to the panel.
    CompanionFrames frames = CompanionFrames::make(CompanionSkin::pip, std::nullopt, false, PetWearable::none);

    CompanionPanel::Presentation dock(bool reduced = false, bool monochrome = false)
    {
        CompanionPanel::Presentation p;
        p.route = *CompanionRoute::dock(screens.screens()[0].frame, screens.screens()[0].visibleFrame, 0.2, 36);
        p.frames = CompanionFrames::make(CompanionSkin::pip, std::nullopt, monochrome, PetWearable::none);
        p.dock = PetDockEdge::bottom;
        p.reducedMotion = reduced;
        p.monochrome = monochrome;
        return p;
    }
    // Compare the image it points to, not the pointer: QImage equality looks at the contents.
    const QImage* picture() const { return panel.surface().look().picture; }
};

// Writes a picture for people to look at; no test checks the result.
void save(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(VESK_RENDER_DIR));
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(64, 90, 120)); // a desktop behind the clear window
    // DrawChildren alone leaves out the default DrawWindowBackground, so the fill stays visible
    // wherever the window is clear.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    image.save(QStringLiteral(VESK_RENDER_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace

// Coordinates have y growing upwards. The bubble is centred on the pet with a gap of 2, keeps 4
// away from the sides of the visible frame, and its tail keeps 10 away from the bubble's own ends.
TEST(BubblePlacement, AboveWhenThereIsRoomInsideTheVisibleFrame)
{
    const Rect visible = Rect::make(0, 80, 1512, 869); // top at 949
    struct Case {
        const char* name;
        Rect pet;
        Rect visible;
        // In order: the bubble's frame, whether it stands above the pet, and the tail tip's
        // distance from the frame's left edge.
        PetBubblePlacement placement;
    };
    // First case: the pet's middle is 617 and its top 123, so the bubble starts at 617 - 60 = 557
    // and 123 + 2 = 125. At the top, 945 + 50 would pass 949, so it goes below at 920 - 2 - 50 =
    // 868. Past the right edge, x stops at 1512 - 4 - 120 = 1388 and the tip, 124 along, is held
    // at 110. With half points, 557.25 to 677.25 widens to 557 to 678, which is 121.
    const Case cases[] = {
        {"elsewhere: above", Rect::make(600, 100, 34, 23), visible, {Rect::make(557, 125, 120, 50), true, 60}},
        {"at the top: below", Rect::make(600, 920, 34, 23), visible, {Rect::make(557, 868, 120, 50), false, 60}},
        {"near the left edge: 4 in", Rect::make(0, 100, 34, 23), visible, {Rect::make(4, 125, 120, 50), true, 13}},
        {"past the left edge: tail 10 in", Rect::make(-10, 100, 20, 23), visible,
            {Rect::make(4, 125, 120, 50), true, 10}},
        {"past the right edge: tail 10 in", Rect::make(1500, 100, 24, 23), visible,
            {Rect::make(1388, 125, 120, 50), true, 110}},
        {"a frame narrower than the bubble", Rect::make(30, 100, 34, 23), Rect::make(0, 80, 100, 869),
            {Rect::make(4, 125, 92, 50), true, 43}},
        {"half points round outwards", Rect::make(600.25, 100.5, 34, 23), visible,
            {Rect::make(557, 125, 121, 51), true, 60.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PetBubblePlacement::make(c.pet, {120, 50}, c.visible), c.placement);
    }
}

// Phrases wrap at a width limit that shrinks with the visible frame, while names get a wider limit
// but a single line that is cut with an ellipsis.
TEST(Bubble, PhrasesWrapAndNamesStayOnOneElidedLine)
{
    test::PetPlatform platform;
    QWidget owner;
    const Rect pet = Rect::make(600, 100, 34, 23), visible = Rect::make(0, 80, 1512, 869);
    struct Case {
        const char* name;
        QString text;
        bool singleLine;
        Rect visible;
        double width; // of the label; 0: shorter than the limit
        bool wraps;
    };
    // 150 characters in a width of 360 would leave 2.4 for each, so the name cannot fit and has to
    // be elided.
    const QString longName = QString(150, QChar(0x5B57)) + QStringLiteral(" \u0645\u0631\u062D\u0628\u0627");
    const Case cases[] = {
        {"a 40-word phrase wraps at 183", fortyWords, false, visible, 183, true},
        {"a short phrase keeps its width", QStringLiteral("Hi."), false, visible, 0, false},
        {"a long name of any script is one line of 360", longName, true, visible, 360, false},
        {"a narrow screen narrows the phrase", fortyWords, false, Rect::make(0, 80, 150, 869), 150 - 34, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PetAccessoryPanel panel(owner, PetAccessoryPanel::messageTitle, platform.windows, platform.screens.space());
        panel.displayBubble(c.text, pet, c.visible, c.singleLine);
        QLabel* label = panel.label();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->objectName(), QStringLiteral("pet-bubble-text"));
        const QFontMetricsF metrics(label->font());
        if (c.width > 0)
            EXPECT_EQ(label->width(), c.width);
        else
            EXPECT_LT(label->width(), 60);
        // One line is about one font height and two lines are about two, so 1.5 separates them
        // without depending on the exact font.
        EXPECT_EQ(label->height() > 1.5 * metrics.height(), c.wraps);
        // Whole points, and never past the visible frame less 4 on either side.
        EXPECT_NEAR(panel.frame().size.width, std::min(label->width() + 22.0, c.visible.width() - 8), 1);
        EXPECT_EQ(panel.frame().size.height, label->height() + 20);
        if (c.singleLine) {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
            EXPECT_FALSE(label->wordWrap());
        }
    }
}

TEST(Bubble, TheLabelSitsOverTheTail)
{
    test::PetPlatform platform;
    QWidget owner;
    const Rect visible = Rect::make(0, 80, 1512, 869);
    struct Case {
        const char* name;
        Rect pet;
        bool above;
        // The label sits 6 higher in a bubble above the pet (13 against 7), which leaves room for
        // the tail at the bottom; below the pet the tail is at the top instead.
        int bottomMargin; // from the label's bottom to the bubble's
    };
    const Case cases[] = {
        {"above the pet", Rect::make(600, 100, 34, 23), true, 13},
        {"below a pet at the top", Rect::make(600, 920, 34, 23), false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PetAccessoryPanel panel(owner, PetAccessoryPanel::messageTitle, platform.windows, platform.screens.space());
        panel.displayBubble(QStringLiteral("Pick one tab to come home to."), c.pet, visible, false);
        const PetBubbleSurface& bubble = *panel.bubble();
        EXPECT_EQ(bubble.above(), c.above);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge.
        EXPECT_EQ(bubble.height() - (panel.label()->geometry().bottom() + 1), c.bottomMargin);
        EXPECT_EQ(panel.label()->x(), 11);
        // The tail's tip is drawn at tipX on the edge towards the pet, the body colour inside.
        QImage image(bubble.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents; clearing it makes each alpha read below come from
        // the bubble alone.
        image.fill(Qt::transparent);
        panel.bubble()->render(&image);
        const int tip = int(bubble.tipX());
        // A few rows in from the edge that faces the pet: the bottom edge when the bubble is
        // above, the top edge when it is below. At that row the tail is opaque at the tip and
        // already gone 8 to the right.
        const int tailRow = c.above ? bubble.height() - 4 : 3;
        EXPECT_GT(qAlpha(image.pixel(tip, tailRow)), 200);
        EXPECT_EQ(qAlpha(image.pixel(tip + 8, tailRow)), 0);
        // Column 5 lies left of the label, which starts at 11, so the sample hits the body colour
        // and no text.
        const QColor inside = image.pixelColor(5, bubble.height() / 2);
        EXPECT_NEAR(inside.redF(), 0.155, 0.02);
        EXPECT_NEAR(inside.blueF(), 0.18, 0.02);
        save(panel, QStringLiteral("pet-bubble-") + (c.above ? "above" : "below"));
    }
}

TEST(Bubble, WithoutACompositorTheWindowIsCutToItsOutline)
{
    test::PetPlatform platform;
    platform.windows.setCompositing(false);
    QWidget owner;
    PetAccessoryPanel panel(owner, PetAccessoryPanel::messageTitle, platform.windows, platform.screens.space());
    panel.displayBubble(
        QStringLiteral("Hello there."), Rect::make(600, 100, 34, 23), Rect::make(0, 80, 1512, 869), false);
    // An unset mask is an empty region, which contains no point. Without the check that it is not
    // empty, the corner test would pass even if the window had never been cut.
    const QRegion mask = panel.mask();
    const QRect all = panel.rect();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, all.height() - 1))) << "the corner below the body is cut";
    EXPECT_TRUE(mask.contains(QPoint(int(panel.bubble()->tipX()), all.height() - 3))) << "the tail stays";
    EXPECT_TRUE(mask.contains(all.center()));
}

// Speech already under way, focus, a meal or a closed panel refuses new speech, and say() reports
// that by its result. A resting pet may speak, but goes on napping instead of taking the talk
// pose.
TEST(Stage, SpeechIsRefusedWhileBusyAndAllowedWhileResting)
{
    struct Case {
        const char* name;
        std::function<void(Stage&)> arrange;
        bool said;
    };
    const Case cases[] = {
        {"walking", [](Stage&) {}, true},
        {"resting", [](Stage& s) { s.panel.setResting(true); }, true},
        {"speaking", [](Stage& s) { s.panel.say(QStringLiteral("First.")); }, false},
        {"focusing", [](Stage& s) { s.panel.setFocusing(true); }, false},
        {"feeding",
            [](Stage& s) {
                // Music has to come first: feed() starts no meal without it, and the pet would
                // then still be free to speak.
                s.panel.setMusic(true);
                s.panel.feed({});
            },
            false},
        {"hidden", [](Stage& s) { s.panel.close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.panel.present(s.dock());
        c.arrange(s);
        // Read before say(), because the pose expected afterwards depends on whether the pet was
        // napping when it was asked.
        const bool resting = s.panel.pose() == Pose::nap;
        EXPECT_EQ(s.panel.say(QStringLiteral("Second.")), c.said);
        if (c.said) {
            ASSERT_TRUE(s.panel.bubble());
            EXPECT_EQ(s.panel.bubble()->label()->text(), QStringLiteral("Second."));
            EXPECT_EQ(s.panel.bubble()->windowTitle(), QStringLiteral("Desk Pet Message"));
            EXPECT_EQ(s.panel.pose(), resting ? Pose::nap : Pose::talk);
        }
    }
}

// The signal belongs to speech that runs its full time; it comes once, at 7 seconds, and the pet
// then walks again.
TEST(Stage, SpeechEndsAfterSevenSecondsAndOnlyThenTells)
{
    Stage s;
    s.panel.present(s.dock());
    QSignalSpy ended(&s.panel, &CompanionPanel::speechEnded);
    ASSERT_TRUE(s.panel.say(QStringLiteral("Hello.")));
    EXPECT_EQ(s.windows.traits(*s.panel.bubble()).level, s.windows.traits(s.panel.surface()).level);
    EXPECT_TRUE(s.windows.traits(*s.panel.bubble()).allDesktops);
    EXPECT_TRUE(s.panel.bubble()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    s.clock.advance(6.9);
    EXPECT_TRUE(s.panel.isSpeaking());
    s.clock.advance(0.1);
    EXPECT_FALSE(s.panel.isSpeaking());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(s.panel.pose(), Pose::walk);

    ASSERT_TRUE(s.panel.say(QStringLiteral("Again.")));
    s.panel.dismissBubble();
    // 10 seconds is past the 7 the second bubble would have lasted, so a timer left running after
    // the dismissal would show up as a second signal.
    s.clock.advance(10);
    EXPECT_EQ(ended.count(), 1) << "a dismissed bubble tells nothing";
}

TEST(Stage, TheBubbleFollowsTheDancingPet)
{
    Stage s;
    s.panel.present(s.dock());
    s.panel.setMusic(true);
    ASSERT_TRUE(s.panel.say(QStringLiteral("Dance with me.")));
    EXPECT_EQ(s.panel.pose(), Pose::dance) << "music keeps the pet dancing while it talks";
    const Rect visible = s.screens.screens()[0].visibleFrame;
    const Rect start = s.panel.bubble()->frame();
    double drift = 0, step = 0, last = s.panel.petRect().midX();
    for (int i = 0; i < 40; ++i) {
        s.clock.advance(CompanionPanel::nearPolling);
        // Where the bubble would belong for the pet's present position. The phrase does not
        // change, so the starting size still holds, and only the horizontal middle is compared.
        const Rect expected = PetBubblePlacement::make(s.panel.petRect(), start.size, visible).frame;
        // The far poll under way when the pet spoke comes first; from then on it polls near.
        if (i * CompanionPanel::nearPolling > CompanionPanel::farPolling)
            drift = std::max(drift, std::abs(s.panel.bubble()->frame().midX() - expected.midX()));
        // The pet's longest move in one poll is measured rather than assumed, as it sets the lag
        // allowed at the end.
        step = std::max(step, std::abs(s.panel.petRect().midX() - last));
        last = s.panel.petRect().midX();
    }
    // Guards the lag check below, which a pet and bubble that both stood still would also pass.
    EXPECT_GT(std::abs(s.panel.bubble()->frame().midX() - start.midX()), 20) << "the pet moved on";
    // At most one poll's way behind, give or take the whole-point rounding.
    EXPECT_LE(drift, step + 1) << "the bubble kept up at every poll";
}

TEST(Stage, TheNameplateShowsWhileThePointerIsOverAFreePet)
{
    Stage s;
    s.panel.setDisplayName(QStringLiteral("Biscuit"));
    s.panel.present(s.dock());
    const Rect pet = s.panel.petRect();
    s.pointer.at = {pet.midX(), pet.midY()};
    // The panel notices the pointer by polling, so moving it shows nothing until the clock runs;
    // one far interval is enough for the next look.
    s.clock.advance(CompanionPanel::farPolling);
    ASSERT_TRUE(s.panel.nameplate());
    EXPECT_EQ(s.panel.nameplate()->windowTitle(), QStringLiteral("Desk Pet Name"));
    EXPECT_EQ(s.panel.nameplate()->label()->text(), QStringLiteral("Biscuit"));
    save(*s.panel.nameplate(), QStringLiteral("pet-nameplate"));
    ASSERT_TRUE(s.panel.say(QStringLiteral("Hi.")));
    EXPECT_FALSE(s.panel.nameplate()) << "a bubble takes its place";
    s.clock.advance(7);
    // The pointer has not been moved, so the nameplate returns by itself once the bubble's 7
    // seconds are over. Resting, in contrast, removes it at once, without a poll.
    EXPECT_TRUE(s.panel.nameplate());
    s.panel.setResting(true);
    EXPECT_FALSE(s.panel.nameplate());
}

// The flight is a function of time, so the first loop asks it for positions without moving the
// clock. The second loop then runs the clock and checks the bites against the same arrival times.
TEST(Meal, EightNotesLandOnTheBeatWithABiteEach)
{
    Stage s;
    s.panel.present(s.dock());
    s.panel.setMusic(true);
    int finished = 0;
    s.panel.feed([&] { ++finished; });
    ASSERT_TRUE(s.panel.notes());
    EXPECT_EQ(s.panel.notes()->windowTitle(), QStringLiteral("Desk Pet Music Notes"));
    EXPECT_EQ(s.panel.notes()->frame(), s.screens.screens()[0].frame);
    EXPECT_EQ(s.panel.pose(), Pose::eat);
    const PetNoteFlight& flight = *s.panel.notes()->notes();
    EXPECT_EQ(flight.objectName(), QStringLiteral("pet-note-flight"));
    EXPECT_EQ(flight.accessibleName(), QStringLiteral("Musical notes flying to the pet"));
    // The beat starts 0.05 after feeding. Note i lands at start + 1.08 + 0.32 * i, so note 2 lands
    // at start + 1.72, or 1.77 after feed().
    const double start = s.clock.uptime() + 0.05;
    const Point mouth = s.panel.mouthOnScreen();
    // The notes' window covers the whole screen, 982 high. Screen y grows upwards and view y
    // downwards, so the mouth is flipped; the first note's origin, 0.77 of the way up, becomes
    // 225.86 from the top.
    const QPointF mouthInView(mouth.x, 982 - mouth.y);
    const QPointF firstFrom(0.04 * 1512, 982 - 0.77 * 982);
    for (int i = 0; i < PetNoteFlight::noteCount; ++i) {
        SCOPED_TRACE(i);
        const double arrival = start + 1.08 + 0.32 * i;
        // A note exists for the last 0.98 seconds before its arrival: not yet at 0.99 before,
        // almost at the mouth and shrunk to about 0.26 at 0.001 before, and gone just after
        // landing.
        EXPECT_FALSE(flight.note(i, arrival - 0.99));
        ASSERT_TRUE(flight.note(i, arrival - 0.001));
        EXPECT_LT(QLineF(flight.note(i, arrival - 0.001)->centre, mouthInView).length(), 1.5);
        EXPECT_NEAR(flight.note(i, arrival - 0.001)->scale, 0.26, 0.01);
        EXPECT_NEAR(flight.note(i, arrival - 0.49)->opacity, 1, 1e-9);
        EXPECT_FALSE(flight.note(i, arrival + 0.01));
    }
    EXPECT_LT(QLineF(flight.note(0, start + 1.08 - 0.98)->centre, firstFrom).length(), 1e-6);
    // Paced: half the flight's time is half the way along the curve, not the curve's middle value.
    const auto mid = flight.note(0, start + 1.08 - 0.49)->centre;
    EXPECT_GT(QLineF(mid, firstFrom).length(), 0.3 * QLineF(firstFrom, mouthInView).length());

    for (int i = 0; i < PetNoteFlight::noteCount; ++i) {
        SCOPED_TRACE(i);
        const double arrival = start + 1.08 + 0.32 * i;
        // advance() takes a duration, so the target time is turned into one here, which keeps
        // rounding from adding up. The step is never negative: the last check was 0.1 after one
        // arrival, and 0.1 before the next is still 0.12 ahead.
        s.clock.advance(arrival - 0.1 - s.clock.uptime());
        EXPECT_EQ(*s.picture(), s.frames.bite);
        s.clock.advance(0.2);
        EXPECT_EQ(*s.picture(), s.frames.hello);
    }
    // start - 0.05 is the moment of feeding, so the two checks pin the end of the meal between
    // 3.67 and 3.681 seconds after it.
    s.clock.advance(start - 0.05 + 3.67 - s.clock.uptime());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(s.panel.isFeeding());
    s.clock.advance(0.011);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(s.panel.notes());
    // The music still plays, so the pet goes back to dancing rather than walking.
    EXPECT_EQ(s.panel.pose(), Pose::dance);
}

TEST(Meal, MusicStoppingEndsItWithoutItsCompletion)
{
    Stage s;
    s.panel.present(s.dock());
    int finished = 0;
    s.panel.feed([&] { ++finished; });
    EXPECT_FALSE(s.panel.notes()) << "no meal without music";
    s.panel.setMusic(true);
    s.panel.feed([&] { ++finished; });
    // 1.5 seconds is mid-meal: the first note landed at 1.13 and the end is due after 3.67. The 5
    // seconds that follow pass that end, so a completion still scheduled would be counted.
    s.clock.advance(1.5);
    s.panel.setMusic(false);
    EXPECT_FALSE(s.panel.notes());
    s.clock.advance(5);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(s.panel.pose(), Pose::walk);
}

TEST(Meal, ReducedMotionNotesShrinkAtTheMouthOnTheSameBeat)
{
    Stage s;
    s.panel.present(s.dock(true));
    s.panel.setMusic(true);
    s.panel.feed({});
    const PetNoteFlight& flight = *s.panel.notes()->notes();
    const double start = s.clock.uptime() + 0.05;
    const Point mouth = s.panel.mouthOnScreen();
    for (int i = 0; i < PetNoteFlight::noteCount; ++i) {
        SCOPED_TRACE(i);
        const double arrival = start + 1.08 + 0.32 * i;
        EXPECT_FALSE(flight.note(i, arrival - 0.24));
        const auto first = flight.note(i, arrival - 0.229);
        ASSERT_TRUE(first);
        EXPECT_LT(QLineF(first->centre, QPointF(mouth.x, 982 - mouth.y)).length(), 1e-6);
        EXPECT_NEAR(first->scale, 0.45, 0.01);
        EXPECT_NEAR(flight.note(i, arrival - 0.001)->scale, 0.26, 0.01);
    }
}

TEST(Meal, NoteColoursFollowTheFinish)
{
    for (const bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome ? "monochrome" : "graphite");
        Stage s;
        s.panel.present(s.dock(false, monochrome));
        s.panel.setMusic(true);
        s.panel.feed({});
        const PetNoteFlight& flight = *s.panel.notes()->notes();
        for (int i = 0; i < PetNoteFlight::noteCount; ++i) {
            const QColor yellow = QColor::fromRgbF(1, 0.79f, 0.24f);
            // Every third note, starting with 0, is yellow in graphite and white in monochrome.
            // The glyph follows the same count of three but ignores the finish.
            EXPECT_EQ(flight.colour(i), i % 3 == 0 && !monochrome ? yellow : QColor(Qt::white)) << i;
            EXPECT_EQ(PetNoteFlight::glyph(i), i % 3 == 0 ? QStringLiteral("\u266B") : QStringLiteral("\u266A"));
        }
    }
}

TEST(Meal, EachFrameRepaintsOnlyWhereNotesWereAndAre)
{
    Stage s;
    s.panel.present(s.dock());
    s.panel.setMusic(true);
    s.panel.feed({});
    PetNoteFlight& flight = *s.panel.notes()->notes();
    QSignalSpy damaged(&flight, &PetNoteFlight::damaged);
    bool rendered = false;
    // Room for 16 rectangles of 40 by 42, or 26880 in all. Repainting the whole 1512 by 982 window
    // would cover 1484784 and fail.
    const double noteArea = 16.0 * 40 * 42;
    while (s.panel.isFeeding()) {
        s.clock.advance(platform::clock::ManualClock::frameInterval);
        if (damaged.isEmpty())
            continue;
        // The newest report is the one compared with the notes' present places; the rest are
        // cleared so that the next frame starts with an empty spy.
        const QRegion area = damaged.takeLast().at(0).value<QRegion>();
        damaged.clear();
        double covered = 0;
        // The rectangles of a QRegion do not overlap, so adding up their areas counts nothing
        // twice.
        for (const QRect& r : area)
            covered += double(r.width()) * r.height();
        EXPECT_LE(covered, noteArea);
        for (int i = 0; i < PetNoteFlight::noteCount; ++i) {
            if (const auto note = flight.note(i, s.clock.uptime())) {
                // Nothing may be left of a note's rectangle once the damaged area is taken away; a
                // remainder would be a part of the note that is not repainted.
                EXPECT_TRUE(QRegion(flight.noteRect(*note)).subtracted(area).isEmpty()) << i;
            }
        }
        // Takes one picture per run, at the first frame where the notes cover at least three
        // separate rectangles.
        if (!rendered && flight.covered().rectCount() >= 3) {
            // The notes are rendered on a transparent image of their own and laid over the
            // backdrop last, so they appear in front of the pale rectangle that marks the pet.
            QImage notes(flight.size(), QImage::Format_ARGB32_Premultiplied);
            notes.fill(Qt::transparent);
            flight.render(&notes);
            QImage image(flight.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(64, 90, 120)); // a desktop behind the clear window
            QPainter painter(&image);
            const Rect pet = s.panel.petRect();
            painter.fillRect(
                QRectF(pet.minX(), 982 - pet.maxY(), pet.width(), pet.height()), QColor(255, 255, 255, 60));
            painter.drawImage(0, 0, notes);
            painter.end();
            image.save(QStringLiteral(VESK_RENDER_DIR "/pet-meal-frame.png"));
            rendered = true;
        }
    }
    // Also shows that the loop really met a frame with several notes, as the checks inside it
    // would pass unnoticed if no damage were ever reported.
    EXPECT_TRUE(rendered);
}
