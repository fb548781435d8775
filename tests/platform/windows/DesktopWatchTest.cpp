// The workspace notifications told from two readings of the desktop.
#include "platform/windows/DesktopWatch.h"
#include "platform/windows/SimulatedClientWindows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform::windows;

namespace {

// Sets only the id, the program and the states. The other fields, the frame among them, keep their
// defaults, so a row that needs another frame has to change it afterwards.
ClientWindow window(std::uint32_t id, std::int64_t pid, std::vector<QByteArray> states = {})
{
    ClientWindow w{id, pid};
    w.states = std::move(states);
    return w;
}

// Two programs: 10 with windows 1 and 2, 20 with window 3; window 1 active, desktop 0.
DesktopState start()
{
    return {1, 0, {window(1, 10), window(2, 10), window(3, 20)}};
}

// One row of the table: the desktop that follows start(), and for each of the five signals whether
// it must come exactly once or not at all. Rows are filled by position, so reordering these flags
// would silently change what each row expects.
struct Change {
    const char* what;
    DesktopState next;
    bool activated, launched, terminated, desktop, presentation;
};

} // namespace

TEST(DesktopWatch, EachChangeOfTheDesktopGivesItsNotices)
{
    // Programs are told apart by the second number of a window. Activating window 2 stays within
    // program 10 and gives only a presentation notice, while window 3 belongs to 20 and gives an
    // activation too. Likewise window 4 brings the new program 30, but window 5 belongs to 20,
    // which is already there.
    const std::vector<Change> changes{
        {"nothing", start(), false, false, false, false, false},
        {"the other window of the same program is activated", {2, 0, start().stacking}, false, false, false, false,
            true},
        {"another program is activated", {3, 0, start().stacking}, true, false, false, false, true},
        {"a new program shows a window", {1, 0, {window(1, 10), window(2, 10), window(3, 20), window(4, 30)}}, false,
            true, false, false, true},
        {"a program opens a second window", {1, 0, {window(1, 10), window(2, 10), window(3, 20), window(5, 20)}}, false,
            false, false, false, true},
        {"a program's last window goes", {1, 0, {window(1, 10), window(2, 10)}}, false, false, true, false, true},
        {"one program goes as another comes", {1, 0, {window(1, 10), window(2, 10), window(6, 40)}}, false, true, true,
            false, true},
        {"the desktop changes", {1, 1, start().stacking}, false, false, false, true, false},
        {"the stacking order changes", {1, 0, {window(3, 20), window(1, 10), window(2, 10)}}, false, false, false,
            false, true},
        {"a window goes full screen", {1, 0, {window(1, 10), window(2, 10), window(3, 20, {"FULLSCREEN"})}}, false,
            false, false, false, true},
        {"a window moves without changing its states",
            [] {
                DesktopState s = start();
                s.stacking[0].frame = QRect(5, 5, 100, 100);
                return s;
            }(),
            false, false, false, false, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        SimulatedClientWindows windows;
        // Set before the watch is made, so that its first reread() has start() to compare with.
        windows.setDesktop(start());
        SimulatedDesktopWatch watch(windows);
        QSignalSpy activated(&watch, &DesktopWatch::applicationActivated);
        QSignalSpy launched(&watch, &DesktopWatch::applicationLaunched);
        QSignalSpy terminated(&watch, &DesktopWatch::applicationTerminated);
        QSignalSpy desktop(&watch, &DesktopWatch::desktopChanged);
        QSignalSpy presentation(&watch, &DesktopWatch::presentationChanged);
        windows.setDesktop(change.next);
        watch.reread();
        EXPECT_EQ(activated.count(), change.activated ? 1 : 0);
        EXPECT_EQ(launched.count(), change.launched ? 1 : 0);
        EXPECT_EQ(terminated.count(), change.terminated ? 1 : 0);
        EXPECT_EQ(desktop.count(), change.desktop ? 1 : 0);
        EXPECT_EQ(presentation.count(), change.presentation ? 1 : 0);
        // Holds for the moved window too: its new frame is taken into the state although no signal
        // tells of it.
        EXPECT_EQ(watch.state(), change.next);
        // The next reading compares against this one, not against the start.
        watch.reread();
        // If the watch still compared with start(), a row that expects a presentation notice would
        // count 2 here.
        EXPECT_EQ(presentation.count(), change.presentation ? 1 : 0);
    }
}
