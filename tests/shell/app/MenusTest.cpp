/*
 * Drives the shell's menus through their QActions and checks the effect on the model, the notch
 * panel, the launcher, the music player and the updater. The fixture launches the simulated shell,
 * builds a menu bar on a bare host widget and looks up menus and items by their visible text.
 * Tests trigger an item, let the event loop settle and read the state behind it. Some go the other
 * way, changing a controller and expecting the item to follow. Settings and quit only raise
 * counters.
 */
#include "tests/shell/app/ShellFixture.h"

#include "app/notch/NotchPresetPicker.h"
#include "app/shell/VeskCommands.h"
#include "app/tools/launcher/LauncherModel.h"
#include "platform/updates/UpdateItem.h"

#include <QMenu>
#include <QMenuBar>

namespace vesk::test {
namespace {

class Menus : public ShellFixture {
protected:
    Menus()
    {
        // Set before the launch, so that a window the lifecycle makes can already ask for its menu
        // bar. The bar under test hangs on the host widget and needs no dashboard.
        lifecycle->commands = [this](QWidget& window) { return commands.menuBar(window); };
        launch(true);
        bar = commands.menuBar(host);
    }

    // Gives null for an unknown title. The item helpers use the menu unchecked, so tests must pass
    // a title that exists.
    QMenu* menu(const QString& title) const
    {
        for (auto* action : bar->actions()) {
            if (action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    // Takes the first exact match, so the single "…" character in a label has to be written the
    // same way.
    static QAction* item(QMenu* menu, const QString& text)
    {
        for (auto* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Flattens a menu into pairs of text and shortcut, with a dash for separators. PortableText
    // keeps the shortcuts the same in every locale.
    static std::vector<std::pair<QString, QString>> items(QMenu* menu)
    {
        std::vector<std::pair<QString, QString>> out;
        for (auto* action : menu->actions())
            out.emplace_back(action->isSeparator() ? QStringLiteral("—") : action->text(),
                action->shortcut().toString(QKeySequence::PortableText));
        return out;
    }

    // A failed lookup ends only this helper, and the calling test goes on to its own checks. The
    // enabled check matters because trigger() does nothing on a disabled action.
    void choose(const QString& menuTitle, const QString& text)
    {
        auto* action = item(menu(menuTitle), text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        settle();
    }

    int quits = 0;
    int settingsShown = 0;
    // Holds plain pointers to objects owned by the base fixture. Members of this class are
    // destroyed before the base's destructor runs, so the commands are gone before the panel and
    // the player.
    VeskCommands commands{VeskCommands::Targets{model.get(), panel.get(), player.get(), launcher, updater,
        [this] { ++settingsShown; }, [this] { ++quits; }, executor}};
    QWidget host;
    QMenuBar* bar = nullptr;
};

TEST_F(Menus, TheMenusHoldTheirItemsInOrderWithCtrlShortcuts)
{
    std::vector<QString> titles;
    for (auto* action : bar->actions())
        titles.push_back(action->text());
    EXPECT_EQ(titles,
        (std::vector<QString>{QStringLiteral("Tallowmere"), QStringLiteral("Notch"), QStringLiteral("Instruments"),
            QStringLiteral("Help")}));

    using Items = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(items(menu(QStringLiteral("Tallowmere"))),
        (Items{{QStringLiteral("Check for Updates…"), {}}, {QStringLiteral("—"), {}},
            {QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")}, {QStringLiteral("—"), {}},
            {QStringLiteral("Quit Tallowmere"), QStringLiteral("Ctrl+Q")}}));
    EXPECT_EQ(items(menu(QStringLiteral("Notch"))),
        (Items{{QStringLiteral("Open Notch"), QStringLiteral("Ctrl+Shift+P")}, {QStringLiteral("Show Launcher"), {}},
            {QStringLiteral("Layouts"), {}}, {QStringLiteral("Enable Notch"), {}},
            {QStringLiteral("Desktop Music"), {}}, {QStringLiteral("—"), {}}, {QStringLiteral("Open Dashboard"), {}}}));
    EXPECT_EQ(items(menu(QStringLiteral("Help"))),
        (Items{{QStringLiteral("Welcome Tour"), {}}, {QStringLiteral("Discover Tallowmere"), {}}}));

    // One item per module in its order, Ctrl and the position's digit for the first nine.
    Items instruments;
    // Counts from 1: the first module gets Ctrl+1, the ninth Ctrl+9, and the tenth and later ones
    // none.
    int position = 1;
    for (const auto module : modules::allCases) {
        instruments.emplace_back(title(module), position <= 9 ? QStringLiteral("Ctrl+%1").arg(position) : QString());
        ++position;
    }
    instruments.emplace_back(QStringLiteral("—"), QString());
    instruments.emplace_back(QStringLiteral("Refresh Readings"), QStringLiteral("Ctrl+R"));
    EXPECT_EQ(items(menu(QStringLiteral("Instruments"))), instruments);
    // The expected list is built from the same module order as the menu, so it would follow any
    // reordering. These two literals pin the fourth and the fourteenth entry.
    EXPECT_EQ(instruments[3].first, QStringLiteral("Network"));
    EXPECT_EQ(instruments[13].first, QStringLiteral("Ask Claude"));
}

TEST_F(Menus, InstrumentsSelectWithoutOpeningAndRefreshRunsAFullRefresh)
{
    choose(QStringLiteral("Instruments"), QStringLiteral("Network"));
    EXPECT_EQ(model->module(), Module::network);
    // No window was made at all, so choosing an instrument changes the selection and leaves the
    // dashboard closed.
    EXPECT_EQ(window(), nullptr);

    ASSERT_FALSE(model->lastUpdate());
    choose(QStringLiteral("Instruments"), QStringLiteral("Refresh Readings"));
    EXPECT_TRUE(model->lastUpdate());
    EXPECT_EQ(window(), nullptr);
}

TEST_F(Menus, NotchAndHelpItemsActThroughTheNotchPanel)
{
    choose(QStringLiteral("Notch"), QStringLiteral("Open Notch"));
    EXPECT_EQ(panel->placement().mode(), QuickPanelController::Mode::pinned);

    // Moves the selection off the overview first, so that finding it there afterwards shows Open
    // Dashboard has set it.
    model->select(Module::cpu);
    choose(QStringLiteral("Notch"), QStringLiteral("Open Dashboard"));
    EXPECT_EQ(panel->placement().mode(), QuickPanelController::Mode::compact);
    EXPECT_TRUE(dashboardShown());
    EXPECT_EQ(model->module(), Module::overview);

    choose(QStringLiteral("Notch"), QStringLiteral("Show Launcher"));
    EXPECT_TRUE(launcher.isShown());
    EXPECT_EQ(launcher.model()->page(), LauncherPage::search);

    // The tour opens over the dashboard at any time, also after the starter offer is done.
    choose(QStringLiteral("Help"), QStringLiteral("Welcome Tour"));
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::welcome);

    choose(QStringLiteral("Help"), QStringLiteral("Discover Tallowmere"));
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::discover);

    choose(QStringLiteral("Tallowmere"), QStringLiteral("Settings…"));
    choose(QStringLiteral("Tallowmere"), QStringLiteral("Quit Tallowmere"));
    // Exactly one each, so no earlier item in this test reached either callback.
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(Menus, SwitchesShowTheControllersAndWriteThroughThem)
{
    auto* notch = item(menu(QStringLiteral("Notch")), QStringLiteral("Enable Notch"));
    EXPECT_TRUE(notch->isChecked());
    // Triggering a checkable action flips its own tick first. The checks then cover both
    // directions: from the item to the controller and its saved setting, and from the controller
    // back to the item.
    notch->trigger();
    EXPECT_FALSE(panel->showsNotchTab());
    EXPECT_EQ(defaults->boolean(NotchPlacement::showsNotchTabKey), false);
    panel->setNotchEnabled(true);
    EXPECT_TRUE(notch->isChecked());

    auto* music = item(menu(QStringLiteral("Notch")), QStringLiteral("Desktop Music"));
    EXPECT_FALSE(music->isChecked());
    music->trigger();
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(music->isChecked());
    EXPECT_EQ(store.read<bool>(DesktopMusicStore::Key::enabled), true);

    // A store that cannot be written leaves the switch on, with the controller's issue.
    QFile::remove(*store.file(DesktopMusicStore::Key::enabled));
    // A plain file takes the folder's place, so the next save can neither use the folder nor
    // create it again.
    QDir(*store.folder()).removeRecursively();
    QFile blocker(*store.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::ExpectedWarnings logged("vesk.desktop-music");
    music->trigger();
    EXPECT_TRUE(player->enabled());
    // The trigger had already cleared the tick, so a ticked item here means the menu was set back
    // to match the controller.
    EXPECT_TRUE(music->isChecked());
    EXPECT_EQ(player->issue(), DesktopMusicController::saveIssue);
}

TEST_F(Menus, LayoutsListTheNotchLayoutsThenManualAndChooseByHand)
{
    auto* layouts = item(menu(QStringLiteral("Notch")), QStringLiteral("Layouts"))->menu();
    ASSERT_NE(layouts, nullptr);
    std::vector<QString> names;
    QString checked;
    for (auto* action : layouts->actions()) {
        // The heading checked below is the first entry yet does not appear among the names, so it
        // is itself a separator that carries text.
        if (action->isSeparator())
            continue;
        names.push_back(action->text());
        if (action->isChecked())
            checked = action->text();
    }
    EXPECT_EQ(layouts->actions().front()->text(), NotchPresetPicker::title);
    EXPECT_EQ(names,
        (std::vector<QString>{QStringLiteral("Music"), QStringLiteral("Work"), QStringLiteral("Laptop"),
            QStringLiteral("Manual Layout")}));
    // With no preset selected at the start, Manual Layout must carry the tick.
    EXPECT_EQ(checked,
        panel->layouts().presets().selected() ? panel->layouts().presets().selected()->name
                                              : QStringLiteral("Manual Layout"));

    item(layouts, QStringLiteral("Work"))->trigger();
    settle();
    EXPECT_EQ(panel->layouts().presets().selectedID, QStringLiteral("work"));
    EXPECT_TRUE(item(layouts, QStringLiteral("Work"))->isChecked());
    item(layouts, QStringLiteral("Manual Layout"))->trigger();
    settle();
    // Manual Layout is no preset of its own. Choosing it clears the selected id, and the presets
    // remain stored in the defaults.
    EXPECT_EQ(panel->layouts().presets().selectedID, std::nullopt);
    EXPECT_TRUE(defaults->data(NotchLayouts::presetsKey));
}

TEST_F(Menus, TheUpdateItemFollowsTheUpdater)
{
    // The pointer is fetched once and kept, so the test also requires the same action to be
    // relabelled in place, not replaced.
    auto* update = menu(QStringLiteral("Tallowmere"))->actions().front();
    EXPECT_EQ(update->text(), QStringLiteral("Check for Updates…"));
    updater.willHandleShowingUpdate(false, platform::updates::UpdateItem{QStringLiteral("1.4.0"), {}, {}, {}},
        platform::updates::UpdateStage::available);
    EXPECT_EQ(update->text(), QStringLiteral("Update to 1.4.0…"));
    updater.willFinishUpdateSession();
    EXPECT_EQ(update->text(), QStringLiteral("Check for Updates…"));
}

} // namespace
} // namespace vesk::test
