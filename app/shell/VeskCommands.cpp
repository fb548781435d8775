/*
 * Builds a menu bar for a window and routes its items to the targets. Each call of menuBar() makes
 * a new bar, owned by the window, whose handlers work on their own copies of the targets and so do
 * not need this object afterwards. The panel and the player can go away first, so handlers test
 * them when triggered; the updater and the launcher are held by reference and must outlive the
 * bar. addSwitch() ties a checkable item to its owner in both directions.
 */
#include "app/shell/VeskCommands.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchPresetPicker.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/VeskModel.h"
#include "app/tools/launcher/LauncherController.h"
#include "platform/executor/Executor.h"
#include "shared/Module.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace vesk {

namespace {

// A switch that shows an observed value and writes through its owner's setter.
template <typename Owner, typename Changed>
QAction* addSwitch(QMenu& menu, const QString& title, Owner* owner, bool (Owner::*get)() const,
    void (Owner::*set)(bool), Changed changed)
{
    auto* action = menu.addAction(title);
    action->setCheckable(true);
    // Weak, because the menu may outlive the owner; the switch then reads as off.
    const QPointer<Owner> target(owner);
    auto sync = [action, target, get] { action->setChecked(target && (target.data()->*get)()); };
    sync();
    // Without an owner there is nothing to follow: the item stays, unticked, and a click on it is
    // undone by sync().
    if (owner)
        QObject::connect(owner, changed, action, sync);
    // Reads the value again as the menu opens, which also unticks the switch of an owner destroyed
    // in the meantime.
    QObject::connect(&menu, &QMenu::aboutToShow, action, sync);
    // Must be triggered and not toggled: setChecked() emits toggled, so sync() would then call the
    // setter again, while triggered comes only from the user or an explicit trigger.
    QObject::connect(action, &QAction::triggered, action, [target, set, sync](bool on) {
        if (target)
            (target.data()->*set)(on);
        sync(); // a setter that refused leaves the switch as it was
    });
    return action;
}

} // namespace

VeskCommands::VeskCommands(Targets targets) : m_targets(std::move(targets)) {}

QMenuBar* VeskCommands::menuBar(QWidget& window) const
{
    auto* bar = new QMenuBar(&window);
    const auto targets = m_targets;

    auto* app = bar->addMenu(QStringLiteral("Tallowmere"));
    app->setObjectName(QStringLiteral("menu-application"));
    // The action is the context object of the connection below, so the updater stops calling it
    // once the bar is destroyed.
    auto* update = app->addAction(targets.updater.menuTitle());
    // The title follows what the updater found.
    QObject::connect(&targets.updater, &AppUpdater::availableChanged, update,
        [update, &updater = targets.updater] { update->setText(updater.menuTitle()); });
    // The capture binds to the updater itself and not to the local targets, so it stays valid
    // after menuBar() returns.
    QObject::connect(update, &QAction::triggered, bar, [&updater = targets.updater] { updater.check(); });
    app->addSeparator();
    auto* settings = app->addAction(QStringLiteral("Settings…"));
    // On macOS Qt maps Qt::CTRL to the Command key, so the shortcuts here are Command shortcuts
    // there.
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings, &QAction::triggered, bar, [targets] {
        // The callback may be left empty in the targets, and calling an empty std::function
        // throws.
        if (targets.showSettings)
            targets.showSettings();
    });
    app->addSeparator();
    auto* quit = app->addAction(QStringLiteral("Quit Tallowmere"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, bar, [targets] {
        if (targets.quit)
            targets.quit();
    });

    auto* notch = bar->addMenu(QStringLiteral("Notch"));
    notch->setObjectName(QStringLiteral("menu-notch"));
    auto* openNotch = notch->addAction(QStringLiteral("Open Notch"));
    openNotch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    QObject::connect(openNotch, &QAction::triggered, bar, [targets] {
        if (targets.quickPanel)
            targets.quickPanel->showForDashboardScreen();
    });
    auto* launcher = notch->addAction(QStringLiteral("Show Launcher"));
    QObject::connect(
        launcher, &QAction::triggered, bar, [&launcher = targets.launcher] { launcher.show(LauncherPage::search); });
    auto* layouts = notch->addMenu(QStringLiteral("Layouts"));
    // With no quick panel the Layouts submenu is still shown, but nothing is put in it here.
    if (targets.quickPanel)
        new NotchPresetPicker(targets.quickPanel->layouts(), *layouts);
    // The tick follows showsNotchTab() while a click goes to setNotchEnabled(), so what is shown
    // is the panel's resulting state and not the last click.
    addSwitch(*notch, QStringLiteral("Enable Notch"), targets.quickPanel.data(), &QuickPanelController::showsNotchTab,
        &QuickPanelController::setNotchEnabled, &QuickPanelController::showsNotchTabChanged);
    addSwitch(*notch, QStringLiteral("Desktop Music"), targets.desktopMusic.data(), &DesktopMusicController::enabled,
        &DesktopMusicController::setEnabled, &DesktopMusicController::enabledChanged);
    notch->addSeparator();
    auto* dashboard = notch->addAction(QStringLiteral("Open Dashboard"));
    QObject::connect(dashboard, &QAction::triggered, bar, [targets] {
        if (targets.quickPanel)
            targets.quickPanel->open(Module::overview);
    });

    auto* instruments = bar->addMenu(QStringLiteral("Instruments"));
    instruments->setObjectName(QStringLiteral("menu-instruments"));
    // Position 0 gives Key_1 and position 8 gives Key_9; a tenth item would get no shortcut. The
    // digits follow the order of allCases, so reordering the modules moves their shortcuts.
    int position = 0;
    for (const auto module : modules::allCases) {
        auto* item = instruments->addAction(title(module));
        // The item's position gives its digit, while there are digits left.
        if (position <= 8)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + position)));
        ++position;
        QObject::connect(item, &QAction::triggered, bar, [targets, module] {
            if (targets.model)
                targets.model->select(module);
        });
    }
    instruments->addSeparator();
    auto* refresh = instruments->addAction(QStringLiteral("Refresh Readings"));
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QObject::connect(refresh, &QAction::triggered, bar, [targets] {
        const QPointer model = targets.model;
        if (!model)
            return;
        // Posted and not called, so the menu's handler returns before the refresh begins. The task
        // holds the model weakly and does not keep it alive.
        targets.executor.post(model, [model] { model->refresh(); });
    });

    auto* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("menu-help"));
    // Disabled until their sheets are built.
    auto* welcome = help->addAction(QStringLiteral("Welcome Tour"));
    // Asked once, while the bar is built; a bar already made does not notice a later change.
    welcome->setEnabled(isAvailable(DashboardSheet::welcome));
    QObject::connect(welcome, &QAction::triggered, bar, [targets] {
        if (targets.quickPanel)
            targets.quickPanel->showDashboardSheet(DashboardSheet::welcome);
    });
    auto* discover = help->addAction(QStringLiteral("Discover Tallowmere"));
    discover->setEnabled(isAvailable(DashboardSheet::discover));
    QObject::connect(discover, &QAction::triggered, bar, [targets] {
        if (targets.quickPanel)
            targets.quickPanel->showDashboardSheet(DashboardSheet::discover);
    });
    return bar;
}

} // namespace vesk
