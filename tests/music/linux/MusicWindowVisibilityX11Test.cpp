// The visibility probe in real windows on a private X server with openbox; the checks run in a
// child process on Qt's xcb platform.
#include "app/music/MusicWindowVisibility.h"
#include "platform/windows/linux/LinuxWindows.h"

#include "tests/support/TestServers.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Starts the display and openbox, then runs the calling test again on it.
bool inDisplay()
{
    if (isDisplayChild())
        return true;
    PrivateDisplay display;
    if (!display.start(QStringLiteral("1280x800"))) {
        ADD_FAILURE() << display.error().toStdString();
        return false;
    }
    if (!display.startWindowManager())
        ADD_FAILURE() << display.error().toStdString();
    else
        runInDisplayChild(display);
    return false;
}

constexpr int patience = 10000; // for the window manager, in milliseconds

} // namespace

TEST(MusicWindowVisibilityX11, MinimisingGivesFalseRestoringTrueAndACloseFalseAtOnce)
{
    if (!inDisplay())
        return;
    platform::windows::LinuxWindows windows;
    QWidget window;
    window.resize(300, 200);
    MusicWindowVisibility probe(windows, false, &window);
    probe.setGeometry(0, 0, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.visible(); }, patience));

    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.visible(); }, patience));
    // Restored only once the window manager has taken it off the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.windowHandle()->isExposed(); }, patience));
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.visible(); }, patience));

    window.close();
    EXPECT_FALSE(probe.visible()); // before the loop turns again
}

TEST(MusicWindowVisibilityX11, ScrollingOutAndBackInAndTenLayoutsGivingOneEvaluation)
{
    if (!inDisplay())
        return;
    platform::windows::LinuxWindows windows;
    QScrollArea area;
    area.resize(300, 200);
    auto* content = new QWidget;
    content->resize(280, 2000);
    auto* probe = new MusicWindowVisibility(windows, false, content);
    probe->setGeometry(0, 0, 280, 60);
    area.setWidget(content);
    area.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->visible(); }, patience));

    area.verticalScrollBar()->setValue(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe->visible(); }, patience));
    area.verticalScrollBar()->setValue(30); // half of it shows
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->visible(); }, patience));

    QSignalSpy reports(probe, &MusicWindowVisibility::reported);
    for (int i = 0; i < 10; ++i)
        probe->resize(280 - i, 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.count(), 1);
}
