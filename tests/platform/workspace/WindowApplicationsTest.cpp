// Which installed entry a window belongs to, and the running applications told from the window
// manager's client list, on recorded windows.
#include "platform/windows/DesktopWatch.h"
#include "platform/windows/SimulatedClientWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "platform/workspace/WindowApplications.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

using namespace platform::workspace;
using platform::windows::ClientWindow;

namespace {

// A set of entries in which each can be reached by some clue. Only Chrome carries a window class,
// the last field, and only some entries name a program. GIMP and Inkscape both name
// /usr/bin/flatpak, so that program cannot decide between them.
std::vector<Application> installed()
{
    return {
        {"org.gnome.TextEditor.desktop", "Text Editor", "/usr/share/applications/org.gnome.TextEditor.desktop", {}, {}},
        {"org.kde.konsole.desktop", "Konsole", "/usr/share/applications/org.kde.konsole.desktop", {}, {}},
        {"google-chrome.desktop", "Google Chrome", "/usr/share/applications/google-chrome.desktop", {},
            "Google-chrome"},
        {"xterm.desktop", "XTerm", "/usr/share/applications/xterm.desktop", {"/usr/bin/xterm"}, {}},
        {"zed.desktop", "Zed", "/usr/share/applications/zed.desktop", {"/opt/zed/bin/zed"}, {}},
        {"org.gimp.GIMP.desktop", "GNU Image Manipulation Program",
            "/var/lib/flatpak/exports/share/applications/org.gimp.GIMP.desktop", {"/usr/bin/flatpak"}, {}},
        {"org.inkscape.Inkscape.desktop", "Inkscape",
            "/var/lib/flatpak/exports/share/applications/org.inkscape.Inkscape.desktop", {"/usr/bin/flatpak"}, {}},
    };
}

// Builds a mapped window of the normal type, which the tests treat as one for the taskbar. `set`
// runs last, so a test can override these defaults as well as add names.
ClientWindow window(std::uint32_t id, std::int64_t pid, std::function<void(ClientWindow&)> set = {})
{
    ClientWindow w{id, pid};
    w.types = {"NORMAL"};
    w.mapped = true;
    if (set)
        set(w);
    return w;
}

// Pid 10 runs a program one entry names, pid 11 one that two entries share, and pid 12 one that no
// entry names. The cases below also use pid 99, which is left out here on purpose: it has no known
// executable, so those windows can be told by their names only.
const std::map<std::int64_t, QString> programs{
    {10, "/opt/zed/bin/zed"}, {11, "/usr/bin/flatpak"}, {12, "/usr/lib/firefox-esr/firefox-esr"}};

std::optional<QString> executable(std::int64_t pid)
{
    const auto it = programs.find(pid);
    return it == programs.end() ? std::nullopt : std::optional<QString>(it->second);
}

} // namespace

TEST(ApplicationIndex, TellsAWindowsEntryInTheStandardsOrder)
{
    const ApplicationIndex index(installed());
    struct Case {
        const char* what;
        ClientWindow window;
        std::optional<QString> id;
    };
    const std::vector<Case> cases{
        {"the GTK application id",
            window(1, 99,
                [](auto& w) {
                    // The two clues disagree: the class points to the xterm entry. The expected id
                    // shows that the GTK id is asked before the class.
                    w.gtkApplicationID = "org.gnome.TextEditor";
                    w.wmClass = "Xterm";
                }),
            "org.gnome.TextEditor.desktop"},
        {"the KDE desktop file, with or without its suffix",
            window(2, 99, [](auto& w) { w.kdeDesktopFile = "org.kde.konsole"; }), "org.kde.konsole.desktop"},
        {"the KDE desktop file with its suffix",
            window(2, 99, [](auto& w) { w.kdeDesktopFile = "org.kde.konsole.desktop"; }), "org.kde.konsole.desktop"},
        {"StartupWMClass, exactly",
            window(3, 99,
                [](auto& w) {
                    // The class equals the entry's last field letter for letter, while the
                    // instance differs from it in case.
                    w.wmInstance = "google-chrome";
                    w.wmClass = "Google-chrome";
                }),
            "google-chrome.desktop"},
        {"the base name ignoring case",
            window(4, 99,
                [](auto& w) {
                    w.wmInstance = "xterm";
                    w.wmClass = "XTerm";
                }),
            "xterm.desktop"},
        {"the executable", window(5, 10, [](auto& w) { w.wmClass = "dev.zed.Zed-Editor"; }), "zed.desktop"},
        {"a Flatpak id the program gives",
            window(6, 11,
                [](auto& w) {
                    // The executable of pid 11 would fit two entries, so it is the id that settles
                    // on GIMP. In the next row the same pid comes without a usable id and must
                    // lead to no entry, not to the first of the two.
                    w.gtkApplicationID = "org.gimp.GIMP";
                    w.wmClass = "Gimp";
                }),
            "org.gimp.GIMP.desktop"},
        {"a Flatpak program is no one entry's", window(7, 11, [](auto& w) { w.wmClass = "Unknown"; }), std::nullopt},
        {"an id that is not installed falls through",
            window(8, 99,
                [](auto& w) {
                    // A clue without an installed entry must not end the search: the instance
                    // still leads to xterm.
                    w.gtkApplicationID = "org.example.Missing";
                    w.wmInstance = "xterm";
                }),
            "xterm.desktop"},
        {"a name that is no desktop-file id is not looked up",
            window(9, 99,
                [](auto& w) {
                    // Read as paths, the first two values would lead near the xterm entry, and the
                    // third differs from its name by a space only. None may match, and pid 99
                    // offers no executable to fall back on.
                    w.kdeDesktopFile = "../xterm";
                    w.gtkApplicationID = "xterm.desktop/..";
                    w.wmClass = "x term";
                }),
            std::nullopt},
        {"a window that maps to nothing", window(10, 12, [](auto& w) { w.wmClass = "Firefox-esr"; }), std::nullopt},
        {"a window without a process or names", ClientWindow{11, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.identify(c.window, executable), c.id) << c.what;
}

// The fixture joins simulated windows, a simulated workspace and the class under test. The order
// of the members matters: `watch` and `running` are built from the members above them, so those
// must be constructed earlier and destroyed later.
class RunningFromWindows : public ::testing::Test {
protected:
    RunningFromWindows()
    {
        // The members are already constructed when this body runs, so `running` has to notice
        // entries installed after it was built.
        workspace.install("xterm.desktop", "XTerm");
        workspace.install("zed.desktop", "Zed");
        // A name that no theme has, so the icon test can reach the fallback to the window's own
        // icon.
        workspace.setIcon("zed.desktop", "no-such-theme-icon-anywhere");
    }

    // Replaces the whole desktop and has the watch read it again, which is the step that reaches
    // `running`. The windows are listed from the bottom up, so the last one is on top.
    void show(std::vector<ClientWindow> stacking, std::optional<std::uint32_t> active)
    {
        windows.setDesktop({active, 0, std::move(stacking)});
        watch.reread();
    }

    ClientWindow xterm(std::uint32_t id, std::int64_t pid) const
    {
        return window(id, pid, [](auto& w) { w.wmClass = "XTerm"; });
    }
    // Carries an instance but no class, so the entry has to be found through the instance.
    ClientWindow zed(std::uint32_t id) const
    {
        return window(id, 40, [](auto& w) { w.wmInstance = "zed"; });
    }

    SimulatedWorkspace workspace;
    platform::windows::SimulatedClientWindows windows;
    platform::windows::SimulatedDesktopWatch watch{windows};
    // The lookup of executables finds nothing here, so in these tests windows are matched by their
    // names alone.
    WindowApplications running{watch, workspace, [](std::int64_t) { return std::nullopt; }};
};

TEST_F(RunningFromWindows, ListsTaskbarWindowsOncePerEntry)
{
    QSignalSpy changed(&running, &RunningApplications::applicationsChanged);
    auto tool = zed(30);
    // This window and the dialog below must not count. Were the tool window listed, Zed would show
    // up in the first result.
    tool.states = {"SKIP_TASKBAR"};
    auto dialog = xterm(31, 21);
    dialog.types = {"DIALOG"};
    // Windows 20 and 21 have different processes but share one entry, so they give a single
    // application. It is active because window 21 is.
    show({xterm(20, 20), tool, dialog, xterm(21, 21)}, 21);
    EXPECT_EQ(running.applications(), (std::vector<RunningApplication>{{"xterm.desktop", "XTerm", true}}));
    EXPECT_EQ(changed.count(), 1);

    // An untyped window is a normal one; a change of focus alone tells the observers.
    auto untyped = zed(32);
    untyped.types.clear();
    // Window 32 takes the focus, so XTerm stays listed but is no longer active, and Zed joins as
    // the active one. Both changes arrive in one announcement, which brings the count to 2.
    show({xterm(20, 20), untyped, xterm(21, 21)}, 32);
    EXPECT_EQ(running.applications(),
        (std::vector<RunningApplication>{{"xterm.desktop", "XTerm", false}, {"zed.desktop", "Zed", true}}));
    EXPECT_EQ(changed.count(), 2);
    show({xterm(20, 20), untyped, xterm(21, 21)}, 32);
    EXPECT_EQ(changed.count(), 2) << "an unchanged desktop announces nothing";

    // Closing the last window drops the application.
    show({xterm(20, 20), xterm(21, 21)}, 21);
    EXPECT_EQ(running.applications(), (std::vector<RunningApplication>{{"xterm.desktop", "XTerm", true}}));
}

TEST_F(RunningFromWindows, ActivatesTheTopMostWindowAndFindsIcons)
{
    // Zed has the focus, yet asking for XTerm must raise window 21, the higher of its two windows,
    // and not 20.
    show({xterm(20, 20), zed(30), xterm(21, 21)}, 30);
    EXPECT_TRUE(running.activate("xterm.desktop"));
    EXPECT_EQ(windows.activated(), std::vector<std::uint32_t>{21});
    // An id with no running window reports failure and leaves the list of activations at its one
    // entry.
    EXPECT_FALSE(running.activate("other.desktop"));
    EXPECT_EQ(windows.activated().size(), 1u);

    // An entry icon the theme lacks gives way to the window's own; none at all gives none.
    EXPECT_TRUE(running.icon("zed.desktop").isNull());
    QImage own(32, 32, QImage::Format_ARGB32);
    own.fill(Qt::green);
    // No show() follows, so the icon has to be fetched when asked for: the empty result from
    // before must not stick.
    windows.setIcon(30, own);
    EXPECT_FALSE(running.icon("zed.desktop").isNull());
    EXPECT_TRUE(running.icon("other.desktop").isNull());
}

TEST_F(RunningFromWindows, AnEntryInstalledLaterIsFoundForANewProgram)
{
    auto code = window(50, 50, [](auto& w) { w.wmClass = "code"; });
    show({code}, std::nullopt);
    EXPECT_TRUE(running.applications().empty());
    workspace.install("code.desktop", "Code");
    // A new window and a new pid stand for a second start of the program. What becomes of window
    // 50, seen before the entry was installed, is left open by this test.
    code.id = 51;
    code.pid = 51;
    show({code}, std::nullopt);
    EXPECT_EQ(running.applications(), (std::vector<RunningApplication>{{"code.desktop", "Code", false}}));
}
