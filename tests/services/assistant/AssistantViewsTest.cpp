/*
 * Drives the assistant's panel window, conversation view and tile against simulated screens,
 * windows, desktop, workspace and clock, and checks what a user would see. A test first sets up a
 * service with or without a fake command-line tool, then builds a view over it, acts through the
 * service or through key and mouse events, and reads widgets back by object name. Animations and
 * layout advance only when the test moves the manual clock and flushes layout requests, so most
 * checks come after that step. An answer from the fake tool arrives in real time instead and needs
 * a running event loop. Views refer to the service and must not outlive it.
 */
#include "app/notch/QuickPanelWindow.h"
#include "app/services/assistant/AssistantAnswerText.h"
#include "app/services/assistant/AssistantConversation.h"
#include "app/services/assistant/AssistantPanel.h"
#include "app/services/assistant/AssistantService.h"
#include "app/services/assistant/AssistantStream.h"
#include "app/services/assistant/AssistantTile.h"
#include "app/services/assistant/AssistantTurnView.h"
#include "app/services/assistant/AssistantWindowView.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "tests/services/assistant/FakeClaude.h"
#include "tests/shared/design/ViewRender.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

using test::FakeClaude;
using Level = platform::windows::Level;

// The longest real wait, in milliseconds, for the fake tool to finish. The manual clock has no say
// here, and a passing run leaves as soon as the service stops being busy.
constexpr int waitMs = 30'000;

// The built-in display's notch strip: 32 points high about its middle.
const Rect notchStrip = Rect::make(756 - 100, 982 - 32, 200, 32);

// Members are destroyed in reverse order of declaration, so the panel goes before the service it
// shows, and both go before the simulated platform they were given. Keep new members in that
// order.
class AssistantViews : public testing::Test {
protected:
    // One display, 1512 points wide and 982 high, is the basis of the frames below: a window 580
    // wide centred on it starts at (1512 - 580) / 2 = 466.
    AssistantViews() { screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()}); }

    // Replaces the service on each call, so references from an earlier call dangle and any view
    // over the old service must be gone first. The loops below meet this by building their tiles
    // inside the loop body.
    AssistantService& assistantWith(std::optional<FakeClaude> fake)
    {
        // The tool is put in place or taken away before the service is built, so the service
        // starts out with the presence the test asks for. Removing a file that isn't there just
        // returns false, which is fine here.
        if (fake)
            fake->install();
        else
            QFile::remove(FakeClaude::path());
        assistant = std::make_unique<AssistantService>(&workspace, *QGuiApplication::clipboard());
        return *assistant;
    }
    // A service busy with a question whose tool is still thinking.
    AssistantService& thinking(const QString& question, std::vector<AssistantTurn> before = {})
    {
        // Earlier turns go in before the question is asked, so the new question is the last turn:
        // with one turn in `before` the conversation holds two, and with none it holds one.
        FakeClaude fake;
        fake.hold = true;
        assistantWith(fake);
        assistant->setTurns(std::move(before));
        assistant->setDraft(question);
        assistant->ask();
        return *assistant;
    }
    // Built on first use and kept, so repeated calls within a test reach the same panel and its
    // open and closing windows. Tests that build a view directly never create one.
    AssistantPanel& panel()
    {
        if (!m_panel)
            m_panel = std::make_unique<AssistantPanel>(AssistantPanel::Platform{clock, screens, windows, &desktop});
        return *m_panel;
    }
    // Brings animations and layout to rest. The first second finishes what is already running, the
    // posted layout requests of all objects are then delivered by hand, and the second advance
    // finishes movement that the new layout started, such as scrolling to the end. Only layout
    // requests are sent, so a window waiting for deferred deletion survives this call.
    void settle()
    {
        clock.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        clock.advance(1);
    }

    platform::clock::ManualClock clock;
    // Settings live in a folder made for the test. This must be declared before the screens, whose
    // initialiser dereferences it.
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(test::TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    platform::appearance::SimulatedDesktopAppearance desktop;
    platform::workspace::SimulatedWorkspace workspace;
    std::unique_ptr<AssistantService> assistant;
    std::unique_ptr<AssistantPanel> m_panel;
};

// Searches all descendants by object name and type, and gives null when there is no match,
// including when the name exists on a widget of another type.
template <typename T = QWidget>
T* named(const QWidget& root, const char* name)
{
    return root.findChild<T*>(QString::fromLatin1(name));
}

// Asks whether the widget would be visible with its window shown, so the result doesn't depend on
// the window itself being on screen. Null counts as not shown: a false result therefore covers
// both a hidden widget and one that was never created.
bool shown(const QWidget* widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

// ---- the window's place ----

TEST_F(AssistantViews, TheWindowHangsFromTheNotchOrFloatsUnderTheTopWithinTheScreen)
{
    platform::screens::Screen screen = platform::screens::SimulatedScreens::builtInDisplay();
    // The visible frame ends 27 points below the screen's top. An attached window ignores that and
    // reaches y = 982, while a floating one is placed from 955.
    screen.visibleFrame = Rect::make(0, 0, 1512, 982 - 27);
    struct Case {
        const char* name;
        std::optional<Rect> notch;
        Rect frame;
    };
    // Coordinates grow upward, so a frame's y is its bottom edge. The height is 400 plus the
    // notch's: 432 for 32 points, 440 for 40. The window is centred on the notch, then clamped:
    // the left notch has its middle at 60, which would give x = 60 - 290 = -230 and becomes 8; the
    // right one has it at 1480, giving 1190, which is cut to 1512 - 580 - 8 = 924.
    const std::vector<Case> cases{
        {"attached: 580 by 432 at 466, its top at the screen's top", notchStrip, Rect::make(466, 982 - 432, 580, 432)},
        {"floating: 580 by 400, 8 points under the visible top", std::nullopt,
            Rect::make(466, 982 - 27 - 8 - 400, 580, 400)},
        {"a notch near the left edge keeps 8 points from it", Rect::make(10, 982 - 40, 100, 40),
            Rect::make(8, 982 - 440, 580, 440)},
        {"a notch near the right edge keeps 8 points from it", Rect::make(1450, 982 - 32, 60, 32),
            Rect::make(1512 - 588, 982 - 432, 580, 432)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssistantPanel::frameFor(screen, c.notch), c.frame);
    }
}

TEST_F(AssistantViews, OpeningGrowsTheWindowOutOfAStripAndClosingShrinksAndHidesIt)
{
    AssistantService& service = assistantWith(std::nullopt);
    // With no screen named in the last argument, the window lands on the only display.
    panel().show(service, VeskFinish::graphite, notchStrip, std::nullopt);
    QuickPanelWindow* window = panel().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ask Claude"));
    EXPECT_TRUE(window->usesExplicitFrame);
    EXPECT_TRUE(window->allowsKey());
    const auto traits = windows.traits(*window);
    // An attached window sits at the status level, a floating one at the floating level, as the
    // next test checks.
    EXPECT_EQ(traits.level, Level::status);
    EXPECT_TRUE(traits.allDesktops);
    EXPECT_TRUE(traits.skipsTaskbar);
    EXPECT_TRUE(traits.skipsPager);
    EXPECT_FALSE(traits.nonActivating);
    // From the notch's 32-point strip at the top edge, opaque, to the full frame.
    EXPECT_EQ(window->frame(), Rect::make(466, 982 - 32, 580, 32));
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1);
    EXPECT_TRUE(window->isVisible());
    // Halfway through, only bounds are checked, which leaves the easing curve free to change. The
    // fixed upper edge is the exact part: the frame's y has to fall by as much as its height
    // grows.
    clock.advance(AssistantPanel::openSeconds / 2);
    EXPECT_GT(window->frame().height(), 32);
    EXPECT_LT(window->frame().height(), 432);
    EXPECT_DOUBLE_EQ(window->frame().maxY(), 982);
    // This takes the clock to one and a half times the opening time, so it also shows that the
    // frame stops at its target instead of running past it.
    clock.advance(AssistantPanel::openSeconds);
    EXPECT_EQ(window->frame(), Rect::make(466, 982 - 432, 580, 432));
    auto* view = window->findChild<AssistantWindowView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->attached());
    EXPECT_EQ(view->notchHeight(), 32);
    EXPECT_EQ(view->size(), QSize(580, 432));

    // Escape closes it: to an 8-point strip at its top, faded, then hidden and gone.
    QPointer<QuickPanelWindow> closing = window;
    QTest::keyClick(window, Qt::Key_Escape);
    // The panel lets go of the window as soon as closing starts and counts it under closing()
    // until the animation ends. That split is what lets a new window open meanwhile.
    EXPECT_EQ(panel().window(), nullptr);
    EXPECT_EQ(panel().closing(), 1u);
    // The small extra step puts the clock clearly past the end, so rounding can't leave the last
    // frame undone.
    clock.advance(AssistantPanel::closeSeconds + 0.01);
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->frame(), Rect::make(466, 982 - 8, 580, 8));
    EXPECT_DOUBLE_EQ(closing->windowOpacity(), 0);
    EXPECT_FALSE(closing->isVisible());
    EXPECT_EQ(panel().closing(), 0u);
    // Hiding doesn't destroy the window, it only schedules that. Outside an event loop the
    // deferred deletion has to be delivered by type, and only then does the guarded pointer become
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);
}

TEST_F(AssistantViews, AFloatingWindowFadesInAndShowingAgainOnlyBringsItForward)
{
    AssistantService& service = assistantWith(std::nullopt);
    panel().show(service, VeskFinish::graphite, std::nullopt, std::nullopt);
    QuickPanelWindow* window = panel().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windows.traits(*window).level, Level::floating);
    // Without a notch the strip is 8 points high and starts transparent. The simulated display's
    // visible top is 982 here, with no 27-point inset, so the strip's y is 982 - 8 - 8 = 966 and
    // the full window's is 982 - 8 - 400 = 574.
    EXPECT_EQ(window->frame(), Rect::make(466, 982 - 8 - 8, 580, 8));
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 0);
    settle();
    EXPECT_EQ(window->frame(), Rect::make(466, 982 - 8 - 400, 580, 400));
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1);
    EXPECT_FALSE(window->findChild<AssistantWindowView*>()->attached());

    // Another finish, notch or screen changes nothing but the order.
    platform::screens::Screen other = platform::screens::SimulatedScreens::builtInDisplay();
    // A second display to the right of the first. Were the window placed again, its x would move
    // past 1512.
    other.frame = Rect::make(1512, 0, 1920, 1080);
    other.visibleFrame = other.frame;
    panel().show(service, VeskFinish::monochrome, notchStrip, other);
    EXPECT_EQ(panel().window(), window);
    EXPECT_EQ(window->frame(), Rect::make(466, 982 - 8 - 400, 580, 400));
    EXPECT_EQ(ViewEnvironment::of(window).finish, VeskFinish::graphite);

    // Shown right after closing: a second window while the first still fades.
    panel().close();
    // The closing window no longer counts as open, so this builds a new one with the new finish.
    // The old raw pointer stays usable below because settle() doesn't deliver deferred deletions.
    panel().show(service, VeskFinish::monochrome, std::nullopt, std::nullopt);
    ASSERT_NE(panel().window(), nullptr);
    EXPECT_NE(panel().window(), window);
    EXPECT_EQ(panel().closing(), 1u);
    EXPECT_TRUE(window->isVisible());
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(panel().window()->isVisible());
    EXPECT_EQ(ViewEnvironment::of(panel().window()).finish, VeskFinish::monochrome);
}

TEST_F(AssistantViews, UnderReduceMotionOrWithoutACompositorTheWindowJumps)
{
    AssistantService& service = assistantWith(std::nullopt);
    // Set before the window opens, since the frame and opacity are then read without moving the
    // clock at all.
    desktop.setReduceMotion(true);
    panel().show(service, VeskFinish::graphite, std::nullopt, std::nullopt);
    ASSERT_NE(panel().window(), nullptr);
    EXPECT_EQ(panel().window()->frame(), Rect::make(466, 982 - 8 - 400, 580, 400));
    EXPECT_DOUBLE_EQ(panel().window()->windowOpacity(), 1);
    QPointer<QuickPanelWindow> first = panel().window();
    panel().close();
    // Closing hides at once too, but the object is still there to ask, as its deletion waits for
    // the event loop.
    EXPECT_FALSE(first->isVisible());

    // No compositor: only the frame moves; the window stays opaque.
    desktop.setReduceMotion(false);
    // Without a compositor a window can't be blended, so a fade from zero has no use. The height
    // still runs from 8 to 400 with the clock.
    windows.setCompositing(false);
    panel().show(service, VeskFinish::graphite, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(panel().window()->windowOpacity(), 1);
    EXPECT_EQ(panel().window()->frame().height(), 8);
    settle();
    EXPECT_EQ(panel().window()->frame().height(), 400);
}

TEST_F(AssistantViews, WithoutAnyScreenNothingOpens)
{
    AssistantService& service = assistantWith(std::nullopt);
    // Taken away after the fixture's constructor set up one display. The panel must cope with
    // having nowhere to place a window and leave window() null.
    screens.setDisplays({});
    panel().show(service, VeskFinish::graphite, std::nullopt, std::nullopt);
    EXPECT_EQ(panel().window(), nullptr);
}

// ---- the window's content ----

TEST_F(AssistantViews, TheWindowShowsTheConversationAsCardsAndFollowsTheService)
{
    AssistantService& service = assistantWith(std::nullopt);
    panel().show(service, VeskFinish::graphite, notchStrip, std::nullopt);
    settle();
    QuickPanelWindow& window = *panel().window();
    auto& view = *window.findChild<AssistantWindowView*>();
    // Whether the window becomes active depends on the platform the test runs on. The window's own
    // focus widget is set even when it is inactive, so any one of the three answers is enough.
    EXPECT_TRUE(view.field().hasFocus() || QApplication::focusWidget() == &view.field()
        || window.focusWidget() == &view.field());

    // Empty: the intro for the missing tool; no conversation buttons.
    auto* intro = named<FittedLabel>(view, "assistant-window-intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(shown(intro));
    EXPECT_TRUE(intro->text().startsWith(QStringLiteral("Claude Code isn’t installed")));
    EXPECT_FALSE(shown(named(view, "assistant-window-continue")));
    EXPECT_FALSE(shown(named(view, "assistant-window-new")));
    test::render(window, QStringLiteral("assistant-window-attached-empty-missing"), QColor(60, 70, 90));

    // Turns: cards with the question in the signal colour, a failed one in red, Markdown rendered.
    service.setTurns({AssistantTurn(QStringLiteral("What is a *word*?"),
                          QStringLiteral("A *word* is a unit.\n# Not a heading\n- a list\nSee `man 1 ls`.")),
        AssistantTurn(QStringLiteral("Sign in?"), AssistantStream::signedOutText, true)});
    settle();
    // A reference to the view's own list, so it has to be read again after a change, and its size
    // checked before a card is indexed.
    const auto& cards = view.conversation().turnViews();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_FALSE(shown(intro));
    EXPECT_TRUE(shown(named(view, "assistant-window-continue")));
    EXPECT_TRUE(shown(named(view, "assistant-window-new")));
    EXPECT_EQ(cards[0]->question().color(), signal(VeskFinish::graphite));
    // Only inline marks are rendered: the asterisks and backticks go, while the heading and list
    // marks stay as plain text and the line breaks are kept.
    EXPECT_EQ(cards[0]->answer().text(), QStringLiteral("A word is a unit.\n# Not a heading\n- a list\nSee man 1 ls."));
    const QTextCursor word = cards[0]->answer().document().find(QStringLiteral("word"));
    // A cursor reports the format of the character before it. "word" starts at position 2, so
    // position 3 reads the italic "w", while position 2 reads the space before it, which must be
    // upright.
    QTextCursor inside(word);
    inside.setPosition(word.selectionStart() + 1);
    EXPECT_TRUE(inside.charFormat().fontItalic());
    inside.setPosition(2);
    EXPECT_FALSE(inside.charFormat().fontItalic());
    // Full red with little green accepts any clear red without fixing the exact shade.
    EXPECT_EQ(cards[1]->answer().ink().red(), 255);
    EXPECT_LT(cards[1]->answer().ink().green(), 80);
    const QImage image = test::render(window, QStringLiteral("assistant-window-attached-turns"), QColor(60, 70, 90));
    // The ground is black to the top edge under the notch, the card a faint white over it.
    EXPECT_EQ(test::pixel(image, 2, 2), QColor(Qt::black));
    // Four points in from the card's corner, mapped to window coordinates. The ground is pure
    // black there, so a red value above 5 can only come from the card's own fill.
    const QPoint card = cards[0]->mapTo(&window, QPoint(4, 4));
    EXPECT_GT(test::pixel(image, card.x(), card.y()).red(), 5);

    // "Continue in Claude" opens the last question; a card's menu copies its answer.
    QMenu* menu = cards[1]->answer().makeMenu();
    // The caller owns the menu and deletes it below. The size is checked first because both
    // actions are then reached by index.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy Answer"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Continue in Claude"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AssistantStream::signedOutText);
    delete menu;

    // New conversation empties the list and gives the field the focus.
    named<QAbstractButton>(view, "assistant-window-new")->click();
    // The click empties the service's turns at once; the cards and the intro are checked after
    // layout has settled.
    EXPECT_TRUE(service.turns().empty());
    settle();
    EXPECT_TRUE(view.conversation().turnViews().empty());
    EXPECT_TRUE(shown(intro));
}

// Without the tool and without a browser, Return keeps the question in the field and the window says
// why nothing opened; once a page opens the line goes.
TEST_F(AssistantViews, TheWindowSaysWhenAPageDidNotOpenAndKeepsTheQuestion)
{
    AssistantService& service = assistantWith(std::nullopt);
    panel().show(service, VeskFinish::graphite, notchStrip, std::nullopt);
    settle();
    QuickPanelWindow& window = *panel().window();
    auto& view = *window.findChild<AssistantWindowView*>();
    EXPECT_FALSE(shown(&view.notice()));

    // Makes opening a page fail with this reason until it is set back to nullopt. The notice puts
    // the reason after a colon and ends it with a full stop.
    workspace.failURLs(QStringLiteral("No application is registered as handling this file"));
    QTest::keyClicks(&view.field(), QStringLiteral("How far is the moon?"));
    QTest::keyClick(&view.field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(view.field().text(), QStringLiteral("How far is the moon?"));
    EXPECT_TRUE(shown(&view.notice()));
    EXPECT_EQ(view.notice().text(),
        QStringLiteral("Claude on the web didn’t open: No application is registered as handling this file."));
    test::render(window, QStringLiteral("assistant-window-page-did-not-open"), QColor(60, 70, 90));

    workspace.failURLs(std::nullopt);
    // The question was kept, so a second Return is enough, with no retyping. Success then clears
    // both the field and the notice.
    QTest::keyClick(&view.field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(view.field().text(), QString());
    EXPECT_FALSE(shown(&view.notice()));
    // Return was pressed twice but one page is recorded: the failed attempt leaves no entry.
    ASSERT_EQ(workspace.openedURLs().size(), 1u);
}

TEST_F(AssistantViews, TheSendButtonFollowsTheDraftAndTheStopButtonTheRun)
{
    // The fake answers with a single streamed piece, which has to end up as the whole answer.
    AssistantService& service = assistantWith(FakeClaude(FakeClaude::delta(QStringLiteral("Thirty-two."))));
    AssistantWindowView view(service, clock, 0, false, {});
    view.resize(580, 400);
    view.show();
    auto* send = named<ControlButton>(view, "assistant-window-send");
    auto* stop = named<ControlButton>(view, "assistant-window-stop");
    struct Case {
        QString draft;
        bool enabled;
    };
    // Spaces and tabs count as nothing, but line breaks count as content: "  \t " disables the
    // button, while two line breaks enable it. Asking applies a stricter rule of its own, which is
    // why the click below adds no turn.
    for (const Case& c : {Case{QString(), false}, Case{QStringLiteral("  \t "), false},
             Case{QStringLiteral("\n\n"), true}, Case{QStringLiteral(" x "), true}}) {
        SCOPED_TRACE(c.draft.toStdString());
        service.setDraft(c.draft);
        EXPECT_EQ(send->isEnabled(), c.enabled);
    }
    // Only line breaks: enabled, yet asking does nothing.
    service.setDraft(QStringLiteral("\n\n"));
    send->click();
    EXPECT_TRUE(service.turns().empty());

    // Typed into the field, the question becomes the draft; Return asks.
    view.field().clear();
    QTest::keyClicks(&view.field(), QStringLiteral("How many teeth?"));
    EXPECT_EQ(service.draft(), QStringLiteral("How many teeth?"));
    QTest::keyClick(&view.field(), Qt::Key_Return);
    EXPECT_EQ(view.field().text(), QString());
    // Busy is set within the key press itself, so the buttons have already swapped before any
    // event loop or clock step.
    EXPECT_TRUE(service.busy());
    EXPECT_TRUE(shown(stop));
    EXPECT_FALSE(shown(send));
    settle();
    ASSERT_EQ(view.conversation().turnViews().size(), 1u);
    // The fake runs as a real process, so its output arrives only while events are processed.
    // Moving the manual clock would not bring it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.busy(); }, waitMs));
    settle();
    EXPECT_FALSE(shown(stop));
    EXPECT_TRUE(shown(send));
    EXPECT_EQ(view.conversation().turnViews()[0]->answer().turn().answer, QStringLiteral("Thirty-two."));
}

TEST_F(AssistantViews, WhileAnAnswerStreamsTheLastCardThinksThenFollowsItsText)
{
    // The earlier answer is repeated twenty times so that the list is taller than its viewport.
    // Without that there would be no scrolling to observe.
    AssistantService& service = thinking(QStringLiteral("Long?"),
        {AssistantTurn(QStringLiteral("Earlier"), QStringLiteral("A long answer that takes up room. ").repeated(20))});
    AssistantWindowView view(service, clock, 0, false, {});
    view.resize(580, 400);
    ViewEnvironment::install(view).setExplicitScheme(ColorScheme::dark);
    view.show();
    settle();
    // The same cards are read again after the turns change, so the view has to keep one card per
    // position and update it rather than show a spinner in a stale one.
    auto& cards = view.conversation().turnViews();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_TRUE(shown(&cards[1]->waiting()));
    EXPECT_FALSE(shown(&cards[1]->answer()));
    test::render(view, QStringLiteral("assistant-window-floating-thinking"), QColor(60, 70, 90));
    QScrollBar* bar = view.conversation().verticalScrollBar();
    const int before = bar->value();

    // The first piece replaces the spinner, and the list eases to the last card's end.
    std::vector<AssistantTurn> turns = service.turns();
    // The held tool sends nothing, so a streamed piece is imitated by copying the turns, filling
    // in the last answer and setting them again. The service stays busy throughout.
    turns.back().answer = QStringLiteral("Here it comes. ").repeated(30);
    service.setTurns(turns);
    settle();
    EXPECT_FALSE(shown(&cards[1]->waiting()));
    EXPECT_TRUE(shown(&cards[1]->answer()));
    EXPECT_GT(bar->value(), before);
    EXPECT_EQ(bar->value(), bar->maximum());
    test::render(view, QStringLiteral("assistant-window-floating-streaming"), QColor(60, 70, 90));
    // The last card's end sits at the bottom of the visible list.
    EXPECT_EQ(cards[1]->geometry().bottom() + 1 - bar->value(), view.conversation().viewport()->height());
    // The tool is still held, so the run is ended by hand before the view and the service go.
    service.stop();
}

// ---- the tile ----

struct Calls {
    // Counts how often a tile calls back. The lambdas capture it by reference, so it must be
    // declared before the tile and outlive it.
    int engage = 0;
    int expand = 0;
};

TEST_F(AssistantViews, TheTileSaysWhatTheToolsPresenceMeansInEachForm)
{
    struct Case {
        bool connected;
        bool compact;
        const char* name;
    };
    // Four forms in two colour schemes give eight tiles. The service is made once per form and
    // shared by both schemes.
    for (const Case& c : {Case{true, true, "compact-connected"}, Case{false, true, "compact-missing"},
             Case{true, false, "full-connected"}, Case{false, false, "full-missing"}}) {
        SCOPED_TRACE(c.name);
        AssistantService& service = assistantWith(
            c.connected ? std::optional(FakeClaude(FakeClaude::result(QStringLiteral("ok")))) : std::nullopt);
        for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
            // The host must be declared before the tile: locals are destroyed in reverse, so the
            // tile leaves its parent first. The other way round, the parent would delete a child
            // that lives on the stack.
            test::Host host(VeskFinish::graphite, scheme);
            // The compact form gets a callback that does nothing and the full form an empty
            // function. The expand button is expected only where there is something to call.
            AssistantTile tile(
                service, clock, c.compact, false, [] {}, c.compact ? [] {} : std::function<void()>(), &host.window);
            tile.resize(c.compact ? 300 : 420, c.compact ? 150 : 260);
            host.window.show();
            EXPECT_EQ(tile.field().placeholderText(),
                c.connected ? QStringLiteral("Ask Claude…") : QStringLiteral("Ask in Claude…"));
            auto* send = named<ControlButton>(tile, "assistant-send");
            EXPECT_EQ(send->symbol(), c.connected ? QStringLiteral("arrow.up") : QStringLiteral("arrow.up.right"));
            EXPECT_EQ(send->accessibleName(), c.connected ? QStringLiteral("Ask") : QStringLiteral("Ask in Claude"));
            EXPECT_FALSE(send->isEnabled());
            EXPECT_EQ(shown(named(tile, "assistant-get-claude-code")), !c.connected);
            EXPECT_EQ(shown(named(tile, "assistant-expand")), c.compact);
            EXPECT_FALSE(shown(named(tile, "assistant-new")));
            auto* footnote = named<FittedLabel>(tile, "assistant-footnote");
            // In the compact form the footnote isn't created at all, rather than hidden, hence the
            // null check before its text is read.
            EXPECT_EQ(footnote != nullptr, !c.compact);
            if (footnote) {
                EXPECT_EQ(
                    footnote->text(), c.connected ? AssistantTile::connectedFootnote : AssistantTile::missingFootnote);
            }
            const QColor ground = Finish::surface(scheme);
            test::render(tile,
                QStringLiteral("assistant-tile-%1-%2-empty")
                    .arg(QString::fromLatin1(c.name),
                        scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light")),
                ground);
            host.window.hide();
        }
    }
}

TEST_F(AssistantViews, SubmittingEngagesAsksAndExpandsOnlyForAConnectedQuestion)
{
    struct Case {
        const char* name;
        bool connected;
        bool withExpand;
        QString draft;
        bool busyFirst;
        int expands;
        std::size_t turns;
    };
    // Engaging happens once in all five cases, even for a blank draft. Expanding needs a connected
    // tool, a draft with content and a callback, but not a free service: in the busy case the
    // window opens while the single turn is still "First" and the new draft waits.
    const std::vector<Case> cases{
        {"a question in the notch opens the window", true, true, QStringLiteral("Hi"), false, 1, 1},
        {"spaces only: engage, no expand", true, true, QStringLiteral("   "), false, 0, 0},
        {"while busy: still expands, the draft stays", true, true, QStringLiteral("Next"), true, 1, 1},
        {"without the tool: the web, no window", false, true, QStringLiteral("Hi"), false, 0, 0},
        {"the dashboard never expands", true, false, QStringLiteral("Hi"), false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.busyFirst) {
            thinking(QStringLiteral("First"));
        } else if (c.connected) {
            FakeClaude fake;
            // Holding the tool keeps the run going, so the turn count is read before any answer
            // can arrive.
            fake.hold = true;
            assistantWith(fake);
        } else {
            assistantWith(std::nullopt);
        }
        Calls calls;
        AssistantTile tile(
            *assistant, clock, true, false, [&] { ++calls.engage; },
            c.withExpand ? std::function<void()>([&] { ++calls.expand; }) : std::function<void()>());
        // The workspace is shared by all cases and keeps its list, so only the difference counts.
        // The case without the tool opens one page; the last case then starts at 1 and must end at
        // 1.
        const std::size_t pages = workspace.openedURLs().size();
        assistant->setDraft(c.draft);
        tile.submit();
        EXPECT_EQ(calls.engage, 1);
        EXPECT_EQ(calls.expand, c.expands);
        EXPECT_EQ(assistant->turns().size(), c.turns);
        EXPECT_EQ(workspace.openedURLs().size() - pages, c.connected ? 0u : 1u);
        if (c.busyFirst) {
            EXPECT_EQ(assistant->draft(), c.draft);
        }
        // Ends the held run before the tile goes and before the next case replaces the service.
        assistant->stop();
    }
}

TEST_F(AssistantViews, TheTilesTurnsShowASpinnerOnlyWhileTheAnswerIsAwaited)
{
    AssistantService& service = thinking(QStringLiteral("Why is the sky blue?"));
    test::Host host(VeskFinish::graphite, ColorScheme::dark);
    Calls calls;
    AssistantTile tile(
        service, clock, true, false, [&] { ++calls.engage; }, [&] { ++calls.expand; }, &host.window);
    tile.resize(300, 150);
    host.window.show();
    settle();
    ASSERT_EQ(tile.conversation().turnViews().size(), 1u);
    // Kept through the answer's changes below, which relies on the view reusing the card for the
    // same position. It must not be used after the new conversation starts, since the turn is then
    // gone.
    AssistantTurnView& turn = *tile.conversation().turnViews()[0];
    EXPECT_TRUE(shown(&turn.waiting()));
    EXPECT_FALSE(shown(&turn.answer()));
    EXPECT_TRUE(shown(named(tile, "assistant-stop")));
    EXPECT_FALSE(shown(named(tile, "assistant-send")));
    EXPECT_TRUE(shown(named(tile, "assistant-new")));
    EXPECT_FALSE(shown(named(tile, "assistant-intro")));
    test::render(tile, QStringLiteral("assistant-tile-compact-busy-dark"), Finish::surface(ColorScheme::dark));

    // Tapping the field engages the host; the expand button opens the window.
    QTest::mouseClick(&tile.field(), Qt::LeftButton);
    EXPECT_EQ(calls.engage, 1);
    named<QAbstractButton>(tile, "assistant-expand")->click();
    EXPECT_EQ(calls.expand, 1);

    // Stopped with nothing said: an empty answer, no spinner.
    service.stop();
    settle();
    // An empty answer alone doesn't mean waiting: the text is as empty as before, and only the end
    // of the run takes the spinner away.
    EXPECT_FALSE(shown(&turn.waiting()));
    EXPECT_TRUE(shown(&turn.answer()));
    EXPECT_EQ(turn.answer().text(), QString());

    // A long answer keeps the list at its end, at once.
    std::vector<AssistantTurn> turns = service.turns();
    turns.back().answer = QStringLiteral("Light scatters off the air. ").repeated(20);
    service.setTurns(turns);
    settle();
    QScrollBar* bar = tile.conversation().verticalScrollBar();
    // Checked first because a list that fits has a maximum of 0, and being at the end would then
    // prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(turn.answer().ink(), Finish::text(ColorScheme::dark));
    test::render(tile, QStringLiteral("assistant-tile-compact-answer-dark"), Finish::surface(ColorScheme::dark));

    // New conversation: the intro is back.
    named<QAbstractButton>(tile, "assistant-new")->click();
    settle();
    EXPECT_TRUE(service.turns().empty());
    EXPECT_TRUE(shown(named(tile, "assistant-intro")));
    EXPECT_FALSE(shown(named(tile, "assistant-new")));
}

TEST_F(AssistantViews, TheTileLooksForTheToolAgainEachTimeItShowsWhileMissing)
{
    AssistantService& service = assistantWith(std::nullopt);
    test::Host host;
    AssistantTile tile(
        service, clock, true, false, [] {}, {}, &host.window);
    host.window.show();
    // The tile has already been shown once with no tool present, so a later change can only come
    // from another look.
    EXPECT_FALSE(service.connected());
    FakeClaude().install();
    // Installing the tool tells the service nothing. Hiding and showing the host makes the tile
    // look again, and the same tile then changes its placeholder and drops the install button
    // without being rebuilt.
    host.window.hide();
    host.window.show();
    EXPECT_TRUE(service.connected());
    EXPECT_EQ(tile.field().placeholderText(), QStringLiteral("Ask Claude…"));
    EXPECT_FALSE(shown(named(tile, "assistant-get-claude-code")));
}

} // namespace
} // namespace vesk
