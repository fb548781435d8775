// The dashboard window's placement on a private X server with openbox: capturing and applying
// it again moves nothing, another placement moves and resizes the real window, decorations and
// all inside the screen. The checks run in a child process on Qt's xcb platform.
#include "app/desk/DeskWindowPlacement.h"
#include "app/shell/DashboardWindow.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/linux/LinuxScreens.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QRegularExpression>
#include <QWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// What xwininfo says of a window: the client's absolute position and its size.
QRect xwininfo(WId id)
{
    QString out;
    runXClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)}, &out);
    const auto field = [&out](const char* name) {
        const QRegularExpression line(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return line.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

class DashboardPlacement : public ::testing::Test {
protected:
    void runOnDisplay()
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1600x1000")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        runInDisplayChild(display);
    }
};

} // namespace

TEST_F(DashboardPlacement, ItsOwnPlacementLeavesTheWindowAndAnotherMovesIt)
{
    if (!isDisplayChild())
        return runOnDisplay();
    auto defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::LinuxScreens screens(*defaults);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screens.screens().empty(); }, 10000));
    DashboardWindow window(*defaults, screens);
    window.setGeometry(200, 150, 900, 650);
    window.show();
    // Managed: openbox has put its frame around the content.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window.windowHandle() && window.windowHandle()->isExposed()
                && window.frameGeometry() != window.geometry();
        },
        10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xwininfo(window.winId()).width() == 900; }, 10000));
    const QRect before = xwininfo(window.winId());

    const auto placement = DeskWindowPlacement::current(screens);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->size, (Size{900, 650}));
    ASSERT_TRUE(placement->anchor);
    EXPECT_EQ(placement->anchor->display, screens.screens().front().id);
    placement->apply(screens);
    QCoreApplication::processEvents();
    EXPECT_EQ(DeskWindowPlacement::current(screens), placement);
    EXPECT_EQ(xwininfo(window.winId()), before);

    // To the bottom-right of the visible frame at another size: the frame's decorations stay on it.
    const Rect visible = screens.screens().front().visibleFrame;
    const DeskWindowPlacement corner{Size{1000, 700}, DeskDisplayAnchor{screens.screens().front().id, 1, 0}};
    corner.apply(screens);
    ASSERT_TRUE(QTest::qWaitFor([&] { return xwininfo(window.winId()).size() == QSize(1000, 700); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect outer = window.frameGeometry();
            return screens.space().fromQt(QRectF(outer)).maxX() == visible.maxX()
                && screens.space().fromQt(QRectF(outer)).minY() == visible.minY();
        },
        10000))
        << "frame at " << window.frameGeometry().x() << "," << window.frameGeometry().y();
    const QRect after = xwininfo(window.winId());
    EXPECT_NE(after.topLeft(), before.topLeft());
    EXPECT_EQ(after.size(), QSize(1000, 700));
}

} // namespace vesk::test
