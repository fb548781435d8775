// Which displays a full-screen window covers: the pure test over made-up records, and the look at
// the desktop over recorded window lists.
#include "app/pet/PetFullScreen.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/screens/VirtualNotch.h"
#include "platform/windows/SimulatedClientWindows.h"

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vesk;
using PetFullScreen::Display;
using PetFullScreen::Window;

namespace {

// A notched 1512 by 982 display at the origin and a 1920 by 1080 one to its right.
const Display notched{1, QRectF(0, 0, 1512, 982), 37};
// No inset at the top, so only a window matching the whole display can fill it from edge to edge.
const Display plain{2, QRectF(1512, 0, 1920, 1080), 0};

// By default an inactive, visible window of owner 7. The arguments come in the order the cases
// vary them, not in the order of Window's fields.
Window window(const QRectF& bounds, std::int32_t owner = 7, bool active = false, bool visible = true)
{
    return {bounds, active, owner, visible};
}

// One row of input for coveredDisplays() and the display numbers it must return. An empty set
// means that nothing is covered.
struct Case {
    const char* what;
    std::vector<Display> displays;
    std::vector<Window> windows;
    bool immersive;
    bool separateSpaces;
    std::set<std::uint32_t> covered;
};

} // namespace

TEST(PetFullScreen, CoveredDisplaysFollowTheRules)
{
    const QRectF fillsPlain = plain.bounds;
    // What remains of the notched display under its inset: 982 - 37 = 945 points, starting at y
    // 37.
    const QRectF belowInset(0, 37, 1512, 945);
    // The rows come in pairs around each limit. An edge may be off by one point but not by two. An
    // owner's strip over the inset may be at most 64 points tall, so 65 fails. A split view 0.4 *
    // 1920 = 768 points wide counts, while 0.15 * 1920 = 288 does not, and it counts only when
    // immersive. Immersive without a window covers a single display or all displays sharing
    // spaces. With separate spaces a window must show which display is meant.
    const std::vector<Case> cases{
        {"no display", {}, {window(fillsPlain)}, true, true, {}},
        {"immersive on one display, no window", {notched}, {}, true, true, {1}},
        {"immersive on two displays sharing spaces", {notched, plain}, {}, true, false, {1, 2}},
        {"immersive on two displays with separate spaces", {notched, plain}, {window(fillsPlain)}, true, true, {2}},
        {"a window exactly filling the second display", {notched, plain}, {window(fillsPlain)}, false, true, {2}},
        {"edges within one point still match", {notched, plain}, {window(fillsPlain.adjusted(1, -1, -1, 1))}, false,
            true, {2}},
        {"two points off does not", {notched, plain}, {window(fillsPlain.adjusted(2, 0, 0, 0))}, false, true, {}},
        {"a clear window covers nothing", {notched, plain}, {window(fillsPlain, 7, false, false)}, false, true, {}},
        {"below the inset with the owner's strip on top", {notched},
            {window(QRectF(0, 0, 1512, 37), 7), window(belowInset, 7)}, false, true, {1}},
        {"a strip of another owner does not count", {notched},
            {window(QRectF(0, 0, 1512, 37), 8), window(belowInset, 7)}, false, true, {}},
        {"a strip taller than 64 points does not count", {notched},
            {window(QRectF(0, 0, 1512, 65), 7), window(belowInset, 7)}, false, true, {}},
        {"below the inset without a strip, immersive and frontmost", {notched, plain}, {window(belowInset, 7, true)},
            true, true, {1}},
        {"below the inset without a strip, not frontmost", {notched, plain}, {window(belowInset, 7, false)}, true, true,
            {}},
        {"split view at 40 percent, flush left", {notched, plain}, {window(QRectF(1512, 0, 0.4 * 1920, 1080), 7, true)},
            true, true, {2}},
        {"split view at 15 percent", {notched, plain}, {window(QRectF(1512, 0, 0.15 * 1920, 1080), 7, true)}, true,
            true, {}},
        {"split view when not immersive", {notched, plain}, {window(QRectF(1512, 0, 0.4 * 1920, 1080), 7, true)}, false,
            true, {}},
        {"a window off the bottom edge", {notched, plain}, {window(fillsPlain.adjusted(0, 0, 0, -40))}, false, true,
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The function gets everything as arguments, so the rows need no screens or windows and do
        // not affect one another.
        EXPECT_EQ(PetFullScreen::coveredDisplays(c.displays, c.windows, c.immersive, c.separateSpaces), c.covered);
    }
}

namespace {

using platform::windows::ClientWindow;
using platform::windows::DesktopState;

// Two screens side by side in X's root: the built-in 1512 by 982 at 0,0 (y-up origin at its bottom
// left) and a 1920 by 1080 monitor to its right whose top is aligned with it.
class RecordedDesktop : public ::testing::Test {
protected:
    RecordedDesktop()
    {
        auto builtIn = platform::screens::SimulatedScreens::builtInDisplay();
        // The numbers 1 and 2 given to the two screens are what the expected sets below contain.
        builtIn.displayNumber = 1;
        platform::screens::Screen external;
        external.id = QStringLiteral("HDMI-1");
        external.connector = QStringLiteral("HDMI-1");
        external.displayNumber = 2;
        // y grows upwards here, so aligned tops mean -98 + 1080 = 982, the top of the built-in
        // screen.
        external.frame = vesk::Rect::make(1512, -98, 1920, 1080);
        external.visibleFrame = external.frame;
        screens.setDisplays({builtIn, external});
    }

    // An ordinary window that counts: typed NORMAL, mapped and on desktop 0. Tests start from it
    // and change one property, so a different result comes from that property alone. The frame is
    // in root coordinates, with y growing downwards.
    static ClientWindow client(std::uint32_t id, std::int64_t pid, const QRect& frame)
    {
        ClientWindow w{id, pid};
        w.types = {"NORMAL"};
        w.frame = frame;
        w.mapped = true;
        w.desktop = 0;
        return w;
    }

    // Replaces the whole recorded desktop before looking, so nothing remains from an earlier call
    // in the same test.
    std::set<std::uint32_t> covered(const DesktopState& desktop)
    {
        windows.setDesktop(desktop);
        return PetFullScreen::current(screens, windows);
    }

    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("d")));
    // Built from *defaults, which therefore has to be declared first.
    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedClientWindows windows;
    // The external screen's frame as X sees it. Its top is aligned with the built-in screen's, so
    // y is 0 here where the y-up frame has -98.
    const QRect externalInRoot{1512, 0, 1920, 1080};
};

} // namespace

TEST_F(RecordedDesktop, OnlyOrdinaryWindowsOfOtherProgramsOnThisDesktopCover)
{
    const std::int64_t own = QCoreApplication::applicationPid();
    struct Entry {
        const char* what;
        std::function<void(ClientWindow&)> change;
        bool covers;
    };
    // A missing type is treated as an ordinary window, and 0xFFFFFFFF is the value X window
    // managers use for a window on all desktops. The last two rows mark the limit for opacity: 0
    // covers nothing, while 1, the smallest step above it, already covers.
    const std::vector<Entry> entries{
        {"an ordinary window filling the monitor", [](ClientWindow&) {}, true},
        {"a window without a type", [](ClientWindow& w) { w.types.clear(); }, true},
        {"a dock", [](ClientWindow& w) { w.types = {"DOCK"}; }, false},
        {"a window not mapped", [](ClientWindow& w) { w.mapped = false; }, false},
        {"a hidden window", [](ClientWindow& w) { w.states = {"HIDDEN"}; }, false},
        {"a window kept out of the taskbar", [](ClientWindow& w) { w.states = {"SKIP_TASKBAR"}; }, false},
        {"a window on another desktop", [](ClientWindow& w) { w.desktop = 1; }, false},
        {"a window on all desktops", [](ClientWindow& w) { w.desktop = 0xFFFFFFFF; }, true},
        {"a window of this program", [own](ClientWindow& w) { w.pid = own; }, false},
        {"a fully clear window", [](ClientWindow& w) { w.opacity = 0; }, false},
        {"a slightly opaque window", [](ClientWindow& w) { w.opacity = 1; }, true},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.what);
        ClientWindow w = client(5, 900, externalInRoot);
        e.change(w);
        // No active window and desktop 0 as the current one, so coverage has to follow from the
        // window's frame and properties alone.
        EXPECT_EQ(covered({std::nullopt, 0, {w}}), e.covers ? std::set<std::uint32_t>{2} : std::set<std::uint32_t>{});
    }
}

TEST_F(RecordedDesktop, AFullScreenActiveWindowCoversItsMonitorOnly)
{
    ClientWindow video = client(5, 900, externalInRoot);
    video.states = {"FULLSCREEN"};
    const ClientWindow editor = client(6, 901, QRect(100, 100, 800, 600));
    // The active window is number 5, the video. The editor is listed before it and is too small to
    // fill either screen.
    EXPECT_EQ(covered({5, 0, {editor, video}}), (std::set<std::uint32_t>{2}));
    // With one screen the active full-screen window covers it, whatever the list holds.
    screens.setDisplays({screens.displays().front()});
    const int before = windows.reads();
    // The video's frame starts at x 1512, outside the one screen that is left, yet that screen is
    // reported. Its position therefore does not decide the result here.
    EXPECT_EQ(covered({5, 0, {editor, video}}), (std::set<std::uint32_t>{1}));
    // One look at the desktop costs a single read of the windows.
    EXPECT_EQ(windows.reads(), before + 1);
}

TEST_F(RecordedDesktop, NoScreenWithANumberReadsNothing)
{
    auto displays = screens.displays();
    // Coverage is reported by display number, and 0 counts as having none.
    for (auto& d : displays)
        d.displayNumber = 0;
    screens.setDisplays(displays);
    EXPECT_TRUE(covered({std::nullopt, 0, {client(5, 900, externalInRoot)}}).empty());
    // The window would fill the external screen, but the look ends before the windows are asked
    // for.
    EXPECT_EQ(windows.reads(), 0);
}
