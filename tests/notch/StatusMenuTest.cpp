#include "app/desk/DeskSessions.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/StatusMenu.h"
#include "app/pet/DeskCompanion.h"
#include "app/services/assistant/AssistantPanel.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/AppUpdater.h"
#include "app/tools/camera/CameraMirror.h"
#include "app/tools/pocket/DeskPocket.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/launcher/LauncherModel.h"
#include "tests/support/SimulatedLauncher.h"
#include "platform/bundle/Bundle.h"
#include "platform/updates/UpdaterHost.h"

#include "tests/notch/LayoutsFixture.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/support/MenuRows.h"

#include <QActionGroup>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>

namespace vesk::test {
namespace {

class StatusMenuTest : public LayoutsFixture {
protected:
    QuickPanelController& install()
    {
        auto& panel = installPanel();
        launcher.install(panel, *model);
        panel.commands().setLauncher(&launcher);
        panel.commands().setUpdater(&updater);
        return panel;
    }

    QMenu& menu() const
    {
        auto* status = panel->commands().statusItem()->contextMenu();
        emit status->aboutToShow();
        return *status;
    }

    // The items as one line each: "-" for a separator, "[x] " before a ticked item, "> " before a
    // submenu's title followed by its own items indented.
    static QStringList lines(const QMenu& menu, const QString& indent = {})
    {
        QStringList out;
        for (const auto* item : menu.actions()) {
            if (item->isSeparator()) {
                out << indent + QStringLiteral("-");
                continue;
            }
            if (item->menu()) {
                out << indent + QStringLiteral("> ") + shownText(*item);
                out << lines(*item->menu(), indent + QStringLiteral("  "));
                continue;
            }
            out << indent + (item->isChecked() ? QStringLiteral("[x] ") : QString()) + shownText(*item)
                    + (item->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        return out;
    }

    QAction* item(const QString& text, const QString& submenu = {}) const
    {
        const QMenu* in = &menu();
        if (!submenu.isEmpty()) {
            in = nullptr;
            for (auto* action : menu().actions()) {
                if (action->menu() && shownText(*action) == submenu)
                    in = action->menu();
            }
            if (!in)
                return nullptr;
        }
        for (auto* action : in->actions()) {
            if (shownText(*action) == text)
                return action;
        }
        return nullptr;
    }

    void trigger(const QString& text, const QString& submenu = {})
    {
        auto* action = item(text, submenu);
        ASSERT_NE(action, nullptr) << text.toStdString();
        action->trigger();
        settle();
    }

    void storeShortcuts(const QString& layout, const std::vector<AppShortcut>& items)
    {
        defaults->setData(DeskShortcuts::key, encode(std::map<QString, std::vector<AppShortcut>>{{layout, items}}));
    }

    static platform::updates::UpdaterHost updaterHost()
    {
        return {TestEnvironment::current().makeFolder(QStringLiteral("install")), {}, QStringLiteral("x86_64"), {},
            [] { return false; }, [](const QUrl&) {}};
    }

    SimulatedLauncher launcherParts;
    LauncherController launcher{launcherParts.platform(clock, executor, *defaults, screens, pointer, windows)};
    AppUpdater updater{*defaults, clock, executor, platform::bundle::Bundle::main(), updaterHost()};
};

const QStringList sessionsOfBuiltIns{
    QStringLiteral("  Music · 50 min"), QStringLiteral("  Work · 25 min"), QStringLiteral("  Laptop · 15 min")};

TEST_F(StatusMenuTest, AFreshMenuListsEveryItemInOrder)
{
    install();
    QStringList expected{QStringLiteral("Layouts (off)"), QStringLiteral("Music"), QStringLiteral("Work"),
        QStringLiteral("Laptop"), QStringLiteral("-"), QStringLiteral("[x] Manual Layout"), QStringLiteral("-"),
        QStringLiteral("Open Notch"), QStringLiteral("Ask Claude"), QStringLiteral("Camera Mirror"),
        QStringLiteral("Launcher (Alt+Space)"), QStringLiteral("Clipboard History"), QStringLiteral("Busy Apps"),
        QStringLiteral("Customize Notch…"), QStringLiteral("-"), QStringLiteral("Show Desk Pet"),
        QStringLiteral("> Desk Sessions")};
    expected << sessionsOfBuiltIns;
    expected << QStringLiteral("  -") << QStringLiteral("  Configure sessions…") << QStringLiteral("Desktop Bar…")
             << QStringLiteral("Pocket · 0 items") << QStringLiteral("Discover Tallowmere")
             << QStringLiteral("Choose a desk setup…") << QStringLiteral("Open Dashboard")
             << QStringLiteral("Check for Updates…") << QStringLiteral("Quit Tallowmere");
    EXPECT_EQ(lines(menu()), expected);
    EXPECT_EQ(panel->commands().statusItem()->toolTip(), QStringLiteral("Tallowmere Layouts"));
    EXPECT_EQ(menu().title(), QStringLiteral("Tallowmere"));
}

TEST_F(StatusMenuTest, TheMenuIsBuiltAgainFromTheStateOfEachOpening)
{
    auto& panel = install();
    NotchPresets presets = withDeepWork();
    presets.selectedID = QStringLiteral("gone");
    panel.layouts().restoreDeskPresets(presets);
    auto text = lines(menu());
    EXPECT_EQ(text.mid(0, 9),
        (QStringList{QStringLiteral("Layouts (off)"), QStringLiteral("Music"), QStringLiteral("Work"),
            QStringLiteral("Laptop"), QStringLiteral("-"), QStringLiteral("Deep Work"), QStringLiteral("-"),
            QStringLiteral("Manual Layout"), QStringLiteral("-")}));
    EXPECT_TRUE(text.contains(QStringLiteral("  Deep Work · 25 min")));

    panel.layouts().selectPreset(QStringLiteral("C1"));
    storeShortcuts(QStringLiteral("C1"),
        {{QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("Mail")},
            {QStringLiteral("mpv.desktop"), QStringLiteral("mpv")}});
    auto& again = makePanel();
    again.install(*model, [](Module) {});
    again.commands().setLauncher(&launcher);
    again.commands().setUpdater(&updater);
    again.pocket().add(QUrl(QStringLiteral("https://example.org/")));
    updater.willHandleShowingUpdate(false, platform::updates::UpdateItem{QStringLiteral("2.1"), {}, {}, {}},
        platform::updates::UpdateStage::available);
    text = lines(menu());
    EXPECT_TRUE(text.contains(QStringLiteral("[x] Deep Work")));
    const auto shortcuts = text.indexOf(QStringLiteral("> App Shortcuts"));
    ASSERT_GE(shortcuts, 0);
    EXPECT_EQ(text.mid(shortcuts + 1, 3),
        (QStringList{QStringLiteral("  Mail"), QStringLiteral("  mpv"), QStringLiteral("> Desk Sessions")}));
    EXPECT_TRUE(text.contains(QStringLiteral("Pocket · 1 items")));
    EXPECT_TRUE(text.contains(QStringLiteral("Update to 2.1…")));

    again.showForDashboardScreen();
    EXPECT_TRUE(lines(menu()).contains(QStringLiteral("Close Notch")));
}

// The launcher's item names Alt+Space only while the key is on and ours.
TEST_F(StatusMenuTest, TheLauncherItemNamesItsKeyOnlyWhileTheKeyWorks)
{
    install();
    const platform::keys::Chord altSpace{0x0020, platform::keys::alt};
    const struct {
        const char* name;
        bool on;
        bool heldElsewhere;
        const char* title;
    } cases[] = {
        {"on", true, false, "Launcher (Alt+Space)"},
        {"off", false, false, "Launcher"},
        {"refused", true, true, "Launcher"},
        {"on again", true, false, "Launcher (Alt+Space)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcherParts.keys.setHeldElsewhere(altSpace, c.heldElsewhere);
        launcher.setHotKeyEnabled(false);
        launcher.setHotKeyEnabled(c.on);
        const QStringList text = lines(menu());
        const auto at = text.indexOf(QStringLiteral("Camera Mirror"));
        ASSERT_GE(at, 0);
        EXPECT_EQ(text.value(at + 1), QString::fromUtf8(c.title));
        // The item still opens the launcher.
        trigger(QString::fromUtf8(c.title));
        EXPECT_TRUE(launcher.isShown());
        launcher.close();
    }
}

TEST_F(StatusMenuTest, EachItemReachesItsTarget)
{
    auto& panel = install();
    const QString screen = screens.mainScreen()->id;

    struct Case {
        const char* item;
        std::function<bool()> reached;
    };
    const std::vector<Case> cases{
        {"Work", [&] { return panel.layouts().presets().selectedID == QStringLiteral("work"); }},
        {"Manual Layout", [&] { return !panel.layouts().presets().selectedID; }},
        {"Open Notch", [&] { return panel.placement().isPinned(); }},
        {"Close Notch", [&] { return !panel.placement().expanded(); }},
        {"Customize Notch…", [&] { return panel.placement().editingLayout() && panel.placement().isPinned(); }},
        {"Pocket · 0 items", [&] { return panel.placement().showingPocket() && !panel.placement().editingLayout(); }},
        {"Open Dashboard", [&] { return !panel.placement().expanded() && opened.size() == 1; }},
        {"Ask Claude", [&] { return panel.commands().assistantPanel().window() != nullptr; }},
        // The panel was given no camera.
        {"Camera Mirror",
            [&] { return panel.commands().cameraMirror().message() == QStringLiteral("No camera is available."); }},
        {"Discover Tallowmere", [&] { return model->dashboardSheet() == DashboardSheet::discover; }},
        {"Choose a desk setup…", [&] { return model->dashboardSheet() == DashboardSheet::setup; }},
        {"Show Desk Pet", [&] { return panel.pet().enabled() && item(QStringLiteral("Show Desk Pet"))->isChecked(); }},
        {"Desktop Bar…", [&] { return model->dashboardSheet() == DashboardSheet::bar; }},
        {"Launcher (Alt+Space)",
            [&] { return launcher.isShown() && launcher.model()->page() == LauncherPage::search; }},
        {"Clipboard History",
            [&] { return launcher.isShown() && launcher.model()->page() == LauncherPage::clipboard; }},
        {"Busy Apps", [&] { return launcher.isShown() && launcher.model()->page() == LauncherPage::apps; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        trigger(QString::fromUtf8(c.item));
        EXPECT_TRUE(c.reached());
    }

    trigger(QStringLiteral("Configure sessions…"), QStringLiteral("Desk Sessions"));
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::sessions);
}

// The layouts are one exclusive choice, drawn as radio items; their names show as written.
TEST_F(StatusMenuTest, TheLayoutsAreRadioItemsOfOneExclusiveGroup)
{
    auto& panel = install();
    NotchPresets presets = withDeepWork();
    presets.custom.front().name = QStringLiteral("Rock & Roll");
    presets.selectedID = QStringLiteral("work");
    panel.layouts().restoreDeskPresets(presets);
    menu();
    // Opened again, the menu holds one group only, not one more per opening.
    QMenu& status = menu();
    EXPECT_EQ(status.findChildren<QActionGroup*>().size(), 1);
    const auto shown = [&status](const QString& name) { return row(status, name); };

    const QStringList layouts{QStringLiteral("Music"), QStringLiteral("Work"), QStringLiteral("Laptop"),
        QStringLiteral("Rock & Roll"), QStringLiteral("Manual Layout")};
    QActionGroup* group = shown(QStringLiteral("Work")) ? shown(QStringLiteral("Work"))->actionGroup() : nullptr;
    ASSERT_NE(group, nullptr);
    for (const QString& name : layouts) {
        SCOPED_TRACE(name.toStdString());
        auto* action = shown(name);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->actionGroup(), group);
    }
    EXPECT_TRUE(group->isExclusive());
    EXPECT_EQ(group->actions().size(), layouts.size());
    EXPECT_EQ(group->checkedAction(), shown(QStringLiteral("Work")));

    status.adjustSize();
    render(status, QStringLiteral("status-menu-layouts"), Qt::white);
    shown(QStringLiteral("Rock & Roll"))->trigger();
    settle();
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("C1"));
    EXPECT_TRUE(lines(menu()).contains(QStringLiteral("[x] Rock & Roll")));
}

TEST_F(StatusMenuTest, ADeskSessionSelectsItsLayoutAndReportsAppsThatDidNotOpen)
{
    storeShortcuts(QStringLiteral("work"),
        {{QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("Mail")},
            {QStringLiteral("mpv.desktop"), QStringLiteral("mpv")},
            {QStringLiteral("notes.desktop"), QStringLiteral("Notes")}});
    workspace.install(QStringLiteral("mpv.desktop"));
    // A stored length that is no desk-session length still reads back; the sessions never store one.
    defaults->setData(DeskSessions::key,
        encode(std::map<QString, DeskSessionRecipe>{{QStringLiteral("laptop"), DeskSessionRecipe{30, true, false}}}));
    auto& panel = install();
    model->deskSessions().save(DeskSessionRecipe{25, true, false}, QStringLiteral("work"));

    // Thirty minutes is no desk-session length: nothing starts, switches or opens.
    trigger(QStringLiteral("Laptop · 30 min"), QStringLiteral("Desk Sessions"));
    EXPECT_FALSE(model->focusCycle().progress());
    EXPECT_EQ(panel.layouts().presets().selectedID, std::nullopt);

    // The applications open in a task after the session started; a notice set meanwhile stays first.
    item(QStringLiteral("Work · 25 min"), QStringLiteral("Desk Sessions"))->trigger();
    model->deskSessions().setNotice(QStringLiteral("Kept awake."));
    EXPECT_TRUE(workspace.openings().empty());
    settle();
    ASSERT_TRUE(model->focusCycle().progress());
    EXPECT_EQ(model->focusCycle().progress()->name, QStringLiteral("Work"));
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("work"));
    EXPECT_EQ(workspace.openings(),
        (std::vector<platform::workspace::SimulatedWorkspace::Opening>{{QStringLiteral("mpv.desktop"), false}}));
    EXPECT_EQ(model->deskSessions().notice(), QStringLiteral("Kept awake. Couldn’t open Mail, Notes."));

    // While it runs the submenu pauses, resumes and ends it instead of listing layouts.
    EXPECT_EQ(lines(*item(QStringLiteral("Desk Sessions"))->menu()),
        (QStringList{QStringLiteral("Pause session"), QStringLiteral("End Work session"), QStringLiteral("-"),
            QStringLiteral("Configure sessions…")}));
    trigger(QStringLiteral("Pause session"), QStringLiteral("Desk Sessions"));
    EXPECT_FALSE(model->focusCycle().progress()->deadline);
    trigger(QStringLiteral("Resume session"), QStringLiteral("Desk Sessions"));
    EXPECT_TRUE(model->focusCycle().progress()->deadline);
    trigger(QStringLiteral("End Work session"), QStringLiteral("Desk Sessions"));
    EXPECT_FALSE(model->focusCycle().progress());

    // A session without shortcuts to open reports nothing.
    model->deskSessions().setNotice(std::nullopt);
    model->deskSessions().save(DeskSessionRecipe{50, true, false}, QStringLiteral("music"));
    trigger(QStringLiteral("Music · 50 min"), QStringLiteral("Desk Sessions"));
    EXPECT_EQ(panel.layouts().presets().selectedID, QStringLiteral("music"));
    EXPECT_EQ(model->deskSessions().notice(), std::nullopt);
}

TEST_F(StatusMenuTest, AnAppShortcutOpensItsApplicationOrSaysWhyNot)
{
    storeShortcuts(QStringLiteral("manual"),
        {{QStringLiteral("mpv.desktop"), QStringLiteral("mpv")},
            {QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("Mail")}});
    workspace.install(QStringLiteral("mpv.desktop"));
    auto& panel = install();
    QStringList alerts;
    panel.layouts().shortcuts().alert = [&alerts](
                                            const QString& title, const QString& text) { alerts << title << text; };

    trigger(QStringLiteral("mpv"), QStringLiteral("App Shortcuts"));
    EXPECT_EQ(workspace.openings(),
        (std::vector<platform::workspace::SimulatedWorkspace::Opening>{{QStringLiteral("mpv.desktop"), true}}));
    EXPECT_TRUE(alerts.isEmpty());

    trigger(QStringLiteral("Mail"), QStringLiteral("App Shortcuts"));
    EXPECT_EQ(alerts,
        (QStringList{QStringLiteral("Couldn’t open Mail"),
            QStringLiteral("Check that the application is installed. You can change this shortcut in "
                           "Tallowmere Settings.")}));
    EXPECT_EQ(workspace.openings().size(), 1u);
}

} // namespace
} // namespace vesk::test
