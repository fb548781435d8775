// The bar's apps module on simulated running applications and a simulated workspace: the list,
// its icons, the pins, the picker and what a click does.
#include "tests/bar/BarFixture.h"
#include "tests/support/ExpectedWarnings.h"

#include <QFileDialog>

using namespace vesk;
using namespace vesk::test;
using M = DesktopBarModule;
using platform::workspace::RunningApplication;

namespace {

// Paints a 16 by 16 pixmap in one colour. Two calls give two separate icons with different cache
// keys, which is what lets IconsComeOnceAndStay tell one icon from another.
QIcon solid(QColor color)
{
    QPixmap image(16, 16);
    image.fill(color);
    return QIcon(image);
}

// Keeps the tiles' order, so a single comparison checks which tiles are listed, in what order, and
// that none is missing or doubled.
std::vector<QString> ids(const std::vector<DesktopBarApp>& apps)
{
    std::vector<QString> out;
    for (const auto& app : apps)
        out.push_back(app.id);
    return out;
}

// Throws when the id has no tile, which fails the test with the id in the message instead of
// reading past the end. The result refers into the vector passed in, so use it within the same
// expression or while that vector is unchanged.
const DesktopBarApp& find(const std::vector<DesktopBarApp>& apps, const QString& id)
{
    const auto it = std::find_if(apps.begin(), apps.end(), [&](const auto& a) { return a.id == id; });
    if (it == apps.end())
        throw std::runtime_error("no tile for " + id.toStdString());
    return *it;
}

} // namespace

// The tests set the simulated running list and workspace, install a bar with given pins, then
// compare its tiles with what was stored. Pins and running applications meet in one list, keyed by
// id.
class BarApps : public BarFixture {
protected:
    // The record is stored before the bar is installed because the bar reads its pins when it is
    // made. Writing them there, not through pin(), lets a test begin with a list that pin() would
    // not build, such as one that repeats an id. The default modules include apps, so the list is
    // shown.
    DesktopBarController& withPins(std::vector<AppShortcut> pins, std::vector<M> modules = {M::apps, M::clock})
    {
        store(shown([&](DesktopBarConfiguration& c) {
            c.modules = modules;
            c.pins = pins;
        }));
        return installBar();
    }
};

TEST_F(BarApps, PinsComeFirstThenTheRunningByName)
{
    // The order given, the order by id and the order by name all differ. Among the unpinned,
    // "alpha" must come before "Zed", which a case-sensitive comparison would reverse, since
    // capital letters sort before small ones. The application a.desktop is both pinned and
    // running, so it takes one tile, at its pin's place.
    running.setApplications({{"c.desktop", "Zed", false}, {"d.desktop", "alpha", false}, {"a.desktop", "Aa", false}});
    auto& bar = withPins({{"b.desktop", "Bee"}, {"a.desktop", "Stored A"}});
    const auto& apps = bar.apps();
    EXPECT_EQ(ids(apps), (std::vector<QString>{"b.desktop", "a.desktop", "d.desktop", "c.desktop"}));
    // While an application runs, its own name replaces the one stored with the pin; b.desktop is
    // not running and shows the stored "Bee".
    EXPECT_EQ(find(apps, "a.desktop").name, "Aa");
    EXPECT_TRUE(find(apps, "a.desktop").isRunning);
    EXPECT_TRUE(find(apps, "a.desktop").isPinned);
    EXPECT_EQ(find(apps, "b.desktop").name, "Bee");
    EXPECT_FALSE(find(apps, "b.desktop").isRunning);
    EXPECT_FALSE(find(apps, "d.desktop").isPinned);

    // Numbers inside names compare by value.
    running.setApplications({{"f10.desktop", "File 10", false}, {"f9.desktop", "File 9", false}});
    // Compared as plain text, "File 10" would come before "File 9" because 1 sorts before 9. The
    // pin a.desktop keeps its tile although it no longer runs.
    EXPECT_EQ(ids(bar.apps()), (std::vector<QString>{"b.desktop", "a.desktop", "f9.desktop", "f10.desktop"}));
}

TEST_F(BarApps, AnActiveInstanceMarksItsTileFrontmost)
{
    auto& bar = withPins({});
    // Two instances share the id x.desktop and fold into one tile. The first is inactive and the
    // second active, so the flag has to be gathered from both, not taken from the first one met.
    running.setApplications({{"x.desktop", "X", false}, {"x.desktop", "X", true}, {"y.desktop", "Y", false}});
    ASSERT_EQ(ids(bar.apps()), (std::vector<QString>{"x.desktop", "y.desktop"}));
    EXPECT_TRUE(bar.apps()[0].isFrontmost);
    EXPECT_FALSE(bar.apps()[1].isFrontmost);
    // Ids no desktop file can carry are never listed.
    running.setApplications({{"../x.desktop", "X", true}, {"run me", "Y", false}});
    EXPECT_TRUE(bar.apps().empty());
}

TEST_F(BarApps, IconsComeOnceAndStay)
{
    running.setIcon("x.desktop", solid(Qt::red));
    running.setApplications({{"x.desktop", "X", false}});
    auto& bar = withPins({{"gone.desktop", "Gone"}});
    // Copies of a QIcon share its cache key and separately made icons do not, so an equal key
    // later proves the icon was not replaced.
    const qint64 first = find(bar.apps(), "x.desktop").icon.cacheKey();
    // A running application offering another icon keeps the one shown.
    running.setIcon("x.desktop", solid(Qt::blue));
    // The active flag changes along with the icon on offer, so the list really is different this
    // time and the red icon still has to stay.
    running.setApplications({{"x.desktop", "X", true}});
    EXPECT_EQ(find(bar.apps(), "x.desktop").icon.cacheKey(), first);
    // An application with no icon at all shows the placeholder symbol.
    EXPECT_FALSE(find(bar.apps(), "gone.desktop").icon.isNull());
    EXPECT_NE(find(bar.apps(), "gone.desktop").icon.cacheKey(), first);
}

TEST_F(BarApps, EveryNoticeRefreshesAndObserversHearEachTime)
{
    auto& bar = withPins({});
    // The spy is made after the bar is installed, so notices from the installation are not
    // counted.
    QSignalSpy changed(&bar, &DesktopBarController::appsChanged);
    running.setApplications({});
    platform::windows::ClientWindow w{5, 500};
    w.types = {"NORMAL"};
    clientWindows.setDesktop({std::nullopt, std::nullopt, {w}});
    watch.reread(); // a program launched, nothing else
    wake.screensDidWake();
    // The count is exact: a notice that refreshed twice would fail here just as a missed one
    // would. With no pins and an empty running list, the signal is still expected.
    EXPECT_EQ(changed.count(), 3);
    // Not while the bar is off or shows no apps.
    bar.setEnabled(false);
    // Cleared after switching off, so that whatever the switch itself announces is left out of the
    // count.
    changed.clear();
    running.setApplications({{"x.desktop", "X", false}});
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(BarApps, PinsAreAddedOnceRemovedWholeAndRefreshedOnce)
{
    workspace.install("x.desktop", "X");
    running.setApplications({{"x.desktop", "X", false}, {"y.desktop", "Y", false}});
    auto& bar = withPins({{"x.desktop", "X"}, {"z.desktop", "Z"}, {"x.desktop", "X again"}});
    // A stored list that repeats an id shows one tile for it.
    EXPECT_EQ(ids(bar.apps()), (std::vector<QString>{"x.desktop", "z.desktop", "y.desktop"}));

    QSignalSpy changed(&bar, &DesktopBarController::appsChanged);
    QSignalSpy edited(&bar, &DesktopBarController::userEdited);
    bar.pin(find(bar.apps(), "x.desktop"));
    EXPECT_EQ(edited.count(), 0) << "pinning a pinned id saves nothing";
    EXPECT_EQ(changed.count(), 0);

    bar.unpin(find(bar.apps(), "x.desktop"));
    EXPECT_EQ(changed.count(), 1);
    // Unpinning removes both stored entries for x.desktop, leaving one of three. Removing just the
    // first would leave "X again" and the tile would still be pinned.
    EXPECT_EQ(stored()->pins, (std::vector<AppShortcut>{{"z.desktop", "Z"}}));
    // The application still runs, so its tile moves from the pins to the running part, where X
    // sorts before Y.
    EXPECT_EQ(ids(bar.apps()), (std::vector<QString>{"z.desktop", "x.desktop", "y.desktop"}));

    bar.pin(find(bar.apps(), "y.desktop"));
    EXPECT_EQ(changed.count(), 2);
    // A new pin goes to the end of the list and stores the name its tile showed.
    EXPECT_EQ(stored()->pins, (std::vector<AppShortcut>{{"z.desktop", "Z"}, {"y.desktop", "Y"}}));
    EXPECT_TRUE(find(bar.apps(), "y.desktop").isPinned);

    // Off the bar the list still follows the pins, refreshed by the edit itself.
    bar.toggle(M::apps);
    changed.clear();
    bar.unpin(find(bar.apps(), "y.desktop"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(find(bar.apps(), "y.desktop").isPinned);
}

TEST_F(BarApps, PinsKeepTheLimitsARestoreApplies)
{
    // Exactly 32 distinct pins, so the list is full but nothing in it needs cutting, and the next
    // pin is the first one refused.
    std::vector<AppShortcut> full;
    for (int i = 0; i < 32; ++i)
        full.push_back({QStringLiteral("app%1.desktop").arg(i), QStringLiteral("App %1").arg(i)});
    running.setApplications({{"extra.desktop", "Extra", false}, {"long.desktop", QString(200, u'n'), false}});
    auto& bar = withPins(full);
    bar.pin(find(bar.apps(), "extra.desktop"));
    EXPECT_EQ(bar.issue(), "The Desktop Bar holds up to 32 pinned apps. Unpin one first.");
    EXPECT_EQ(stored()->pins.size(), 32u);
    EXPECT_FALSE(find(bar.apps(), "extra.desktop").isPinned);

    // Frees one place, so the next pin brings the count back to 32 instead of being refused.
    bar.unpin(bar.apps().front());
    bar.pin(find(bar.apps(), "long.desktop"));
    ASSERT_EQ(stored()->pins.size(), 32u);
    // The name of 200 characters is cut when it is pinned, not left for a later restore to
    // shorten.
    EXPECT_EQ(stored()->pins.back().name.size(), 80);
    // What the bar stored survives a restore unchanged.
    const auto before = bar.sceneConfiguration();
    bar.restoreConfiguration(before);
    EXPECT_EQ(bar.sceneConfiguration().pins, before.pins);
}

TEST_F(BarApps, ActivateBringsForwardOpensOrSaysWhy)
{
    workspace.install("open.desktop", "Open");
    workspace.install("broken.desktop", "Broken");
    workspace.failOpening("broken.desktop", "Failed to execute child process");
    running.setApplications({{"run.desktop", "Run", false}});
    // The missing and the broken entry carry the same name, so their two messages differ by the
    // reason alone.
    auto& bar = withPins({{"open.desktop", "Open"}, {"gone.desktop", "Firefox"}, {"broken.desktop", "Firefox"},
        {"run.desktop", "Run"}, {"/usr/bin/xterm", "Path"}});

    bar.activate(find(bar.apps(), "run.desktop"));
    EXPECT_EQ(running.activated(), std::vector<QString>{"run.desktop"});
    EXPECT_TRUE(workspace.openings().empty()) << "a running application is never opened again";
    EXPECT_EQ(bar.issue(), std::nullopt);

    bar.activate(find(bar.apps(), "open.desktop"));
    using Opening = platform::workspace::SimulatedWorkspace::Opening;
    EXPECT_EQ(workspace.openings(), (std::vector<Opening>{{"open.desktop", true}}));

    bar.activate(find(bar.apps(), "gone.desktop"));
    EXPECT_EQ(bar.issue(), "Firefox is unavailable. Reinstall it or unpin it.");
    {
        // The warning is expected for the failed opening alone, so the guard's scope ends before
        // the next activation. The system's own error text does not appear in the issue shown to
        // the user.
        ExpectedWarnings expected("vesk.bar");
        bar.activate(find(bar.apps(), "broken.desktop"));
        EXPECT_EQ(bar.issue(), "Firefox could not be opened.");
    }
    // A stored id that is a path is never opened.
    bar.activate(find(bar.apps(), "/usr/bin/xterm"));
    EXPECT_EQ(bar.issue(), "Path is unavailable. Reinstall it or unpin it.");
    // Still the one opening of open.desktop: the missing, the failing and the path entries have
    // added none.
    EXPECT_EQ(workspace.openings().size(), 1u);
}

TEST_F(BarApps, ThePickerPinsOnlyInstalledEntries)
{
    workspace.install("org.mozilla.firefox.desktop", "Firefox");
    // Neither of these two entries is installed, though one lies in the system's applications
    // folder, so the folder alone cannot decide whether a choice is accepted.
    workspace.placeEntry("/home/me/Downloads/firefox.desktop", "Firefox");
    workspace.placeEntry("/usr/share/applications/removed.desktop", "Removed");
    auto& bar = withPins({});
    bar.chooseApp();
    QFileDialog* picker = bar.picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), "Pin an application to the desktop bar");
    EXPECT_EQ(picker->labelText(QFileDialog::Accept), "Pin App");
    EXPECT_EQ(picker->nameFilters(), QStringList{"Desktop entries (*.desktop)"});
    EXPECT_TRUE(picker->isVisible());
    bar.chooseApp();
    EXPECT_EQ(bar.picker(), picker) << "an open picker is raised, not doubled";

    for (const char* path :
        {"/etc/passwd", "/home/me/Downloads/firefox.desktop", "/usr/share/applications/removed.desktop"}) {
        // Emitting the signal stands in for the user's choice. The dialog's name filter does not
        // limit what is emitted, so the bar's own check has to refuse the path.
        emit picker->fileSelected(QString::fromUtf8(path));
        EXPECT_EQ(bar.issue(), "Choose an installed application.") << path;
        EXPECT_TRUE(stored()->pins.empty()) << path;
    }
    emit picker->fileSelected("/usr/share/applications/org.mozilla.firefox.desktop");
    EXPECT_EQ(stored()->pins, (std::vector<AppShortcut>{{"org.mozilla.firefox.desktop", "Firefox"}}));
    // A successful pin also clears the issue left by the refused choices before it.
    EXPECT_EQ(bar.issue(), std::nullopt);
    ASSERT_EQ(bar.apps().size(), 1u);
    EXPECT_EQ(find(bar.apps(), "org.mozilla.firefox.desktop").name, "Firefox");
    picker->close();
    // Lets pending events run after the close, before the bar is asked whether it has let go of
    // the picker.
    settle();
    EXPECT_EQ(bar.picker(), nullptr);
}
