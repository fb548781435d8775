#include "app/pet/CompanionPanel.h"
#include "tests/pet/PetFixture.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace vesk;
using Pose = CompanionPanel::Pose;

namespace {

struct Stage : test::PetPlatform {
    CompanionPanel panel{{clock, pointer, windows, screens}};

    // Along the panel at the bottom: first point (20.8, 20) in a frame at (588, 77).
    CompanionPanel::Presentation dock(bool reduced = false, CompanionSkin skin = CompanionSkin::pip)
    {
        CompanionPanel::Presentation p;
        p.route = *CompanionRoute::dock(screens.screens()[0].frame, screens.screens()[0].visibleFrame, 0.2, 36);
        p.frames = CompanionFrames::make(skin, std::nullopt, false, PetWearable::none);
        p.dock = PetDockEdge::bottom;
        p.skin = skin;
        p.reducedMotion = reduced;
        return p;
    }
    Point centre() const
    {
        const Rect r = panel.petRect();
        return {r.midX(), r.minY() + 18};
    }
};

} // namespace

TEST(Stage, PresentingAgainRestartsAtTheFirstPoint)
{
    Stage s;
    s.panel.present(s.dock());
    const Point first = s.centre();
    EXPECT_NEAR(first.x, 588 + 20.8, 1e-9);
    s.clock.advance(3);
    EXPECT_NEAR(s.centre().x, first.x + 3 * 23, 1e-6);
    s.panel.performTrick();
    s.panel.present(s.dock());
    EXPECT_EQ(s.panel.pose(), Pose::walk);
    EXPECT_NEAR(s.centre().x, first.x, 1e-9);
    EXPECT_TRUE(s.panel.surface().isVisible());
    EXPECT_EQ(s.panel.surface().windowTitle(), QStringLiteral("Tallowmere Desk Pet"));
    // The window is the sprite's size, centred on its anchor at (609, 885) in Qt's space, within
    // the route's frame.
    EXPECT_EQ(s.panel.routeFrame(), Rect::make(588, 77, 336, 40));
    EXPECT_EQ(s.panel.surface().geometry(), QRect(609 - 22, 885 - 22, 44, 44));
}

TEST(Stage, ReducedMotionStandsStill)
{
    Stage s;
    auto p = s.dock(true);
    const QImage walk0 = p.frames.walk[0], hello = p.frames.hello, middle = p.frames.trick[3];
    s.panel.present(std::move(p));
    const auto look = [&] { return s.panel.surface().look(); };
    ASSERT_TRUE(look().picture);
    EXPECT_EQ(*look().picture, walk0);
    const QRect still = look().pixels;
    s.clock.advance(10);
    EXPECT_EQ(look().pixels, still);
    EXPECT_EQ(s.clock.pendingCount(), 1u); // the pointer's poll alone
    s.panel.setMusic(true);
    EXPECT_EQ(*look().picture, hello);
    s.panel.setMusic(false);
    s.panel.performTrick();
    EXPECT_EQ(*look().picture, middle);
    s.clock.advance(0.5);
    EXPECT_EQ(*look().picture, middle); // no animation through the trick frames
}

TEST(Stage, PosePrecedence)
{
    struct Case {
        bool music, trick, celebrate, hover, focusing, resting;
        Pose pose;
    };
    const Case cases[] = {
        {false, false, false, false, false, false, Pose::walk},
        {true, false, false, false, false, false, Pose::dance},
        {true, true, false, false, false, false, Pose::trick},
        {true, false, true, false, false, false, Pose::celebrate},
        {false, false, true, true, false, false, Pose::hover},
        {true, false, false, true, false, false, Pose::hover},
        {false, false, false, false, true, false, Pose::focus},
        {true, true, false, true, true, false, Pose::focus},
        {false, false, false, false, true, true, Pose::nap},
    };
    for (const auto& c : cases) {
        Stage s;
        s.panel.present(s.dock());
        s.panel.setMusic(c.music);
        if (c.trick)
            s.panel.performTrick();
        if (c.celebrate) {
            EXPECT_TRUE(s.panel.celebrate());
        }
        if (c.hover) {
            s.pointer.at = s.centre();
            s.clock.advance(0.3);
        }
        s.panel.setFocusing(c.focusing);
        s.panel.setResting(c.resting);
        EXPECT_EQ(s.panel.pose(), c.pose) << poseName(c.pose).toStdString();
        EXPECT_EQ(s.panel.surface().accessibleDescription(), poseName(c.pose));
    }
}

TEST(Stage, HoverKeepsAWiderMarginThanItStartsWith)
{
    Stage s;
    s.panel.present(s.dock());
    s.clock.advance(1);
    // Behind the walking pet, so it walks away from the pointer.
    const Rect pet = s.panel.petRect();
    s.pointer.at = {pet.minX() - 5, pet.midY()};
    s.clock.advance(0.07);
    EXPECT_FALSE(s.panel.hovered());
    s.pointer.at = {s.panel.petRect().minX() + 1, pet.midY()};
    s.clock.advance(0.3);
    ASSERT_TRUE(s.panel.hovered());
    EXPECT_EQ(s.panel.pose(), Pose::hover);
    const Rect held = s.panel.petRect(); // the walk holds while the pet greets
    s.pointer.at = {held.minX() - 5, held.midY()};
    s.clock.advance(0.3);
    EXPECT_TRUE(s.panel.hovered());
    EXPECT_EQ(s.panel.petRect(), held);
    s.pointer.at = {held.minX() - 7, held.midY()};
    s.clock.advance(0.3);
    EXPECT_FALSE(s.panel.hovered());
    EXPECT_EQ(s.panel.pose(), Pose::walk);
    // The walk went on from where it held, at the poll that saw the pointer leave (within 0.07 s).
    s.clock.advance(0.5);
    EXPECT_GE(s.panel.petRect().midX(), held.midX() + 0.73 * 23 - 1e-6);
    EXPECT_LE(s.panel.petRect().midX(), held.midX() + 0.8 * 23 + 1e-6);
}

TEST(Stage, TrickAndCelebrationEndEachOther)
{
    Stage s;
    s.panel.present(s.dock());
    int ended = 0;
    QObject::connect(&s.panel, &CompanionPanel::speechEnded, [&] { ++ended; });
    s.panel.performTrick();
    EXPECT_EQ(s.panel.pose(), Pose::trick);
    s.clock.advance(1);
    EXPECT_TRUE(s.panel.celebrate());
    EXPECT_EQ(s.panel.pose(), Pose::celebrate);
    EXPECT_TRUE(s.panel.isCelebrating());
    s.clock.advance(1.0); // past the trick's own end
    EXPECT_EQ(s.panel.pose(), Pose::celebrate);
    s.panel.performTrick();
    EXPECT_FALSE(s.panel.isCelebrating());
    EXPECT_EQ(s.panel.pose(), Pose::trick);
    s.clock.advance(1.3);
    EXPECT_EQ(s.panel.pose(), Pose::trick);
    s.clock.advance(0.1);
    EXPECT_EQ(s.panel.pose(), Pose::walk);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(s.panel.celebrate());
    s.clock.advance(1.6);
    EXPECT_EQ(s.panel.pose(), Pose::walk);
    EXPECT_EQ(ended, 1);
    s.panel.setResting(true);
    EXPECT_FALSE(s.panel.celebrate());
}

TEST(Stage, MusicOnAndOffKeepsTheSpot)
{
    Stage s;
    s.panel.present(s.dock());
    for (const double walkFor : {3.0, 7.0, 9.3}) { // in a walk, in the trick pause, in the second walk
        s.panel.present(s.dock());
        s.clock.advance(walkFor);
        const double x = s.panel.petRect().midX();
        s.panel.setMusic(true);
        EXPECT_EQ(s.panel.pose(), Pose::dance);
        EXPECT_NEAR(s.panel.petRect().midX(), x, 1e-6) << walkFor;
        s.clock.advance(1);
        const double danced = s.panel.petRect().midX();
        EXPECT_NEAR(danced, std::min(x + 23, 588 + 315.2), 1e-6) << walkFor; // dancing walks on, no pauses
        s.panel.setMusic(false);
        EXPECT_NEAR(s.panel.petRect().midX(), danced, 1e-6) << walkFor;
    }
}

TEST(Stage, LevelPerRoute)
{
    using platform::windows::Level;
    Stage s;
    s.panel.present(s.dock());
    EXPECT_EQ(s.windows.traits(s.panel.surface()).level, Level::status);
    const auto traits = s.windows.traits(s.panel.surface());
    EXPECT_TRUE(traits.allDesktops && traits.skipsTaskbar && traits.skipsPager && traits.nonActivating);
    auto orbit = s.dock();
    orbit.route =
        *CompanionRoute::around(Rect::make(400, 400, 300, 200), s.screens.screens()[0].visibleFrame, true, 36);
    orbit.dock.reset();
    orbit.orbit = true;
    s.panel.present(orbit);
    EXPECT_EQ(s.windows.traits(s.panel.surface()).level, Level::below);
    auto notch = orbit;
    notch.orbit = false;
    notch.route = *CompanionRoute::around(Rect::make(672, 949, 168, 0), s.screens.screens()[0].visibleFrame, false, 36);
    s.panel.present(notch);
    EXPECT_EQ(s.windows.traits(s.panel.surface()).level, Level::status);
    EXPECT_TRUE(s.panel.surface().windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(s.panel.surface().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST(Stage, PointerPollingFollowsDistance)
{
    Stage s;
    s.panel.present(s.dock());
    s.pointer.reads = 0;
    s.clock.advance(2.61);
    EXPECT_EQ(s.pointer.reads, 10);      // far: every 0.26 s
    s.pointer.at = {588 + 336 + 20, 90}; // inside the frame grown by 28, far from the pet
    s.clock.advance(0.26);
    s.pointer.reads = 0;
    s.clock.advance(0.705);
    EXPECT_EQ(s.pointer.reads, 10); // near: every 0.07 s
    s.panel.setResting(true);
    s.pointer.reads = 0;
    s.clock.advance(5);
    EXPECT_EQ(s.pointer.reads, 0);
    EXPECT_EQ(s.clock.pendingCount(), 0u); // nothing wakes a resting pet
    s.panel.setResting(false);
    EXPECT_GT(s.pointer.reads, 0);
}

TEST(Stage, StepsTheWindowAtTheWalkFramesAndSleepsBetween)
{
    Stage s;
    std::vector<QRect> damage;
    std::vector<QPoint> moves;
    QObject::connect(&s.panel.surface(), &PetTrackingSurface::damaged, [&](const QRect& r) { damage.push_back(r); });
    QObject::connect(&s.panel.surface(), &PetTrackingSurface::moved, [&](const QPoint& p) { moves.push_back(p); });
    s.panel.present(s.dock());
    const QPoint start = s.panel.surface().geometry().topLeft();
    damage.clear();
    moves.clear();
    // Pip strolls two walk frames in 0.38 s: nothing moves or paints until the next frame at 0.19 s,
    // when the window steps to the anchor's pixel, x 20.8 + 0.19 × 23 = 25.17, and the new frame
    // is painted.
    s.clock.advance(0.19 - 0.002);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(damage.empty());
    s.clock.advance(0.004);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], start + QPoint(4, 0));
    EXPECT_EQ(s.panel.surface().geometry().topLeft(), moves[0]);
    ASSERT_EQ(damage.size(), 1u);
    // A second of walking: a step and a paint at each of the five or six frames, 4 or 5 pixels a
    // step, each paint within the sprite's own small window; far below 60 a second.
    s.clock.advance(1);
    EXPECT_GE(moves.size(), 1u + 5u);
    EXPECT_LE(moves.size(), 1u + 6u);
    EXPECT_EQ(damage.size(), moves.size());
    for (std::size_t i = 1; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].y(), start.y());
        EXPECT_GE(moves[i].x() - moves[i - 1].x(), 4) << i;
        EXPECT_LE(moves[i].x() - moves[i - 1].x(), 5) << i;
    }
    const QRect window(QPoint(), s.panel.surface().size());
    for (const QRect& r : damage) {
        EXPECT_TRUE(window.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_LE(r.width(), 36 + 2);
    }
    // Between steps the stage holds one wake, for the next step, beside the pointer's poll.
    EXPECT_EQ(s.clock.pendingCount(), 2u);
}

TEST(Stage, SpriteForAssistiveToolsAndOnScreen)
{
    Stage s;
    s.panel.setDisplayName(QStringLiteral("Bo"));
    s.panel.present(s.dock());
    auto& surface = s.panel.surface();
    EXPECT_EQ(surface.objectName(), QStringLiteral("desk-pet-sprite"));
    EXPECT_EQ(surface.accessibleName(), QStringLiteral("Bo"));
    EXPECT_EQ(surface.accessibleDescription(), QStringLiteral("walk"));
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&surface);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::Graphic);

    QImage shot(surface.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(40, 60, 80));
    surface.render(&shot, {}, {}, QWidget::DrawChildren);
    EXPECT_TRUE(shot.save(test::renderPath(QStringLiteral("pet-stage-walk"))));
    // The sprite stands in the look's rectangle: its silver body is there, the far end is clear.
    const QRect pixels = surface.look().pixels;
    int silver = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            silver += shot.pixelColor(x, y) == QColor(192, 196, 199);
    EXPECT_GT(silver, 100);
    EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0); // the window is clear beside the pet
    EXPECT_FALSE(pixels.contains(0, 0));

    // Without a compositor the window is cut to the sprite, and the cut follows it through the
    // walk and the poses.
    s.windows.setCompositing(false);
    EXPECT_TRUE(surface.cut());
    EXPECT_EQ(surface.mask().boundingRect(), surface.look().pixels);
    s.clock.advance(2);
    EXPECT_EQ(surface.mask().boundingRect(), surface.look().pixels);
    s.pointer.at = s.centre();
    s.clock.advance(0.3);
    ASSERT_EQ(s.panel.pose(), Pose::hover);
    EXPECT_EQ(surface.mask().boundingRect(), surface.look().pixels); // the greeting's squash
    s.pointer.at = {5000, 5000};
    s.clock.advance(0.5);
    s.windows.setCompositing(true);
    EXPECT_TRUE(surface.mask().isEmpty());
}
