#include "app/desktop-music/DesktopMusicDragArea.h"
#include "app/desktop-music/PlayerPlacement.h"
#include "tests/desktop-music/DesktopMusicFixture.h"

#include <QMouseEvent>

using namespace vesk;

namespace {

class DesktopMusicMovesTest : public test::DesktopMusicFixture {
protected:
    // The player shown in the helper, with a drag strip in its content that saves where it went.
    DesktopMusicController& shown()
    {
        AtomicFile::write(*store.file(Key::enabled), "true");
        auto& controller = installed(true);
        strip = new DesktopMusicDragArea([&controller] { controller.savePosition(); }, &controller.panel()->content());
        strip->resize(100, 20);
        return controller;
    }
    void mouse(QEvent::Type type, QPointF global)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &event);
    }
    // Drags by `by` points in y-up space, checking that nothing is stored before the release.
    void drag(QPointF by)
    {
        const auto before = store.read<QString>(Key::position);
        const QPointF start(600, 800);
        const QPointF end = start + QPointF(by.x(), -by.y());
        mouse(QEvent::MouseButtonPress, start);
        mouse(QEvent::MouseMove, (start + end) / 2);
        mouse(QEvent::MouseMove, end);
        EXPECT_EQ(store.read<QString>(Key::position), before) << "no store write during the drag";
        mouse(QEvent::MouseButtonRelease, end);
    }
    DesktopMusicDragArea* strip = nullptr;
};

} // namespace

TEST_F(DesktopMusicMovesTest, ADragStoresTheKeptOriginOnlyWhenTheWindowMoved)
{
    shown();
    const Point start = windowFrame().origin;
    EXPECT_EQ(start, (Point{548, 24}));
    const auto footprint = store.read<PlayerFootprint>(Key::footprint);

    // A click without movement stores nothing and ends the drag.
    store.clear(Key::position);
    mouse(QEvent::MouseButtonPress, {600, 800});
    mouse(QEvent::MouseButtonRelease, {600, 800});
    EXPECT_EQ(store.read<QString>(Key::position), std::nullopt);
    EXPECT_FALSE(strip->start());

    // 100 right and 50 up: the window follows, and the release stores its origin and footprint.
    drag({100, 50});
    EXPECT_EQ(windowFrame().origin, (Point{648, 74}));
    EXPECT_EQ(store.read<QString>(Key::position), QStringLiteral("{648, 74}"));
    ASSERT_TRUE(store.read<PlayerFootprint>(Key::footprint));
    EXPECT_NE(store.read<PlayerFootprint>(Key::footprint), footprint);
    EXPECT_EQ(store.read<PlayerFootprint>(Key::footprint)->frame, windowFrame());

    // Half off the right edge: the window snaps back to the visible frame's right edge.
    drag({620, 0});
    EXPECT_EQ(windowFrame().origin, (Point{1440 - 344, 74}));
    EXPECT_EQ(store.read<QString>(Key::position), QStringLiteral("{1096, 74}"));

    // Dropped where no screen lies: it stays there and the stored position is the one before.
    drag({4000, 0});
    EXPECT_EQ(windowFrame().origin, (Point{5096, 74}));
    EXPECT_EQ(store.read<QString>(Key::position), QStringLiteral("{1096, 74}"));
}

TEST_F(DesktopMusicMovesTest, CornersAre24PointsInsideTheVisibleFrame)
{
    auto& controller = shown();
    const std::vector<std::pair<DesktopMusicCorner, Point>> cases{
        {DesktopMusicCorner::topRight, {1072, 681}},
        {DesktopMusicCorner::bottomLeft, {24, 24}},
        {DesktopMusicCorner::bottomRight, {1072, 24}},
        {DesktopMusicCorner::topLeft, {24, 681}},
    };
    for (const auto& [corner, origin] : cases) {
        controller.moveToCorner(corner);
        EXPECT_EQ(windowFrame().origin, origin) << rawValue(corner);
        EXPECT_EQ(store.read<QString>(Key::position), QString::fromStdString(json::pointText(origin)));
    }
    EXPECT_EQ(store.read<PlayerPlacement>(Key::placement), std::nullopt) << "moves write no placement";

    // A window on no screen goes to the first screen's corner; a player larger than the inset frame
    // still reaches the frame's edges.
    controller.setLayout(DesktopMusicLayout::horizontal);
    auto small = test::desk();
    small.frame = Rect::make(0, 0, 660, 400);
    small.visibleFrame = Rect::make(0, 0, 660, 380);
    screens.setDisplays({small});
    controller.panel()->move(9000, 9000);
    controller.moveToCorner(DesktopMusicCorner::topRight);
    EXPECT_EQ(windowFrame().origin, (Point{0, 380 - 24 - 184}));
}
