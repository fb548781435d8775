/*
 * Checks how wishes for a window are recorded, applied, signalled and forgotten, mostly on
 * SimulatedWindows, where the tests set the compositor and the covered state by hand. Wishes go in
 * through the setters and are read back from traits(), applied(), the widget's mask or the
 * signals. The outline and visibility tests are sequences in which each step starts from the state
 * the one before left. The last two tests turn to which backend makeWindows() picks and to what
 * LinuxWindows does without X11.
 */
#include "platform/services/Services.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/windows/linux/LinuxWindows.h"

#include "shared/Json.h"
#include "tests/support/XWindows.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::windows;

TEST(Windows, RecordsEachWishAndAppliesTheWholeSetOnlyWhenItChanges)
{
    SimulatedWindows windows;
    QWidget panel;
    QWidget strip;
    // A window nobody has asked anything for reads as the default traits.
    EXPECT_EQ(windows.traits(panel), WindowTraits{});

    windows.setLevel(panel, Level::floating);
    windows.setAllDesktops(panel, true);
    windows.setSkipsTaskbar(panel, true);
    windows.setSkipsPager(panel, true);
    windows.setNonActivating(panel, true);
    windows.setLevel(panel, Level::floating); // the same again: nothing to apply
    windows.setLevel(strip, Level::status);

    const WindowTraits expected{Level::floating, true, true, true, true};
    EXPECT_EQ(windows.traits(panel), expected);
    // Each entry is the whole set as it stood after one change. Six calls were made for the panel
    // and one repeated the level, which leaves five: the first holds the level alone, the last
    // everything.
    const auto applied = windows.applied(panel);
    ASSERT_EQ(applied.size(), 5u);
    EXPECT_EQ(applied.front(), (WindowTraits{Level::floating, false, false, false, false}));
    EXPECT_EQ(applied.back(), expected);
    EXPECT_EQ(windows.traits(strip).level, Level::status);
    EXPECT_EQ(windows.applied(strip).size(), 1u);
}

TEST(Windows, ForgetsAWindowWhenItIsDestroyed)
{
    SimulatedWindows windows;
    // Held by pointer so that it can be destroyed while the backend lives on.
    auto first = std::make_unique<QWidget>();
    windows.setLevel(*first, Level::popUp);
    first.reset();
    // A new window, even at the same address, starts with nothing asked.
    QWidget second;
    EXPECT_EQ(windows.traits(second), WindowTraits{});
    windows.setSkipsTaskbar(second, true);
    // Only the taskbar wish is set; the level is normal and not the popUp asked for the destroyed
    // window.
    EXPECT_EQ(windows.traits(second), (WindowTraits{Level::normal, false, true, false, false}));
}

TEST(Windows, AnOutlineCutsTheWindowOnlyWhileNoCompositorRunsAndFollowsItsSize)
{
    SimulatedWindows windows;
    QWidget panel;
    panel.resize(200, 100);
    panel.show();
    windows.setOutline(panel, [](const QSizeF& size) {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(), size), 20, 20);
        return path;
    });
    EXPECT_TRUE(panel.mask().isEmpty()) << "a compositor runs from the start";

    QSignalSpy changed(&windows, &Windows::compositingChanged);
    windows.setCompositing(false);
    windows.setCompositing(false);
    // The second call changes nothing, so it must not signal.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(windows.compositing());
    EXPECT_EQ(panel.mask().boundingRect(), QRect(0, 0, 200, 100));
    // (1, 1) lies about 26 pixels from the corner's centre at (20, 20), beyond the radius of 20,
    // and is cut. The two points after it are on straight edges and stay.
    EXPECT_FALSE(panel.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(panel.mask().contains(QPoint(100, 0)));
    EXPECT_TRUE(panel.mask().contains(QPoint(0, 50)));
    const int corners = vesk::test::cutArea(panel.mask(), panel.size());
    panel.resize(300, 150);
    // The mask has followed the resize by the time resize() returns; nothing is awaited here.
    EXPECT_EQ(panel.mask().boundingRect(), QRect(0, 0, 300, 150));
    EXPECT_NEAR(vesk::test::cutArea(panel.mask(), panel.size()), corners, 8) << "the corners keep their radius";

    windows.setCompositing(true);
    EXPECT_TRUE(panel.mask().isEmpty());
    // Brings the mask back first, so that its absence after the next call is due to the dropped
    // outline and not to the compositor.
    windows.setCompositing(false);
    windows.setOutline(panel, {});
    EXPECT_TRUE(panel.mask().isEmpty());
    panel.resize(320, 160);
    EXPECT_TRUE(panel.mask().isEmpty()) << "a dropped outline no longer follows the size";
}

TEST(Windows, AWatchedWindowReportsShowingMinimisingAndClosing)
{
    SimulatedWindows windows;
    QWidget window;
    QWidget other;
    std::vector<bool> seen;
    int closings = 0;
    // isSeen() is read inside the handler, so the new state must already be in place when the
    // signal is sent. A signal for `other` would fail the comparison.
    QObject::connect(&windows, &Windows::visibilityChanged, [&](QWidget* w) {
        EXPECT_EQ(w, &window);
        seen.push_back(windows.isSeen(window));
    });
    QObject::connect(&windows, &Windows::closing, [&](QWidget* w) { closings += w == &window; });
    windows.watchVisibility(window);
    windows.watchVisibility(window); // once is enough
    other.show();                    // not watched: silent
    EXPECT_FALSE(windows.isSeen(window));

    window.show();
    // Besides waiting for the window, this makes sure a signal has had time to arrive: back()
    // needs at least one entry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(seen.back(), true);
    window.showMinimized();
    EXPECT_EQ(seen.back(), false);
    window.showNormal();
    EXPECT_EQ(seen.back(), true);
    // A set value overrides what the window's own state says; std::nullopt lifts it, and the
    // window, still shown, counts as seen again.
    windows.setSeen(window, false); // covered
    EXPECT_EQ(seen.back(), false);
    windows.setSeen(window, std::nullopt);
    EXPECT_EQ(seen.back(), true);
    EXPECT_EQ(closings, 0);
    window.close();
    // One closing, although the window was put under watch twice.
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(seen.back(), false);
}

TEST(Windows, LevelsHaveTheirNamesInOrder)
{
    EXPECT_LT(Level::below, Level::normal);
    EXPECT_LT(Level::floating, Level::status);
    EXPECT_LT(Level::status, Level::popUp);
    EXPECT_EQ(vesk::fromRaw<Level>("popUp"), Level::popUp);
    EXPECT_EQ(vesk::rawValue(Level::floating), "floating");
}

TEST(WindowsFactory, SimulatesOnlyWhenAsked)
{
    EXPECT_TRUE(dynamic_cast<SimulatedWindows*>(makeWindows(platform::Services(QStringLiteral("all"))).get()));
    // "screens" does not name the windows, so the real backend is made. The returned pointer is a
    // temporary that lives until the end of the statement, long enough for the cast to be tested.
    EXPECT_TRUE(dynamic_cast<LinuxWindows*>(makeWindows(platform::Services(QStringLiteral("screens"))).get()));
}

TEST(LinuxWindows, OutsideX11OnlyTheNonActivatingHintApplies)
{
    // The tests' own platform is offscreen: nothing to ask of a window manager, and no failure.
    LinuxWindows windows;
    QWidget window;
    windows.setNonActivating(window, true);
    windows.setLevel(window, Level::status);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    // The level is still recorded, though there is no window manager to pass it to.
    EXPECT_EQ(windows.traits(window).level, Level::status);
    window.show();
    // Taken back while the window is shown, and the attribute follows at once.
    windows.setNonActivating(window, false);
    EXPECT_FALSE(window.testAttribute(Qt::WA_ShowWithoutActivating));
}
