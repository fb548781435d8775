// The launcher's controller on simulated keys, screens, pointer and windows, installed on the
// central model and the notch panel as the start-up installs it.
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/launcher/LauncherModel.h"
#include "app/tools/launcher/LauncherPanel.h"
#include "app/tools/launcher/LauncherSurface.h"
#include "tests/notch/PanelFixture.h"
#include "tests/support/SimulatedLauncher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>

namespace vesk::test {
namespace {

// Drives a LauncherController with simulated keys, screens, pointer and windows, and checks what
// it leaves in the window, the launcher's model and the key grab. make() builds a fresh controller
// and, unless told otherwise, installs it on a panel and the central model; the tests then call
// show, toggle or close, or press the hot key, and read the state back. The simulated parts and
// the settings belong to the fixture and outlive each controller, so what one case of a loop
// stores there is still present in the next.
constexpr quint32 space = 0x20;
const platform::keys::Chord hotKey{space, platform::keys::alt};

class LauncherControllerTest : public PanelFixture {
protected:
    // Destroys the controller while the simulated parts and the base fixture's panel and model,
    // which it was handed, are still alive.
    ~LauncherControllerTest() override { launcher.reset(); }

    LauncherController& make(bool install = true)
    {
        // The new controller is built before the assignment destroys the old one. The install
        // below comes after both, so by then only the new controller is left to take the key.
        launcher =
            std::make_unique<LauncherController>(parts.platform(clock, executor, *defaults, screens, pointer, windows));
        if (install) {
            // The panel comes first because installPanel also makes the central model that is
            // dereferenced on the next line.
            auto& panel = installPanel();
            launcher->install(panel, *model);
        }
        return *launcher;
    }

    LauncherModel& launcherModel() const { return *launcher->model(); }
    // Tells whether the busy-apps sampling runs, which should be the case only while the launcher
    // is open on its apps page.
    bool monitoring() const { return launcher->model()->load().running(); }

    SimulatedLauncher parts;
    std::unique_ptr<LauncherController> launcher;
};

TEST_F(LauncherControllerTest, ShowToggleAndCloseFromEachState)
{
    enum class Op { show, toggle, close };
    struct Case {
        const char* name;
        std::optional<LauncherPage> before; // shown on this page, or hidden
        Op op;
        // The argument given to show or toggle; the close cases carry a value here that goes
        // unused.
        LauncherPage page;
        bool shown;
        LauncherPage after;
    };
    // The two toggle cases show that the page argument counts only when toggle opens the launcher:
    // with the clipboard page open, toggle(search) hides it and leaves the page on clipboard. A
    // fresh controller starts on the search page, as the last case expects.
    const std::vector<Case> cases{
        {"show while hidden", std::nullopt, Op::show, LauncherPage::clipboard, true, LauncherPage::clipboard},
        {"show while shown switches the page", LauncherPage::search, Op::show, LauncherPage::clipboard, true,
            LauncherPage::clipboard},
        {"toggle while hidden shows", std::nullopt, Op::toggle, LauncherPage::apps, true, LauncherPage::apps},
        {"toggle while shown hides, whatever the page", LauncherPage::clipboard, Op::toggle, LauncherPage::search,
            false, LauncherPage::clipboard},
        {"close while shown", LauncherPage::apps, Op::close, LauncherPage::search, false, LauncherPage::apps},
        {"close while hidden", std::nullopt, Op::close, LauncherPage::search, false, LauncherPage::search},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& controller = make();
        if (c.before) {
            controller.show(*c.before);
            // Leaves a text behind so that the empty query expected after a show proves it was
            // cleared, even when the launcher was already open.
            launcherModel().setQuery(QStringLiteral("typed"));
        }
        // Read after the preparing show, so the tested call alone has to add one, also when it
        // merely switches the page of an open launcher.
        const int opened = launcherModel().opened();
        switch (c.op) {
        case Op::show:
            controller.show(c.page);
            break;
        case Op::toggle:
            controller.toggle(c.page);
            break;
        case Op::close:
            controller.close();
            break;
        }
        EXPECT_EQ(controller.isShown(), c.shown);
        EXPECT_EQ(launcherModel().page(), c.after);
        if (c.shown) {
            EXPECT_EQ(launcherModel().query(), QString());
            EXPECT_EQ(launcherModel().opened(), opened + 1);
            EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("Tallowmere Launcher"));
            EXPECT_EQ(controller.window()->size(), QSize(620, 440));
        }
    }
}

TEST_F(LauncherControllerTest, ThePanelFloatsOnEveryDesktopWithoutATaskbarEntry)
{
    auto& controller = make();
    controller.show(LauncherPage::search);
    const auto traits = windows.traits(*controller.window());
    EXPECT_EQ(traits.level, platform::windows::Level::floating);
    EXPECT_TRUE(traits.allDesktops);
    EXPECT_TRUE(traits.skipsTaskbar);
    EXPECT_TRUE(traits.skipsPager);
    EXPECT_TRUE(controller.window()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(controller.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The same window is shown again.
    auto* first = controller.window();
    controller.close();
    controller.show(LauncherPage::apps);
    EXPECT_EQ(controller.window(), first);
}

TEST_F(LauncherControllerTest, TheHotKeySettingDecidesTheGrab)
{
    struct Case {
        const char* name;
        std::function<void(platform::defaults::Defaults&)> store;
        bool grabbed;
    };
    // Only a stored boolean false turns the key off. An absent setting and one of the wrong type
    // both fall back to on, so the text "no" still leaves the key grabbed.
    const std::vector<Case> cases{
        {"absent", [](auto&) {}, true},
        {"false", [](auto& d) { d.setBoolean(LauncherController::hotKeyPreference, false); }, false},
        {"true", [](auto& d) { d.setBoolean(LauncherController::hotKeyPreference, true); }, true},
        {"a text", [](auto& d) { d.setText(LauncherController::hotKeyPreference, QStringLiteral("no")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's controller goes before the setting changes, so the new one alone
        // reads the value and holds the grab.
        launcher.reset();
        defaults->remove(LauncherController::hotKeyPreference);
        c.store(*defaults);
        auto& controller = make();
        EXPECT_EQ(controller.hotKeyEnabled(), c.grabbed);
        EXPECT_EQ(parts.keys.holds(hotKey), c.grabbed);
        // press reports whether a holder took the key, so a case without a grab has to return
        // false as well as leave the launcher hidden.
        EXPECT_EQ(parts.keys.press(space, platform::keys::alt), c.grabbed);
        parts.keys.release(space, platform::keys::alt);
        EXPECT_EQ(controller.isShown(), c.grabbed);
        controller.close();
    }
}

TEST_F(LauncherControllerTest, SwitchingTheHotKeyOffReleasesItAtOnceAndOnGrabsAgain)
{
    auto& controller = make();
    QSignalSpy changed(&controller, &LauncherController::hotKeyEnabledChanged);
    controller.setHotKeyEnabled(false);
    EXPECT_FALSE(parts.keys.holds(hotKey));
    // The choice is stored as well as applied, so a later start finds it.
    EXPECT_EQ(defaults->boolean(LauncherController::hotKeyPreference), false);
    EXPECT_FALSE(parts.keys.press(space, platform::keys::alt));
    EXPECT_FALSE(controller.isShown());
    controller.setHotKeyEnabled(true);
    EXPECT_TRUE(parts.keys.holds(hotKey));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(LauncherControllerTest, TheHotKeyTogglesTheSearchPageWithAnEmptyQuery)
{
    auto& controller = make();
    controller.show(LauncherPage::clipboard);
    parts.keys.press(space, platform::keys::alt);
    parts.keys.release(space, platform::keys::alt);
    EXPECT_FALSE(controller.isShown());
    // Written while the launcher is hidden; the next press has to open it with this text gone.
    launcherModel().setQuery(QStringLiteral("left over"));
    parts.keys.press(space, platform::keys::alt);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(launcherModel().page(), LauncherPage::search);
    EXPECT_EQ(launcherModel().query(), QString());
    // Space with other modifiers is not ours.
    EXPECT_FALSE(parts.keys.press(space, platform::keys::alt | platform::keys::shift));
    EXPECT_TRUE(controller.isShown());
}

TEST_F(LauncherControllerTest, ARefusedGrabIsReportedAndTheMenusStillOpenTheLauncher)
{
    // Set before make(), because the install is what tries to take the key.
    parts.keys.setHeldElsewhere(hotKey, true);
    auto& controller = make();
    EXPECT_TRUE(controller.hotKeyFailed());
    EXPECT_FALSE(parts.keys.holds(hotKey));
    controller.show(LauncherPage::search);
    EXPECT_TRUE(controller.isShown());

    // Once the other program lets go, switching the key on again takes it.
    parts.keys.setHeldElsewhere(hotKey, false);
    // The spy starts after the failed grab, so its single count is the change from failed back to
    // not failed.
    QSignalSpy failed(&controller, &LauncherController::hotKeyFailedChanged);
    // The setting was on all along, so this call changes no value. It must still try the grab
    // again and not return early because the key is already enabled.
    controller.setHotKeyEnabled(true);
    EXPECT_FALSE(controller.hotKeyFailed());
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(LauncherControllerTest, ThePanelOpensOnTheScreenUnderThePointer)
{
    const auto builtIn = platform::screens::SimulatedScreens::builtInDisplay();
    auto side = external(builtIn.frame.maxX());
    side.visibleFrame = Rect::make(side.frame.minX(), 40, 1920, 1000); // a bottom panel of 40
    screens.setDisplays({builtIn, side});
    auto& controller = make();
    struct Case {
        const char* name;
        Point pointer;
        Rect frame;
    };
    // The panel is 620 by 440, centred across the screen, with its middle at 62 percent of the
    // visible height counted from the bottom. On the side screen the lower edge is 40 + 620 - 220
    // = 440; on the built-in one it is 608.84 - 220 = 388.84, with the left edge at 756 - 310 =
    // 446.
    const std::vector<Case> cases{
        {"on the side screen", {side.frame.midX(), 500},
            Rect::make(side.frame.midX() - 310, 40 + 0.62 * 1000 - 220, 620, 440)},
        {"on the built-in screen", {10, 10}, Rect::make(756 - 310, 0.62 * 982 - 220, 620, 440)},
        {"outside every screen: the main screen", {-500, -500}, Rect::make(756 - 310, 0.62 * 982 - 220, 620, 440)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pointer.setLocation(c.pointer);
        controller.show(LauncherPage::search);
        EXPECT_EQ(controller.window()->frame(), c.frame);
        // The frame keeps its fraction, while the widget gets the same rectangle converted to Qt's
        // coordinates and rounded to whole pixels.
        EXPECT_EQ(controller.window()->geometry(), screens.space().toQt(c.frame).toRect());
    }
}

TEST_F(LauncherControllerTest, WithoutAnyScreenThePanelStaysWhereItWas)
{
    auto& controller = make();
    controller.show(LauncherPage::search);
    const Rect before = controller.window()->frame();
    // With no screen left there is nothing to place the panel on, so show must keep the old frame
    // and still open.
    screens.setDisplays({});
    controller.show(LauncherPage::search);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.window()->frame(), before);
}

TEST_F(LauncherControllerTest, EveryHidingPathStopsTheBusyAppsMonitor)
{
    struct Case {
        const char* name;
        std::function<void(LauncherController&)> hide;
    };
    const std::vector<Case> cases{
        {"Escape",
            [](LauncherController& c) {
                // Sent straight to the window, so this case does not depend on which widget has
                // the keyboard focus.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(c.window(), &escape);
            }},
        {"toggle", [](LauncherController& c) { c.toggle(LauncherPage::apps); }},
        {"close", [](LauncherController& c) { c.close(); }},
        {"the model's close, as a run calls it",
            [](LauncherController& c) {
                // The clipboard page runs its row and then closes.
                c.history().setEnabled(true);
                // The history is switched on before this copy so that the copy becomes a row;
                // without a row the run below would have nothing to perform and would not close.
                QGuiApplication::clipboard()->setText(QStringLiteral("copied"));
                c.model()->setPage(LauncherPage::clipboard);
                c.model()->run();
            }},
        {"losing the keyboard focus",
            [](LauncherController& c) {
                QWidget other;
                other.show();
                other.activateWindow();
                // activateWindow is only a request to the window system; this call moves Qt's own
                // active window, so the launcher loses its focus on a test platform too.
                QApplication::setActiveWindow(&other);
                QCoreApplication::processEvents();
                EXPECT_FALSE(c.window()->isActiveWindow());
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& controller = make();
        controller.show(LauncherPage::apps);
        // Makes the launcher the active window first, since the focus case can only take away a
        // focus that is there. The assertion below then makes sure the monitor runs, or its later
        // stop would prove nothing.
        QApplication::setActiveWindow(controller.window());
        QCoreApplication::processEvents();
        ASSERT_TRUE(monitoring());
        c.hide(controller);
        EXPECT_FALSE(controller.isShown());
        EXPECT_FALSE(monitoring());
    }
}

TEST_F(LauncherControllerTest, ASecondInstallOnlyHandsOverThePanel)
{
    auto& controller = make();
    auto* model = controller.model();
    EXPECT_EQ(parts.keys.takes(), 1);
    auto& second = makePanel();
    // The local variable above hides the fixture's member of the same name, so the central model
    // has to be reached through this.
    controller.install(second, *this->model);
    EXPECT_EQ(controller.panel(), &second);
    EXPECT_EQ(controller.model(), model);
    // Still one take: the second install neither grabs the key again nor, as the line above shows,
    // builds another launcher model.
    EXPECT_EQ(parts.keys.takes(), 1);
}

TEST_F(LauncherControllerTest, InstallStartsTheHistoryWhenItsSettingIsOn)
{
    defaults->setBoolean(ClipboardHistory::key, true);
    auto& controller = make(false);
    // The setting is already on, yet the constructor alone leaves the history off; reading it is
    // part of the install.
    EXPECT_FALSE(controller.history().enabled());
    controller.show(LauncherPage::search); // nothing to show before the install
    EXPECT_EQ(controller.window(), nullptr);
    auto& panel = installPanel();
    controller.install(panel, *model);
    EXPECT_TRUE(controller.history().enabled());
}

} // namespace
} // namespace vesk::test
