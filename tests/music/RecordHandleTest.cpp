// The record handle over the notch's record: when a press becomes a drag, the ghost under the
// pointer, Escape, drops on and off the notch, and the handle leaving its window.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/PlayerPlacement.h"
#include "app/music/RecordHandle.h"

#include "tests/notch/PanelFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

namespace vesk::test {
namespace {

using Key = DesktopMusicStore::Key;

// Counts the keys that reach it.
struct KeySink : QWidget {
    std::vector<int> keys;
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// Puts the handle in a host window of its own, apart from the panel. The host owns the handle and
// is declared after the player, so the handle is gone before the player is.
class RecordHandleTest : public PanelFixture {
protected:
    RecordHandleTest()
    {
        // The panel has to exist before the player is attached to it and the handle is given its
        // pointer.
        installPanel();
        player = std::make_unique<DesktopMusicController>(DesktopMusicController::Platform{store, clock, *defaults,
            screens, &windows, &workspace, false, [] {}, QStringLiteral("42"), QStringLiteral("/nowhere"), 4242});
        panel->setDesktopMusic(player.get());
        handle = new RecordHandle({windows, screens}, panel.get(), test::png(Qt::red, {40, 20}), &host);
        handle->setGeometry(0, 0, 58, 58);
        host.show();
    }

    // Takes a point in the screens' own coordinates and converts it to Qt's. On a release the held
    // buttons are empty, as Qt reports the state after the event. The cast to QObject is needed
    // because event() is public there but protected in QWidget.
    void mouse(QEvent::Type type, Point at)
    {
        const QPointF global = screens.space().toQt(at);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, handle->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
        // Straight to the view: the application's delivery would round the position to whole points.
        static_cast<QObject*>(handle)->event(&event);
    }
    void press(Point at) { mouse(QEvent::MouseButtonPress, at); }
    void move(Point at) { mouse(QEvent::MouseMove, at); }
    void release(Point at) { mouse(QEvent::MouseButtonRelease, at); }
    // Unlike the mouse events, keys go through the application, so an event filter can take one
    // before the target widget sees it. The Escape test depends on this.
    void key(QWidget& to, int code)
    {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&to, &down);
    }
    // Reads what a drop has saved, or nothing if no player was ever placed. The tests use it to
    // tell a real drop from a cancelled one.
    std::optional<PlayerPlacement> placement() const { return store.read<PlayerPlacement>(Key::placement); }

    static constexpr Point origin{700, 900};
    static constexpr Point desktop{400, 300};

    std::unique_ptr<DesktopMusicController> player;
    QWidget host;
    RecordHandle* handle = nullptr;
};

TEST_F(RecordHandleTest, APressBecomesADragOnlyOnceThePointerHasMovedFivePoints)
{
    struct Case {
        const char* what;
        double dx, dy;
        bool drags;
    };
    // The limit is on straight-line distance and includes 5 itself: (3, -4) is exactly 5 away and
    // drags, although neither axis alone reaches 5.
    const std::vector<Case> cases{
        {"no movement", 0, 0, false},
        {"a jitter of 4.9 points", 4.9, 0, false},
        {"exactly 5 points, diagonally", 3, -4, true},
        {"well beyond", -120, -300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = placement();
        press(origin);
        const Point at{origin.x + c.dx, origin.y + c.dy};
        move(at);
        EXPECT_EQ(handle->ghost() != nullptr, c.drags);
        EXPECT_EQ(panel->placement().recordDragging(), c.drags);
        EXPECT_EQ(handle->monitorsEscape(), c.drags);
        if (c.drags) {
            const auto* ghost = handle->ghost();
            // The ghost is 66 points square and centred on the pointer, hence the 33. For the
            // diagonal case the pointer is at (703, 896) and the rectangle starts at (670, 863).
            EXPECT_EQ(QRectF(ghost->geometry()), screens.space().toQt(Rect::make(at.x - 33, at.y - 33, 66, 66)));
            EXPECT_TRUE(ghost->isVisible());
            EXPECT_TRUE(ghost->windowFlags().testFlag(Qt::WindowTransparentForInput));
            EXPECT_EQ(windows.traits(*ghost),
                (platform::windows::WindowTraits{platform::windows::Level::popUp, true, true, true, true, false}));
        }
        // The release is far from the press in every case, so the first two also show that a
        // release alone never turns into a drag.
        release(desktop);
        EXPECT_EQ(placement() != before, c.drags) << "only a drag places the player";
        EXPECT_EQ(handle->ghost(), nullptr);
        EXPECT_FALSE(panel->placement().recordDragging());
        // The press point has to be forgotten, or later moves could be measured from it and start
        // a drag without a press.
        EXPECT_FALSE(handle->start());
    }
}

TEST_F(RecordHandleTest, EscapeCancelsADragAndEveryOtherKeyPasses)
{
    KeySink focus;
    key(focus, Qt::Key_Escape);
    EXPECT_EQ(focus.keys, std::vector<int>{Qt::Key_Escape}) << "without a drag Escape reaches the focused view";

    press(origin);
    move(desktop);
    ASSERT_TRUE(handle->ghost());
    key(focus, Qt::Key_A);
    EXPECT_TRUE(handle->ghost()) << "another key does not cancel";
    key(focus, Qt::Key_Escape);
    // The list holds the Escape sent before the drag and the A sent during it. The second Escape
    // is missing because the drag consumed it.
    EXPECT_EQ(focus.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_A})) << "the drag swallowed Escape";
    EXPECT_EQ(handle->ghost(), nullptr);
    EXPECT_FALSE(handle->monitorsEscape());
    EXPECT_FALSE(panel->placement().recordDragging());

    // The button is still down and the pointer is far from the original press, so this would start
    // a new drag if the cancel had kept the press point.
    move({desktop.x + 50, desktop.y});
    EXPECT_EQ(handle->ghost(), nullptr) << "the rest of the drag is ignored";
    release(desktop);
    EXPECT_EQ(placement(), std::nullopt);
    key(focus, Qt::Key_Escape);
    // The last recorded key was A, so finding Escape at the end proves that this one got through.
    EXPECT_EQ(focus.keys.back(), Qt::Key_Escape) << "the monitor is gone";
}

TEST_F(RecordHandleTest, ADropOnTheNotchCancelsAndOneOnTheDesktopPlacesThePlayerThere)
{
    // The panel must be open first, because the first case drops on the middle of its frame.
    panel->placement().show(std::nullopt, std::nullopt);
    ASSERT_TRUE(window().isVisible());
    struct Case {
        const char* what;
        Point at;
        bool placed;
    };
    // The drop that places the player comes last. A saved placement stays in the store, so an
    // earlier one would make the cancelled cases look placed.
    const std::vector<Case> cases{
        {"on the open panel", middle(window().frame()), false},
        {"on the strip beside the notch", middle(strip().frame()), false},
        {"on the desktop", desktop, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        press(origin);
        move(c.at);
        release(c.at);
        EXPECT_EQ(handle->ghost(), nullptr);
        EXPECT_EQ(placement().has_value(), c.placed);
    }
    const auto size = player->size();
    // The player is centred on the drop point and its origin rounded to whole points. A size of
    // 300 by 100 dropped at (400, 300) would give (250, 250).
    EXPECT_EQ(DesktopMusicController::parsePoint(placement()->origin.value_or(QString())),
        (Point{std::round(desktop.x - size.width / 2), std::round(desktop.y - size.height / 2)}));
    EXPECT_TRUE(player->enabled());
}

TEST_F(RecordHandleTest, LeavingTheWindowEndsTheDragAndAGoneControllerPlacesNothing)
{
    press(origin);
    move(desktop);
    ASSERT_TRUE(panel->placement().recordDragging());
    // Hiding the host takes the handle off screen in the middle of a drag, with no release to end
    // it.
    host.hide();
    EXPECT_EQ(handle->ghost(), nullptr);
    EXPECT_FALSE(handle->monitorsEscape());
    EXPECT_FALSE(panel->placement().recordDragging());
    EXPECT_FALSE(handle->start());

    host.show();
    press(origin);
    move(desktop);
    // Destroys the panel during a drag. The handle survives because it belongs to the host, and it
    // must notice that its panel is gone. The test may not touch the panel after this.
    panel.reset();
    move({desktop.x + 10, desktop.y});
    EXPECT_TRUE(handle->ghost() && handle->ghost()->isVisible()) << "the ghost still follows the pointer";
    release(desktop);
    EXPECT_EQ(handle->ghost(), nullptr);
    // Covers both drags: the one cut off by hiding the host and the one dropped after the panel
    // had gone.
    EXPECT_EQ(placement(), std::nullopt);
}

TEST_F(RecordHandleTest, TheMenuPlacesThePlayerOnThePanelsScreen)
{
    EXPECT_EQ(handle->toolTip(), RecordHandle::toolTipText);
    const auto menu = handle->menu();
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* place = menu->actions().front();
    EXPECT_EQ(place->text(), QStringLiteral("Place Live Music on This Display"));
    EXPECT_TRUE(place->shortcut().isEmpty());
    // No press or drag comes before this, so the menu must place the player by itself.
    place->trigger();
    ASSERT_TRUE(placement());
    const auto frame = screens.screens().front().visibleFrame;
    const auto size = player->size();
    // The player is centred in the visible frame of the first screen. With a frame of 1000 by 800
    // at the origin and a player of 300 by 100, that is (350, 350).
    EXPECT_EQ(DesktopMusicController::parsePoint(placement()->origin.value_or(QString())),
        (Point{std::round(frame.midX() - size.width / 2), std::round(frame.midY() - size.height / 2)}));
}

TEST_F(RecordHandleTest, TheGhostShowsTheCoverOrElseTheMarkInWhite)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> cover;
        bool showsCover;
    };
    const std::vector<Case> cases{
        {"cover", test::png(Qt::red, {40, 20}), true},
        {"bytes that are no image", QByteArray("not an image"), false},
        {"no artwork", std::nullopt, false},
    };
    // Pixels per point of the render. The 66-point ghost becomes 264 pixels wide, and point (33,
    // 8) is read at pixel (132, 32).
    constexpr double at = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cover is set before the press, as the ghost only comes into being with the drag.
        handle->setCover(c.cover);
        press(origin);
        move(desktop);
        ASSERT_TRUE(handle->ghost());
        const QImage image =
            render(*handle->ghost(), QStringLiteral("record-ghost-%1").arg(c.showsCover), Qt::blue, at);
        auto point = [&](double x, double y) { return pixel(image, int(x * at), int(y * at)); };
        EXPECT_LE(distance(point(33, 0.2), Finish::grey(0.8)), 2) << "the ring";
        EXPECT_LE(distance(point(2.5, 33), Finish::grey(0.12)), 2) << "the disc between ring and cover";
        EXPECT_LE(distance(point(33, 33), Qt::black), 2) << "the spindle hole";
        EXPECT_EQ(point(0.2, 0.2), QColor(Qt::blue)) << "outside the disc";
        // The cover is twice as wide as high. Fitted whole into the 58-point circle it would span
        // only y = 18.5 to 47.5, so red at y = 8 shows that it fills the circle.
        EXPECT_EQ(point(33, 8) == QColor(Qt::red), c.showsCover) << "the cover reaches 4 points in";
        // Counts near-white pixels in the central 26 by 26 points, 10816 pixels at this scale.
        // Asking for more than 100 keeps a few stray edge pixels from passing as the mark.
        int white = 0;
        for (int y = int(20 * at); y < int(46 * at); ++y)
            for (int x = int(20 * at); x < int(46 * at); ++x)
                white += distance(pixel(image, x, y), Qt::white) <= 2;
        EXPECT_EQ(white > 100, !c.showsCover) << "the mark, in white";
        // Ends the drag, so the next case gets a new ghost with its own cover.
        release(desktop);
    }
}

} // namespace
} // namespace vesk::test
