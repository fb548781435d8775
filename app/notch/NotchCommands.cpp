// The status item and its menu's commands, and the commands that open, pin, toggle and close the
// panel.
#include "app/notch/NotchCommands.h"

#include "app/desk/DeskSessions.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/notch/StatusMenu.h"
#include "app/services/assistant/AssistantPanel.h"
#include "app/shell/AppUpdater.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/VeskModel.h"
#include "app/tools/camera/CameraMirror.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/executor/SerialExecutor.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/executor/Executor.h"
#include "platform/screens/Screens.h"
#include "platform/workspace/Workspace.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QStringList>
#include <QSystemTrayIcon>

#include <algorithm>

namespace vesk {

using Mode = NotchPlacement::Mode;

namespace {
// Builds a simulated camera with no device, so the mirror always has a camera object to refer to
// even when the platform supplies none.
std::unique_ptr<platform::camera::Camera> noCamera()
{
    auto camera = std::make_unique<platform::camera::SimulatedCamera>();
    camera->setDevice(std::nullopt);
    return camera;
}
} // namespace

// The mirror is handed plain references to the camera and the queue, so both are declared ahead of
// it in the class: they are built first and destroyed after it. Of the platform struct just the
// image function is moved out; the other fields are still read further down the list.
NotchCommands::NotchCommands(Platform platform, NotchPlacement& placement, NotchLayouts& layouts, QObject* parent)
    : QObject(parent),
      m_executor(platform.executor),
      m_screens(platform.screens),
      m_statusImage(std::move(platform.statusImage)),
      m_shownItem(platform.statusItem),
      m_workspace(platform.workspace),
      m_placement(placement),
      m_layouts(layouts),
      m_noCamera(platform.camera ? nullptr : noCamera()),
      m_cameraQueue(std::make_unique<platform::executor::SerialExecutor>(platform.executor)),
      m_cameraMirror(std::make_unique<CameraMirror>(CameraMirror::Platform{
          platform.camera ? *platform.camera : *m_noCamera, *m_cameraQueue, platform.screens, platform.windows})),
      m_assistantPanel(std::make_unique<AssistantPanel>(
          AssistantPanel::Platform{platform.clock, platform.screens, platform.windows, platform.appearance}))
{
    // Before install there is no status item and a scheme change is ignored; install asks for the
    // image itself, so nothing is lost.
    if (platform.appearance) {
        connect(platform.appearance, &platform::appearance::DesktopAppearance::colorSchemeChanged, this, [this] {
            if (m_statusItem && m_statusImage)
                m_statusItem->setIcon(m_statusImage());
        });
    }
}

// Defined here because the header only forward-declares the types its unique pointers hold, and
// destroying them needs the full types.
NotchCommands::~NotchCommands() = default;

// The item comes back hidden and without a menu, and the caller owns it; install gives one made
// here to the panel.
std::unique_ptr<QSystemTrayIcon> NotchCommands::makeStatusItem(const QIcon& image)
{
    auto item = std::make_unique<QSystemTrayIcon>(image);
    item->setObjectName(QStringLiteral("tallowmere-menu-bar"));
    item->setToolTip(QStringLiteral("Tallowmere Layouts"));
    return item;
}

void NotchCommands::install(QuickPanelController& panel, VeskModel& model)
{
    m_model = &model;
    // The start-up's item is watched by a QPointer, so if it was destroyed before install this
    // test fails and a new item is made instead.
    if (m_shownItem) {
        m_statusItem = m_shownItem;
    } else {
        // The panel owns the item, as it owns the menu.
        m_statusItem = makeStatusItem({}).release();
        m_statusItem->setParent(&panel);
    }
    // Without an image function an item taken over keeps the icon it had, and one made here stays
    // without an icon.
    if (m_statusImage)
        m_statusItem->setIcon(m_statusImage());
    m_statusMenu = new StatusMenu(panel);
    m_statusItem->setContextMenu(&m_statusMenu->menu());
    // A plain click opens the menu too, as the status item's only presence.
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click is handled here; the context click reaches the same menu through
        // setContextMenu.
        if (reason == QSystemTrayIcon::Trigger && m_statusMenu)
            m_statusMenu->menu().popup(QCursor::pos());
    });
    // Where no tray exists the item stays hidden and the program runs on; Qt docks it once a tray appears.
    m_statusItem->show();
}

LauncherController* NotchCommands::launcher() const
{
    return m_launcher;
}

void NotchCommands::setLauncher(LauncherController* launcher)
{
    m_launcher = launcher;
}

AppUpdater* NotchCommands::updater() const
{
    return m_updater;
}

void NotchCommands::setUpdater(AppUpdater* updater)
{
    m_updater = updater;
}

// ---- the panel ----

void NotchCommands::pin()
{
    m_placement.setMode(Mode::pinned);
    if (auto* window = m_placement.window())
        window->makeKeyAndOrderFront();
}

void NotchCommands::showFromMenuBar()
{
    // A tray that tells where its icon is lets the panel open under it on a screen without a notch.
    const QRect icon = m_statusItem ? m_statusItem->geometry() : QRect();
    // An empty geometry means the tray does not tell where the icon is, and the panel then opens
    // on the main screen with no x position.
    if (!icon.isEmpty()) {
        // Qt's coordinates are converted first, because the screen frames are compared in the
        // program's own space. The icon's middle decides both the screen and the x: an icon 24
        // wide starting at 1400 in that space gives 1412.
        const Rect item = m_screens.space().fromQt(QRectF(icon));
        const auto& screens = m_screens.screens();
        const auto holder = std::find_if(screens.begin(), screens.end(), [&](const auto& s) {
            return s.frame.contains(Point{item.midX(), item.midY()});
        });
        // If no frame holds the icon's middle the main screen is used, still with the icon's x.
        m_placement.show(holder != screens.end() ? std::optional(*holder) : m_screens.mainScreen(), item.midX());
        return;
    }
    m_placement.show(m_screens.mainScreen(), std::nullopt);
}

void NotchCommands::toggleFromMenuBar()
{
    if (m_placement.expanded())
        m_placement.close();
    else
        showFromMenuBar();
}

void NotchCommands::showForDashboardScreen()
{
    m_placement.show(m_screens.mainScreen(), std::nullopt);
}

void NotchCommands::toggleFromNotch()
{
    // Unlike the menu bar toggle, this closes a pinned panel only; one that is merely hovering is
    // shown again on the anchor screen.
    if (m_placement.mode() == Mode::pinned)
        m_placement.close();
    else
        m_placement.show(m_placement.anchorScreen(), std::nullopt);
}

void NotchCommands::togglePin()
{
    // Unpinning falls back to hovering and does not close the panel. In any other mode the call
    // does nothing.
    if (m_placement.mode() == Mode::pinned)
        m_placement.setMode(Mode::hovering);
    else if (m_placement.mode() == Mode::hovering)
        pin();
}

void NotchCommands::pinWhileInteracting()
{
    if (m_placement.mode() == Mode::hovering)
        pin();
}

void NotchCommands::showPocket()
{
    // Pocket and the layout editor exclude each other, so one flag is set and the other cleared,
    // both before the panel opens.
    m_placement.setShowingPocket(true);
    m_placement.setEditingLayout(false);
    if (!m_placement.expanded())
        showFromMenuBar();
    // Needed for a panel that was already open by hovering, since the branch above skips it; pin
    // also makes the window key.
    pin();
}

void NotchCommands::showPocketForDrop()
{
    // Repeated calls during one drag end here, so an open Pocket is not placed again under the
    // pointer.
    if (m_placement.showingPocket() && m_placement.expanded())
        return;
    m_placement.setShowingPocket(true);
    m_placement.setEditingLayout(false);
    // The user's pinned display comes first here, then the anchor screen, then the main one;
    // commandScreen asks for the anchor before the pinned display.
    auto screen = panelDisplay::pinnedScreen(m_placement.display(), m_screens.screens());
    if (!screen)
        screen = m_placement.current(m_placement.anchorScreen());
    if (!screen)
        screen = m_screens.mainScreen();
    if (!screen)
        return;
    // The pinned mode goes straight into the placement because pin() would also make the window
    // key.
    m_placement.place(*screen, std::nullopt, Mode::pinned);
    // Not key: the drag in progress stays undisturbed and the drop lands on the shelf.
    if (auto* window = m_placement.window())
        window->orderFrontRegardless();
}

void NotchCommands::togglePocket()
{
    // Leaving Pocket does not close the panel: the mode is handed back unchanged, so it stays
    // pinned or hovering as it was.
    if (m_placement.showingPocket()) {
        m_placement.setShowingPocket(false);
        m_placement.setMode(m_placement.mode());
        return;
    }
    showPocket();
}

void NotchCommands::toggleEditor()
{
    // Pocket is switched off first, and a hovering panel is pinned before the editor flag flips.
    m_placement.setShowingPocket(false);
    if (m_placement.mode() == Mode::hovering)
        pin();
    m_placement.setEditingLayout(!m_placement.editingLayout());
    m_placement.setMode(m_placement.mode());
}

void NotchCommands::editFromMenuBar()
{
    // Sets the flag where toggleEditor flips it, so choosing the menu item twice leaves the editor
    // on.
    m_placement.setEditingLayout(true);
    showFromMenuBar();
}

// ---- the menu ----

std::optional<platform::screens::Screen> NotchCommands::commandScreen() const
{
    if (const auto screen = m_placement.current(m_placement.anchorScreen()))
        return screen;
    if (const auto pinned = panelDisplay::pinnedScreen(m_placement.display(), m_screens.screens()))
        return pinned;
    return m_screens.mainScreen();
}

void NotchCommands::openAssistant()
{
    if (!m_model)
        return;
    // The panel closes before the screen and the notch are read, so the assistant is placed by the
    // state that remains after closing.
    if (m_placement.expanded())
        m_placement.close();
    const auto screen = commandScreen();
    if (!screen)
        return;
    const std::optional<Rect> notch =
        m_placement.showsNotchTab() && m_placement.notch() ? std::optional(m_placement.notch()->bridge) : std::nullopt;
    m_assistantPanel->show(m_model->assistant(), m_model->finish(), notch, *screen);
}

void NotchCommands::toggleCameraMirror()
{
    const auto screen = commandScreen();
    if (!screen)
        return;
    // The mirror goes under the open panel if there is one, otherwise under the notch. An open
    // panel without a window gives no rectangle and does not fall back to the notch.
    std::optional<Rect> below;
    if (m_placement.expanded())
        below = m_placement.window() ? std::optional(m_placement.window()->frame()) : std::nullopt;
    else if (m_placement.notch())
        below = m_placement.notch()->bridge;
    m_cameraMirror->toggle(below, *screen);
}

void NotchCommands::startDeskSession(const QString& id)
{
    if (!m_model)
        return;
    // The list is held in a local because the iterator found in it is used further down. An
    // unknown id ends the call with nothing changed.
    const auto all = m_layouts.presets().all();
    const auto preset = std::ranges::find_if(all, [&](const NotchPreset& p) { return p.id == id; });
    if (preset == all.end())
        return;
    const auto recipe = m_model->deskSessions().recipe(id);
    // The focus timer is the step that can refuse, so it runs first; on refusal the layout stays
    // as it was and no application opens.
    if (!m_model->startDeskFocus(preset->name, recipe))
        return;
    m_layouts.takeManualControl();
    m_layouts.selectPreset(id, true);
    if (!recipe.launchApps)
        return;
    // One task on the main thread opens them in order; it reports only while the model lives.
    m_executor.post(this, [this, model = QPointer(m_model), shortcuts = m_layouts.shortcuts().items(id)] {
        // The shortcuts were copied when the task was posted, so later edits to the layout do not
        // affect this run.
        QStringList failed;
        for (const auto& shortcut : shortcuts) {
            // Three things must hold: a workspace exists, the application is found, and the open
            // call returns nothing that tests true, since its result stands for a failure. Without
            // a workspace each shortcut is listed as failed.
            const bool opened = m_workspace && m_workspace->applicationURL(shortcut.id)
                && !m_workspace->openApplication(shortcut.id, false);
            if (!opened)
                failed << shortcut.name;
        }
        if (!model || failed.isEmpty())
            return;
        const QString text = QStringLiteral("Couldn’t open ") + failed.join(QStringLiteral(", ")) + QStringLiteral(".");
        // A notice already showing is kept and the failures are appended after a space, so an
        // earlier message is not lost.
        const auto& notice = model->deskSessions().notice();
        model->deskSessions().setNotice(notice ? *notice + QStringLiteral(" ") + text : text);
    });
}

} // namespace vesk
