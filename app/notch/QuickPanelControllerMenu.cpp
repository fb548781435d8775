// The panel controller's commands behind the status menu: the assistant, the camera mirror, the
// editor from the menu bar, undoing and resuming automatic layouts, and desk sessions.
#include "app/notch/QuickPanelController.h"

#include "app/desk/DeskSessions.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/notch/StatusMenu.h"
#include "app/services/AssistantPanel.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/VeskModel.h"
#include "app/tools/CameraMirror.h"
#include "platform/screens/Screens.h"
#include "platform/workspace/Workspace.h"
#include "shared/Observed.h"

#include <QCursor>
#include <QMenu>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

namespace vesk {

// Needs m_statusItem to exist already. The tray icon does not take ownership of a context menu, so
// m_statusMenu has to stay alive for as long as the icon can show it.
void QuickPanelController::makeStatusMenu()
{
    m_statusMenu = new StatusMenu(*this);
    m_statusItem->setContextMenu(&m_statusMenu->menu());
    // A plain click opens the menu too, as the status item's only presence.
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger, the plain click, is handled here. The context click already opens the same
        // menu through setContextMenu, and answering it here as well would pop the menu up twice.
        if (reason == QSystemTrayIcon::Trigger && m_statusMenu)
            m_statusMenu->menu().popup(QCursor::pos());
    });
}

void QuickPanelController::setSettingsTab(VeskSettingsTab tab)
{
    assignObserved(this, m_settingsTab, tab, &QuickPanelController::settingsTabChanged);
}

void QuickPanelController::setShortcutSettingsScene(const std::optional<QString>& layout)
{
    assignObserved(this, m_shortcutSettingsScene, layout, &QuickPanelController::shortcutSettingsSceneChanged);
}

void QuickPanelController::undoSmartLayout() {}

void QuickPanelController::resumeSmartLayouts()
{
    scheduleSmartLayoutReview();
}

// Tries three sources in order: the anchor screen, the screen pinned in the display setting, then
// the main screen. The result can still be empty, so callers check it before they show anything.
std::optional<platform::screens::Screen> QuickPanelController::commandScreen() const
{
    if (const auto screen = current(m_anchorScreen))
        return screen;
    if (const auto pinned = panelDisplay::pinnedScreen(m_display, m_screens.screens()))
        return pinned;
    return m_screens.mainScreen();
}

void QuickPanelController::openAssistant()
{
    // An expanded panel is closed before the screen and the notch are read. The notch's bridge is
    // passed on only while the notch tab shows; otherwise the assistant gets a screen and no
    // notch.
    if (!m_model)
        return;
    if (expanded())
        close();
    const auto screen = commandScreen();
    if (!screen)
        return;
    const std::optional<Rect> notch = m_showsNotchTab && m_notch ? std::optional(m_notch->bridge) : std::nullopt;
    m_assistantPanel->show(m_model->assistant(), m_model->finish(), notch, *screen);
}

void QuickPanelController::toggleCameraMirror()
{
    const auto screen = commandScreen();
    if (!screen)
        return;
    // Expanded, the mirror goes below the panel window's frame; collapsed, below the notch's
    // bridge. With neither, it gets only the screen. Unlike the assistant, the mirror leaves an
    // open panel open.
    std::optional<Rect> below;
    if (expanded())
        below = m_window ? std::optional(m_window->frame()) : std::nullopt;
    else if (m_notch)
        below = m_notch->bridge;
    m_cameraMirror->toggle(below, *screen);
}

void QuickPanelController::editFromMenuBar()
{
    // Editing is switched on before the panel shows, so it is already in editing mode when it
    // appears.
    setEditingLayout(true);
    showFromMenuBar();
}

void QuickPanelController::startDeskSession(const QString& id)
{
    if (!m_model)
        return;
    // Kept in a local because the iterator found below points into this list and its name is read
    // later.
    const auto all = m_presets.all();
    const auto preset = std::ranges::find_if(all, [&](const NotchPreset& p) { return p.id == id; });
    if (preset == all.end())
        return;
    const auto recipe = m_model->deskSessions().recipe(id);
    // A refused focus session ends the command here, before the layout or manual control has
    // changed.
    if (!m_model->startDeskFocus(preset->name, recipe))
        return;
    takeManualControl();
    selectPreset(id, true);
    if (!recipe.launchApps)
        return;
    // One task on the main thread opens them in order; it reports only while the model lives.
    QTimer::singleShot(0, this, [this, model = QPointer(m_model), shortcuts = m_shortcuts->items(id)] {
        // The shortcuts were read when the task was queued, so later edits do not alter this run.
        // With the controller as context, the task is dropped if the controller goes first.
        QStringList failed;
        for (const auto& shortcut : shortcuts) {
            // A shortcut counts as opened only if there is a workspace, its id resolves to an
            // application, and openApplication returns nothing truthy.
            const bool opened = m_workspace && m_workspace->applicationURL(shortcut.id)
                && !m_workspace->openApplication(shortcut.id, false);
            if (!opened)
                failed << shortcut.name;
        }
        if (!model || failed.isEmpty())
            return;
        // Two failures, Mail and Notes, give “Couldn’t open Mail, Notes.” An earlier notice is
        // kept, with this sentence added after a space.
        const QString text = QStringLiteral("Couldn’t open ") + failed.join(QStringLiteral(", ")) + QStringLiteral(".");
        const auto& notice = model->deskSessions().notice();
        model->deskSessions().setNotice(notice ? *notice + QStringLiteral(" ") + text : text);
    });
}

} // namespace vesk
