/*
 * Fills a menu from the controller's current state and turns its items into calls on the
 * controller, its commands or the model. The whole menu is rebuilt each time it is about to show,
 * so titles, check marks and enabled states are read afresh instead of being tracked. Items that
 * stand for a layout, shortcut or session carry an id as their data. Triggering an item records it
 * before its handler runs, and the handler reads the id back, so one handler serves many items.
 */
#include "app/notch/StatusMenu.h"

#include "app/desk/DashboardSheet.h"
#include "app/desk/DeskSessions.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/VeskModel.h"
#include "app/tools/camera/CameraMirror.h"
#include "app/tools/pocket/DeskPocket.h"
#include "app/tools/launcher/LauncherController.h"
#include "shared/Text.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace vesk {

// The controller is also the QObject parent and deletes this object with itself, which is why the
// handlers use m_controller without testing it.
StatusMenu::StatusMenu(QuickPanelController& controller)
    : QObject(&controller), m_controller(&controller), m_menu(std::make_unique<QMenu>(title))
{
    m_menu->setObjectName(QStringLiteral("tallowmere-menu"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusMenu::menuNeedsUpdate);
    // Filled once up front, so the menu has items before aboutToShow is first sent.
    menuNeedsUpdate();
}

StatusMenu::~StatusMenu() = default;

// Adds an item whose trigger runs the given member function. Extra state such as data or a check
// mark is set by the caller on the returned item.
QAction* StatusMenu::addItem(QMenu& menu, const QString& text, void (StatusMenu::*action)(), bool available)
{
    // Names of layouts, shortcuts and sessions are shown as they are written, "&" included.
    auto* item = menu.addAction(Text::literalMnemonics(text));
    item->setEnabled(available);
    connect(item, &QAction::triggered, this, [this, item, action] {
        // This must come before the call, since the handler may ask represented() which item was
        // chosen.
        m_triggered = item;
        (this->*action)();
    });
    return item;
}

std::optional<QString> StatusMenu::represented() const
{
    // An item without data gives no id. For "Manual Layout" that is a meaningful answer: no preset
    // is selected.
    if (!m_triggered || m_triggered->data().isNull())
        return std::nullopt;
    return m_triggered->data().toString();
}

void StatusMenu::menuNeedsUpdate()
{
    // Clearing deletes the items the menu owns, so pointers to them must not be kept across a
    // rebuild. The old group goes as well, and a new one is made for the new radio items.
    m_menu->clear();
    // The layouts are one choice: radio items of one exclusive group.
    delete m_layouts;
    m_layouts = new QActionGroup(m_menu.get());
    m_layouts->setExclusive(true);
    if (!m_controller)
        return;
    auto& controller = *m_controller;
    auto& menu = *m_menu;

    // A disabled item serves as the section's heading.
    menu.addAction(QStringLiteral("Layouts"))->setEnabled(false);
    const auto& presets = controller.layouts().presets();
    for (const auto& preset : NotchPreset::builtIn())
        addPresetItem(preset, menu);
    if (!presets.custom.empty()) {
        menu.addSeparator();
        for (const auto& preset : presets.custom)
            addPresetItem(preset, menu);
    }
    menu.addSeparator();
    // The empty preset stands for the manual layout, which joins the same exclusive group as the
    // presets.
    addPresetItem(std::nullopt, menu);
    if (controller.canUndoSmartLayout())
        addItem(menu, QStringLiteral("Undo automatic layout"), &StatusMenu::undoSmartFromMenu);
    if (controller.automaticLayoutsPaused())
        addItem(menu, QStringLiteral("Resume automatic layouts"), &StatusMenu::resumeSmartFromMenu);
    menu.addSeparator();

    addItem(menu, controller.placement().expanded() ? QStringLiteral("Close Notch") : QStringLiteral("Open Notch"),
        &StatusMenu::toggleFromMenuBar);
    addItem(menu, QStringLiteral("Ask Claude"), &StatusMenu::showAssistant);
    auto* mirror = addItem(menu, QStringLiteral("Camera Mirror"), &StatusMenu::toggleMirror);
    mirror->setCheckable(true);
    // The mark is set from the real state on each rebuild, so it is right even when the mirror was
    // opened or closed elsewhere.
    mirror->setChecked(controller.commands().cameraMirror().isOpen());
    const LauncherController* launcher = controller.commands().launcher();
    // The key's name is added only when a launcher exists and offers its hot key.
    addItem(menu,
        launcher && launcher->hotKeyOffered() ? QStringLiteral("Launcher (%1)").arg(LauncherController::hotKeyName)
                                              : QStringLiteral("Launcher"),
        &StatusMenu::showLauncher);
    addItem(menu, QStringLiteral("Clipboard History"), &StatusMenu::showClipboard);
    addItem(menu, QStringLiteral("Busy Apps"), &StatusMenu::showBusyApps);
    addItem(menu, QStringLiteral("Customize Notch…"), &StatusMenu::editFromMenuBar);
    menu.addSeparator();

    auto* pet = addItem(menu, QStringLiteral("Show Desk Pet"), &StatusMenu::togglePet);
    pet->setCheckable(true);
    pet->setChecked(controller.pet().enabled());
    // Shortcuts belong to the selected layout, and the submenu is left out when there are none.
    // Each item carries its shortcut's id for openShortcut.
    const auto shortcuts = controller.layouts().shortcuts().items(presets.selectedID);
    if (!shortcuts.empty()) {
        auto* submenu = menu.addMenu(QStringLiteral("App Shortcuts"));
        for (const auto& shortcut : shortcuts)
            addItem(*submenu, shortcut.name, &StatusMenu::openShortcut)->setData(shortcut.id);
    }
    addSessions(*menu.addMenu(QStringLiteral("Desk Sessions")));

    // Sheets that are not available leave their item in place but disabled, so the menu's order
    // does not shift.
    addItem(menu, QStringLiteral("Desktop Bar…"), &StatusMenu::showBarSettings, isAvailable(DashboardSheet::bar));
    addItem(menu,
        QStringLiteral("Pocket · ") + QString::number(controller.pocket().entries().size()) + QStringLiteral(" items"),
        &StatusMenu::showPocketFromMenu);
    addItem(menu, QStringLiteral("Discover Tallowmere"), &StatusMenu::showGuide, isAvailable(DashboardSheet::discover));
    addItem(
        menu, QStringLiteral("Choose a desk setup…"), &StatusMenu::showDeskSetup, isAvailable(DashboardSheet::setup));
    addItem(menu, QStringLiteral("Open Dashboard"), &StatusMenu::openDashboardFromMenuBar);
    addItem(menu,
        controller.commands().updater() ? controller.commands().updater()->menuTitle()
                                        : QStringLiteral("Check for Updates…"),
        &StatusMenu::checkForUpdates);
    addItem(menu, QStringLiteral("Quit Tallowmere"), &StatusMenu::quitFromMenuBar);
}

void StatusMenu::addPresetItem(const std::optional<NotchPreset>& preset, QMenu& menu)
{
    const auto& selected = m_controller->layouts().presets().selectedID;
    auto* item = addItem(menu, preset ? preset->name : QStringLiteral("Manual Layout"), &StatusMenu::applyMenuPreset);
    item->setCheckable(true);
    // With no preset selected, only the manual item is checked; otherwise the item whose id
    // matches is.
    item->setChecked(preset ? selected == preset->id : !selected);
    m_layouts->addAction(item);
    if (preset)
        item->setData(preset->id);
}

void StatusMenu::addSessions(QMenu& menu)
{
    auto* model = m_controller->model();
    const auto progress = model ? model->focusCycle().progress() : std::nullopt;
    // A session in progress offers pausing or resuming and ending it. Without one, each layout
    // offers to start its own session, labelled with its name and minutes; where there is no model
    // the label says 25 min.
    if (progress) {
        // Progress with a deadline is a running session, and progress without one is a paused
        // session.
        addItem(menu, progress->deadline ? QStringLiteral("Pause session") : QStringLiteral("Resume session"),
            &StatusMenu::pauseSessionFromMenu);
        // A session without a name reads "End Focus session".
        addItem(menu,
            QStringLiteral("End ") + progress->name.value_or(QStringLiteral("Focus")) + QStringLiteral(" session"),
            &StatusMenu::endSessionFromMenu);
    } else {
        for (const auto& preset : m_controller->layouts().presets().all()) {
            const int minutes = model ? model->deskSessions().recipe(preset.id).minutes : 25;
            addItem(menu, preset.name + QStringLiteral(" · ") + QString::number(minutes) + QStringLiteral(" min"),
                &StatusMenu::runSessionFromMenu)
                ->setData(preset.id);
        }
    }
    menu.addSeparator();
    addItem(menu, QStringLiteral("Configure sessions…"), &StatusMenu::configureSessions,
        isAvailable(DashboardSheet::sessions));
}

void StatusMenu::applyMenuPreset()
{
    m_controller->layouts().takeManualControl();
    // The id comes from the triggered item. "Manual Layout" has none, so the same call then clears
    // the selection.
    m_controller->layouts().selectPreset(represented(), true);
}

void StatusMenu::undoSmartFromMenu()
{
    m_controller->undoSmartLayout();
}

void StatusMenu::resumeSmartFromMenu()
{
    m_controller->resumeSmartLayouts();
}

void StatusMenu::toggleFromMenuBar()
{
    m_controller->commands().toggleFromMenuBar();
}

void StatusMenu::showAssistant()
{
    m_controller->commands().openAssistant();
}

void StatusMenu::toggleMirror()
{
    m_controller->commands().toggleCameraMirror();
}

void StatusMenu::showLauncher()
{
    // The launcher may be absent, and then this and the two handlers below do nothing.
    if (m_controller->commands().launcher())
        m_controller->commands().launcher()->show(LauncherPage::search);
}

void StatusMenu::showClipboard()
{
    if (m_controller->commands().launcher())
        m_controller->commands().launcher()->show(LauncherPage::clipboard);
}

void StatusMenu::showBusyApps()
{
    if (m_controller->commands().launcher())
        m_controller->commands().launcher()->show(LauncherPage::apps);
}

void StatusMenu::editFromMenuBar()
{
    m_controller->commands().editFromMenuBar();
}

void StatusMenu::togglePet()
{
    auto& pet = m_controller->pet();
    // The new state comes from the pet itself, not from the item's check mark, which Qt has
    // already flipped by the time this runs.
    pet.setEnabled(!pet.enabled());
}

void StatusMenu::openShortcut()
{
    const auto id = represented();
    auto& shortcuts = m_controller->layouts().shortcuts();
    // The id is looked up again in the selected layout's current shortcuts, so an item whose
    // shortcut has since gone launches nothing.
    for (const auto& shortcut : shortcuts.items(m_controller->layouts().presets().selectedID)) {
        if (shortcut.id == id) {
            shortcuts.launch(shortcut);
            return;
        }
    }
}

void StatusMenu::pauseSessionFromMenu()
{
    auto* model = m_controller->model();
    if (!model)
        return;
    auto& focus = model->focusCycle();
    // The deadline is read again at the click, because a session can change while the menu is
    // open; the item's label does not decide.
    if (focus.progress() && focus.progress()->deadline)
        focus.pause();
    else
        focus.resume();
}

void StatusMenu::endSessionFromMenu()
{
    if (auto* model = m_controller->model())
        model->endFocus();
}

void StatusMenu::runSessionFromMenu()
{
    // Only session items that carry a preset id start anything.
    if (const auto id = represented())
        m_controller->commands().startDeskSession(*id);
}

void StatusMenu::configureSessions()
{
    m_controller->showDashboardSheet(DashboardSheet::sessions);
}

void StatusMenu::showBarSettings()
{
    m_controller->showDashboardSheet(DashboardSheet::bar);
}

void StatusMenu::showPocketFromMenu()
{
    m_controller->commands().showPocket();
}

void StatusMenu::showGuide()
{
    m_controller->showDashboardSheet(DashboardSheet::discover);
}

void StatusMenu::showDeskSetup()
{
    m_controller->showDashboardSheet(DashboardSheet::setup);
}

void StatusMenu::openDashboardFromMenuBar()
{
    m_controller->open(Module::overview);
}

void StatusMenu::checkForUpdates()
{
    // Without an updater the item shows its fallback title and this does nothing.
    if (m_controller->commands().updater())
        m_controller->commands().updater()->check();
}

void StatusMenu::quitFromMenuBar()
{
    // This asks the event loop to end, so the handler still returns normally before the program
    // does.
    QCoreApplication::quit();
}

} // namespace vesk
