// The commands that open, pin, toggle and close the panel, Pocket and the editor, the record's
// release, Escape, and drops on the strip and the panel.
#include "app/notch/QuickPanelHostingView.h"
#include "app/tools/pocket/DeskPocket.h"

#include "shared/AtomicFile.h"
#include "tests/notch/PanelFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

namespace vesk::test {
namespace {

using Commands = PanelFixture;

// Runs the panel's commands, Escape, drops and record releases against an installed panel, and
// reads the outcome from the placement's mode and flags, the window's frame and Pocket's entries.
// Each test installs the panel first, because strip() and window() reach through it. Drags go as
// Qt events straight to a window's hosting view, carrying data made by the helpers. hosting()
// casts without a check, so it needs a window whose content view really is a
// QuickPanelHostingView.
QuickPanelHostingView& hosting(const QuickPanelWindow& window)
{
    return *static_cast<QuickPanelHostingView*>(window.contentView());
}

// Writes real files in the test home, so the URLs point at something that exists. They are listed
// in rising order, file-0 first, which the drop test relies on when it names the entry at the
// front.
std::unique_ptr<QMimeData> files(int count)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    const QString folder = TestEnvironment::current().home();
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/file-%1.txt").arg(i);
        AtomicFile::write(path, "text");
        urls.push_back(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> text(const QString& content)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(content);
    return data;
}

// Drags the data over the view and drops it; whether the drag was accepted on entering.
bool dragAndDrop(QWidget& view, const QMimeData& data)
{
    // The event keeps only a pointer to the data. sendEvent() returns after delivery, so a
    // temporary passed by the caller lives long enough.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    if (!enter.isAccepted())
        return false;
    // Sent only after an accepted enter, as in a real drag. The result tells nothing about the
    // drop itself, so callers check its effect on the panel or Pocket.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    return true;
}

TEST_F(Commands, EachCommandMovesTheModesAsItsTableSays)
{
    using Command = std::function<void(QuickPanelController&)>;
    // One command with the mode expected after running it once from each of the three starting
    // modes.
    struct Case {
        const char* what;
        Command command;
        Mode fromCompact, fromHovering, fromPinned;
    };
    // Toggling the pin, for example, leaves a compact panel compact, pins a hovering one and sends
    // a pinned one back to hovering. The two toggles differ only from hovering, where the menu bar
    // closes the panel and the notch pins it.
    const std::vector<Case> cases{
        {"toggle from the menu bar", [](auto& p) { p.commands().toggleFromMenuBar(); }, Mode::pinned, Mode::compact,
            Mode::compact},
        {"toggle from the notch", [](auto& p) { p.commands().toggleFromNotch(); }, Mode::pinned, Mode::pinned,
            Mode::compact},
        {"toggle the pin", [](auto& p) { p.commands().togglePin(); }, Mode::compact, Mode::pinned, Mode::hovering},
        {"pin while working in a tile", [](auto& p) { p.commands().pinWhileInteracting(); }, Mode::compact,
            Mode::pinned, Mode::pinned},
        {"show Pocket", [](auto& p) { p.commands().showPocket(); }, Mode::pinned, Mode::pinned, Mode::pinned},
        {"toggle the editor", [](auto& p) { p.commands().toggleEditor(); }, Mode::compact, Mode::pinned, Mode::pinned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installPanel();
        c.command(*panel);
        EXPECT_EQ(panel->placement().mode(), c.fromCompact) << "from compact";
        // Returns to compact before the next start. Without it the mode left by the command would
        // carry over, such as pinned after the first row, and the hover would not begin from a
        // closed panel.
        panel->placement().close();
        hoverOpen();
        c.command(*panel);
        EXPECT_EQ(panel->placement().mode(), c.fromHovering) << "from hovering";
        panel->placement().close();
        panel->placement().show(std::nullopt, std::nullopt);
        c.command(*panel);
        EXPECT_EQ(panel->placement().mode(), c.fromPinned) << "from pinned";
        // Ties the window to the mode for the last start only: hidden when the command ended in
        // compact, shown otherwise.
        EXPECT_EQ(window().isVisible(), panel->placement().expanded());
    }
}

TEST_F(Commands, AHoveringPanelPinnedByTheStripStaysOnItsScreenAndUnpinnedClosesOnLeaving)
{
    installPanel();
    hoverOpen();
    const Rect where = window().frame();
    panel->commands().toggleFromNotch();
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
    EXPECT_EQ(window().frame(), where);
    pointer.setLocation({20, 20});
    // Far longer than the 0.3 seconds that suffice below, so a pending close would have fired by
    // now.
    advance(5);
    EXPECT_EQ(panel->placement().mode(), Mode::pinned) << "the pointer never closes a pinned panel";

    // The pointer is still outside from before and does not move again, so the close below has to
    // follow from unpinning and the clock alone. It is delayed, which is why the window is still
    // visible right after the toggle.
    panel->commands().togglePin();
    EXPECT_EQ(panel->placement().mode(), Mode::hovering);
    EXPECT_TRUE(window().isVisible());
    advance(0.3);
    EXPECT_EQ(panel->placement().mode(), Mode::compact) << "once hovering again it closes after the pointer left";
}

TEST_F(Commands, PocketAndTheEditorTakeTurns)
{
    installPanel();
    panel->commands().showPocket();
    EXPECT_TRUE(panel->placement().showingPocket());
    panel->commands().toggleEditor();
    EXPECT_FALSE(panel->placement().showingPocket());
    EXPECT_TRUE(panel->placement().editingLayout());
    // The editor has its own panel size, different from the 520 by 322 that Pocket gets in the
    // drop test.
    EXPECT_EQ(window().frame().size, (Size{440, 366}));
    panel->commands().togglePocket();
    EXPECT_TRUE(panel->placement().showingPocket());
    EXPECT_FALSE(panel->placement().editingLayout());
    // The second toggle only puts the shelf away; the panel stays pinned, unlike after close().
    panel->commands().togglePocket();
    EXPECT_FALSE(panel->placement().showingPocket());
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
    panel->placement().close();
    EXPECT_FALSE(panel->placement().editingLayout() || panel->placement().showingPocket());
    // The editor flag flips while closed, and the panel stays closed.
    panel->commands().toggleEditor();
    EXPECT_TRUE(panel->placement().editingLayout());
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
}

TEST_F(Commands, EscapeClosesThePinnedPanel)
{
    installPanel();
    panel->placement().show(std::nullopt, std::nullopt);
    // The key goes to the panel window, not to the strip.
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    EXPECT_FALSE(window().isVisible());
}

TEST_F(Commands, ADragOverTheStripOpensPocketAndTheDropKeepsTheFirstTwenty)
{
    installPanel();
    EXPECT_FALSE(dragAndDrop(hosting(strip()), *text(QStringLiteral("just some words"))));
    EXPECT_EQ(panel->placement().mode(), Mode::compact) << "a refused drag opens nothing";

    ASSERT_TRUE(dragAndDrop(hosting(strip()), *files(25)));
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
    EXPECT_TRUE(panel->placement().showingPocket());
    EXPECT_EQ(window().frame().size, (Size{520, 322}));
    // Of file-0 to file-24 the first twenty are kept. Each new entry goes to the front, so file-19
    // ends up there and the last five files are left out.
    ASSERT_EQ(panel->pocket().entries().size(), 20u);
    EXPECT_EQ(panel->pocket().entries().front().title, QStringLiteral("file-19.txt")) << "the last dropped is first";

    // Dragging again while the shelf shows changes nothing; a full Pocket says so, and with room a
    // link in text lands on the panel.
    const Rect where = window().frame();
    // A full Pocket still accepts the drag on entering; the refusal shows only as a message after
    // the drop.
    ASSERT_TRUE(dragAndDrop(hosting(window()), *text(QStringLiteral("  https://example.org/page  "))));
    EXPECT_EQ(window().frame(), where);
    EXPECT_EQ(panel->pocket().message(), QStringLiteral("Your Pocket holds 20 items. Remove one to make room."));
    // Going from 20 entries to 19 leaves room for exactly the one link dropped next, which is
    // stored without its surrounding spaces.
    panel->pocket().remove(panel->pocket().entries().back().id);
    ASSERT_TRUE(dragAndDrop(hosting(window()), *text(QStringLiteral("  https://example.org/page  "))));
    EXPECT_EQ(panel->pocket().entries().front().link, QStringLiteral("https://example.org/page"));
    // files() also carries file URLs, but as a URL list; the same scheme in plain text is refused
    // on entering.
    EXPECT_FALSE(dragAndDrop(hosting(window()), *text(QStringLiteral("file:///etc/passwd"))))
        << "only web links from text";
}

TEST_F(Commands, TheRecordFallsBackIntoThePanelOrToTheMissingPlayer)
{
    installPanel();
    panel->placement().show(std::nullopt, std::nullopt);
    EXPECT_FALSE(panel->releaseRecord(middle(window().frame()))) << "dropped inside the open panel";
    EXPECT_FALSE(panel->releaseRecord({20, 20})) << "no desktop player takes it";
    panel->placeRecordOnDisplay(); // without a player, nothing
    // Still pinned after both releases and the placing, so none of the three closed the panel.
    EXPECT_EQ(panel->placement().mode(), Mode::pinned);
}

TEST_F(Commands, OpenClosesThePanelAndOpensTheDashboardAtTheModule)
{
    installPanel();
    panel->placement().show(std::nullopt, std::nullopt);
    panel->open(Module::network);
    EXPECT_EQ(panel->placement().mode(), Mode::compact);
    // Comparing the whole list shows that the module was opened once and no other with it.
    EXPECT_EQ(opened, std::vector<Module>{Module::network});
}

} // namespace
} // namespace vesk::test
