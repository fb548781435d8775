/*
 * Owns the objects that live for the whole run, joins them to the lifecycle and the menus, and
 * places the settings window. model(), quickPanel(), desktopMusic() and settings() make their
 * object on the first call and return the same one afterwards. launch() runs buildScene() at once,
 * which hands the objects and the window hooks to the lifecycle, and leaves the end of launching
 * to the event loop.
 */
#include "app/shell/VeskApp.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/QuickPanelController.h"
#include "app/settings/VeskSettings.h"
#include "app/shell/BringForward.h"
#include "app/shell/VeskCommands.h"
#include "app/shell/VeskModel.h"
#include "platform/executor/Executor.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/Screens.h"
#include "shared/design/ViewEnvironment.h"

#include <QCoreApplication>
#include <QMenuBar>

namespace vesk {

// platform is copied into m_platform and only then moved into the lifecycle. That relies on the
// header declaring m_platform before m_lifecycle, since members are initialised in declaration
// order.
VeskApp::VeskApp(VeskLifecycle::Platform platform, VeskLifecycle::Services services, Makers makers,
    SettingsPlatform settingsPlatform, QObject* parent)
    : QObject(parent),
      m_platform(platform),
      m_services(services),
      m_makers(std::move(makers)),
      m_settingsPlatform(settingsPlatform),
      m_lifecycle(std::make_unique<VeskLifecycle>(std::move(platform), services))
{}

VeskApp::~VeskApp()
{
    // The delegate holds the three weakly; its window goes before them.
    m_settings.reset();
    // The members left go in reverse order of declaration once the body ends: the commands before
    // the player, the panel and the model they act on.
    m_lifecycle.reset();
}

VeskModel& VeskApp::model()
{
    // The maker must be set and must return an object, as the result is dereferenced untested.
    if (!m_model)
        m_model = m_makers.model();
    return *m_model;
}

QuickPanelController& VeskApp::quickPanel()
{
    if (!m_quickPanel)
        m_quickPanel = m_makers.quickPanel();
    return *m_quickPanel;
}

DesktopMusicController& VeskApp::desktopMusic()
{
    if (!m_desktopMusic)
        m_desktopMusic = m_makers.desktopMusic();
    return *m_desktopMusic;
}

void VeskApp::buildScene()
{
    auto& lifecycle = *m_lifecycle;
    auto& model = this->model();
    auto& panel = quickPanel();
    auto& player = desktopMusic();
    // A repeated call keeps the commands and hooks already made and only runs configure() again.
    if (!m_commands) {
        m_commands = std::make_unique<VeskCommands>(VeskCommands::Targets{&model, &panel, &player, m_services.launcher,
            m_services.updater, [this] { showSettings(); }, [] { QCoreApplication::quit(); }, m_platform.executor});
        lifecycle.commands = [this](QWidget& window) { return m_commands->menuBar(window); };
        lifecycle.dressWindow = [this](QWidget& window) { dress(window); };
        lifecycle.showSettings = [this] { showSettings(); };
    }
    lifecycle.configure(model, panel, &player);
}

void VeskApp::launch(std::vector<QUrl> links)
{
    buildScene();
    // The links are opened in the same task, after launching has finished, so they find the scene
    // configured.
    m_platform.executor.post(this, [this, links = std::move(links)] {
        m_lifecycle->applicationDidFinishLaunching();
        if (!links.empty())
            m_lifecycle->open(links);
    });
}

VeskSettings& VeskApp::settings()
{
    if (!m_settings) {
        m_settings = std::make_unique<VeskSettings>(model(), quickPanel(), desktopMusic(), *m_lifecycle,
            VeskSettings::Platform{m_platform.defaults, m_platform.clock, m_platform.executor,
                m_settingsPlatform.workspace, m_settingsPlatform.loginItems, m_platform.appearance},
            m_services);
        m_settings->setWindowTitle(QStringLiteral("Settings"));
        dress(*m_settings);
    }
    return *m_settings;
}

std::optional<platform::screens::Screen> VeskApp::pointerScreen() const
{
    const auto& screens = m_platform.screens;
    std::optional<platform::screens::Screen> screen;
    if (m_platform.pointer) {
        const Point at = m_platform.pointer->location();
        // The loop does not stop at the first hit: where frames overlap, the last screen
        // containing the pointer wins. With no pointer or no hit, the main screen is used, which
        // may be absent too.
        for (const auto& candidate : screens.screens())
            if (candidate.frame.contains(at))
                screen = candidate;
    }
    if (!screen)
        screen = screens.mainScreen();
    return screen;
}

void VeskApp::centreOn(QWidget& window, const platform::screens::Screen& screen) const
{
    const auto& screens = m_platform.screens;
    // The size the first showing would give it.
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const auto& visible = screen.visibleFrame;
    const double w = window.width();
    const double h = window.height();
    // Half of the spare room goes on either side. In a visible frame at (0, 50) of 1440 by 800, a
    // window of 600 by 500 lands at x = 840 / 2 = 420 and y = 50 + 300 / 2 = 200, before the
    // conversion to Qt's coordinates.
    const auto rect = Rect::make(
        visible.origin.x + (visible.size.width - w) / 2, visible.origin.y + (visible.size.height - h) / 2, w, h);
    window.setGeometry(screens.space().toQt(rect).toRect());
}

void VeskApp::dress(QWidget& window)
{
    auto& environment = ViewEnvironment::install(window, m_platform.appearance);
    auto& model = this->model();
    // The window follows the model's finish and its appearance: system, light or dark.
    auto follow = [&window, &environment, &model] {
        environment.setFinish(model.finish());
        applyVeskAppearance(window, model.appearance());
    };
    // The window is the context object, so Qt drops both connections with it and follow never runs
    // on a destroyed window.
    connect(&model, &VeskModel::finishChanged, &window, follow);
    connect(&model, &VeskModel::appearanceChanged, &window, follow);
    // The signals tell only of later changes, so the present values are applied once here.
    follow();
}

void VeskApp::showSettings()
{
    auto& window = settings();
    // Only a hidden window is placed; one already open stays where the user put it and just comes
    // forward. The height is set before centring because centreOn() works from the window's size.
    if (!window.isVisible()) {
        const auto screen = pointerScreen();
        window.setVisibleHeight(screen ? std::optional(screen->visibleFrame.size.height) : std::nullopt);
        if (screen)
            centreOn(window, *screen);
    }
    bringForward(window);
}

} // namespace vesk
