// My Desk on a private X server with openbox, the real pointer moved by xdotool: a drag of the
// player on the preview moves its stored position by the committed offset, and a press alone only
// chooses it. The checks run in a child process on Qt's xcb platform.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/mydesk/DeskPreview.h"
#include "app/mydesk/DeskPreviewDragRegion.h"

#include "tests/mydesk/MyDeskFixture.h"
#include "tests/support/TestServers.h"

#include <QWindow>

namespace vesk::test {
namespace {

class MyDeskOnX11 : public MyDeskFixture {
protected:
    // The assertions and the skip return from this function only, which is why the test returns
    // straight after calling it. A display that cannot start skips the test, while a window
    // manager that cannot start fails it. The display is a local, so it lives until the child has
    // finished.
    void runOnDisplay()
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1600x1000")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        runInDisplayChild(display);
    }
    // Reads the position from the store and not from the controller, so a move that was never
    // saved is noticed. A missing key is parsed as an empty string.
    Point storedPosition() const
    {
        return DesktopMusicController::parsePoint(
            store.read<QString>(DesktopMusicStore::Key::position).value_or(QString()));
    }
};

} // namespace

TEST_F(MyDeskOnX11, APointerDragMovesThePlayerByTheCommittedOffsetAndAPressOnlyChooses)
{
    // The body runs twice: the parent process stops here after starting the display, and the child
    // goes on with the real checks.
    if (!isDisplayChild())
        return runOnDisplay();
    install();
    player->setEnabled(true);
    player->placeOnDesk({400, 300}, primary());
    open(true, DeskSurface::bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 10000));
    DeskPreview& preview = desk().preview();
    DeskPreviewDragRegion* region = preview.dragRegion(DeskSurface::music);
    ASSERT_TRUE(region && region->isVisible() && region->armed());
    // xdotool moves the pointer in screen coordinates, so the region's centre is mapped to global
    // ones.
    const QPoint at = region->mapToGlobal(region->rect().center());
    const QString x = QString::number(at.x());
    const QString y = QString::number(at.y());

    ASSERT_EQ(runXClient(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("1")}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->selectedSurface() == DeskSurface::music; }, 10000));
    EXPECT_FALSE(history().canUndo());
    EXPECT_EQ(storedPosition(), (Point{400, 300}));

    const double s = preview.scale();
    QStringList drag{QStringLiteral("mousemove"), x, y, QStringLiteral("mousedown"), QStringLiteral("1")};
    // Six moves of 5 right and 2 up end at (30, -12), the offset handed to committed() below.
    for (int i = 1; i <= 6; ++i)
        drag << QStringLiteral("mousemove") << QString::number(at.x() + 5 * i) << QString::number(at.y() - 2 * i);
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), drag), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history().canUndo(); }, 10000));
    // The preview is drawn to scale, so the expected point comes from the same conversion with the
    // scale read before the drag.
    const Point expected = *DeskPreview::committed({400, 300}, QSizeF(30, -12), s);
    EXPECT_NEAR(storedPosition().x, expected.x, 0.5);
    EXPECT_NEAR(storedPosition().y, expected.y, 0.5);
    EXPECT_EQ(preview.moving(), std::nullopt);
}

} // namespace vesk::test
