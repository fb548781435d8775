/*
 * Owns the launcher's panel and model and decides when they appear. Construction only stores the
 * services; install() creates the actions and the model, grabs the hot key and starts the
 * clipboard history, and until then show() does nothing. The window is built on the first show and
 * kept, so later shows just reset the query, page and position. Every way of closing, whether by
 * the key, a finished row, a dismissal or lost focus, ends in hide(). Signals for the shown state
 * and the hot key are sent only on real changes.
 */
#include "app/tools/launcher/LauncherController.h"
#include "platform/windows/ClipboardReader.h"

#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "app/tools/launcher/LauncherActions.h"
#include "app/tools/launcher/LauncherModel.h"
#include "app/tools/launcher/LauncherPanel.h"
#include "app/tools/launcher/LauncherSurface.h"
#include "app/tools/notices/ShortcutsTool.h"
#include "platform/defaults/Defaults.h"
#include "platform/keys/KeyGrabs.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"
#include "shared/CalendarContext.h"
#include "shared/design/ViewEnvironment.h"

#include <QLayout>

#include <algorithm>

namespace vesk {

namespace {

constexpr quint32 spaceKeysym = 0x0020;
const platform::keys::Chord hotKeyChord{spaceKeysym, platform::keys::alt};

} // namespace

LauncherController::LauncherController(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_executor(platform.executor),
      m_defaults(platform.defaults),
      m_keys(platform.keys),
      m_screens(platform.screens),
      m_pointer(platform.pointer),
      m_windows(platform.windows),
      m_workspace(platform.workspace),
      m_clientWindows(platform.clientWindows),
      m_keepAwake(platform.keepAwake),
      m_sampler(platform.sampler),
      m_home(std::move(platform.home)),
      m_dataHome(std::move(platform.dataHome)),
      m_appearance(platform.appearance),
      m_history(platform.defaults, platform.clock, platform.clipboard, platform::windows::ClipboardReader::forDesktop())
{}

LauncherController::~LauncherController()
{
    // Only a grab that is held is given back.
    if (m_grabbed)
        m_keys.release(hotKeyChord);
    // The surface reads the model; it goes first.
    m_window.reset();
}

QuickPanelController* LauncherController::panel() const
{
    return m_panel;
}

void LauncherController::install(QuickPanelController& panel, VeskModel& model)
{
    // A later call replaces just the panel, here and in the model. The VeskModel of the first call
    // stays in use.
    m_panel = &panel;
    if (m_model)
        m_model->setPanel(&panel);
    if (m_installed)
        return;
    m_installed = true;
    m_veskModel = &model;
    m_shortcuts = std::make_unique<ShortcutsTool>();
    m_actions = std::make_unique<LauncherActions>(model, m_keepAwake, m_sampler);
    // The model gets references to the actions and the shortcuts, so both are created before it,
    // and both are declared before it so that they are destroyed after it.
    m_model = std::make_unique<LauncherModel>(LauncherModel::Platform{
        m_clock, m_executor, m_workspace, *m_actions, *m_shortcuts, m_clientWindows, m_home, m_dataHome, &m_history});
    m_model->setPanel(&panel);
    // Sits behind the installed check so that it connects once; a second connection would toggle
    // the launcher twice for one key press and seem to do nothing.
    connect(&m_keys, &platform::keys::KeyGrabs::key, this, &LauncherController::hotKey);
    applyHotKey();
    m_history.start();
}

bool LauncherController::hotKeyEnabled() const
{
    // Only a stored Boolean turns the key off.
    return m_defaults.boolean(hotKeyPreference).value_or(true);
}

void LauncherController::setHotKeyEnabled(bool on)
{
    // Compares the effective setting, not the stored one: storing true where nothing was stored
    // changes nothing for listeners and sends no signal.
    const bool was = hotKeyEnabled();
    m_defaults.setBoolean(hotKeyPreference, on);
    if (was != on)
        emit hotKeyEnabledChanged();
    // Before install() the choice is just stored; install() applies it later.
    if (m_installed)
        applyHotKey();
}

void LauncherController::applyHotKey()
{
    // Starts from a released key on each call, so a repeated call never holds two grabs and one
    // made after switching off leaves none.
    if (m_grabbed) {
        m_keys.release(hotKeyChord);
        m_grabbed = false;
    }
    // Stays false when the key is switched off, which also clears an earlier refusal.
    bool failed = false;
    if (hotKeyEnabled()) {
        const auto grab = m_keys.grab(hotKeyChord);
        m_grabbed = grab == platform::keys::KeyGrabs::Grab::held;
        failed = grab == platform::keys::KeyGrabs::Grab::refused;
    }
    if (failed != m_hotKeyFailed) {
        m_hotKeyFailed = failed;
        emit hotKeyFailedChanged();
    }
}

void LauncherController::hotKey(const platform::keys::KeyEvent& event)
{
    // The modifiers must be equal, not merely include Alt, so Alt+Shift+Space doesn't toggle.
    // Releases are ignored, or one press would count twice.
    if (m_grabbed && event.pressed && event.keysym == hotKeyChord.keysym && event.modifiers == hotKeyChord.modifiers)
        toggle(LauncherPage::search);
}

Rect LauncherController::frameOn(const platform::screens::Screen& screen)
{
    const Rect& visible = screen.visibleFrame;
    // The y axis points up, so minY is the bottom edge. On a visible frame of 1920x1080 at the
    // origin, x is 960 - 310 = 650 and y is 669.6 - 220 = 449.6, which puts the centre at 62% of
    // the height.
    return Rect::make(
        visible.midX() - width / 2, visible.minY() + heightFraction * visible.height() - height / 2, width, height);
}

void LauncherController::show(LauncherPage page)
{
    if (!m_model)
        return;
    // The model outlives each closing, so the last search is cleared here and every show starts
    // with an empty query.
    m_model->setQuery(QString());
    m_model->setPage(page);
    QPointer self(this);
    // The weak pointer turns a late call into nothing once the controller is gone.
    m_model->setClose([self] {
        if (self)
            self->hide();
    });
    m_model->loadApps();
    if (!m_window)
        makeWindow();
    // Repeated on each show, so a window kept from earlier takes on the present appearance.
    if (m_veskModel)
        applyVeskAppearance(*m_window, m_veskModel->appearance());

    const auto& screens = m_screens.screens();
    const auto location = m_pointer.location();
    // With the pointer on no known screen the main screen is used; without a main screen either,
    // the window keeps the frame it has.
    auto under = std::find_if(
        screens.begin(), screens.end(), [&](const platform::screens::Screen& s) { return s.frame.contains(location); });
    const std::optional<platform::screens::Screen> screen =
        under != screens.end() ? std::optional(*under) : m_screens.mainScreen();
    if (screen)
        m_window->setFrame(frameOn(*screen));
    // Read before the window is ordered front, because afterwards it could no longer tell a fresh
    // show from a repeated one.
    const bool wasShown = isShown();
    m_window->makeKeyAndOrderFront();
    // Counts repeated shows as well, unlike shownChanged, which marks only the step from hidden to
    // shown.
    m_model->setOpened(m_model->opened() + 1);
    if (!wasShown)
        emit shownChanged();
}

void LauncherController::toggle(LauncherPage page)
{
    if (isShown())
        close();
    else
        show(page);
}

void LauncherController::close()
{
    hide();
}

bool LauncherController::isShown() const
{
    return m_window && m_window->isVisible();
}

void LauncherController::hide()
{
    // Taken before orderOut, so that a call on a hidden launcher sends no signal.
    const bool wasShown = isShown();
    if (m_window)
        m_window->orderOut();
    // The load readings serve the launcher's pages, so they stop with it. This runs even when the
    // window was already hidden.
    if (m_model)
        m_model->load().stop();
    if (wasShown)
        emit shownChanged();
}

void LauncherController::makeWindow()
{
    using platform::windows::Level;
    m_window = std::make_unique<LauncherPanel>(m_screens, title);
    LauncherPanel* window = m_window.get();
    m_windows.setLevel(*window, Level::floating);
    m_windows.setAllDesktops(*window, true);
    m_windows.setSkipsTaskbar(*window, true);
    m_windows.setSkipsPager(*window, true);
    // Without a compositor the clear corners would show black.
    m_windows.setOutline(*window, [](const QSizeF& size) { return LauncherSurface::ground(size); });
    ViewEnvironment& environment = ViewEnvironment::install(*window, m_appearance);
    if (m_veskModel) {
        environment.setFinish(m_veskModel->finish());
        // The window is the context object, so the connection ends with it and the captured
        // environment isn't used after the window is destroyed.
        connect(m_veskModel.data(), &VeskModel::finishChanged, window, [&environment, model = m_veskModel] {
            if (model)
                environment.setFinish(model->finish());
        });
    }
    window->resize(int(width), int(height));
    QPointer self(this);
    window->dismiss = [self] {
        if (self)
            self->hide();
    };
    // Losing the keyboard focus hides the window but keeps it for the next show.
    connect(window, &LauncherPanel::resignedKey, this, &LauncherController::hide);
    // The surface is a child of the window and refers to the model and the history, so resetting
    // the window in the destructor removes it while both still exist.
    auto* surface = new LauncherSurface(
        *m_model, m_history, LauncherSurface::Platform{m_workspace, CalendarContext::current()}, window);
    window->layout()->addWidget(surface);
}

} // namespace vesk
