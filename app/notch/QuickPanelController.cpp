#include "app/notch/QuickPanelController.h"

#include "app/bar/DesktopBarController.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/VeskModel.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Screens.h"
#include "shared/Observed.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace vesk {

QuickPanelController::QuickPanelController(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_defaults(platform.defaults),
      m_screens(platform.screens),
      m_statusImage(std::move(platform.statusImage)),
      m_workspace(platform.workspace),
      m_deskScenes(std::make_unique<DeskSceneLibrary>()),
      m_desktopBar(std::make_unique<DesktopBarController>())
{
    if (platform.appearance) {
        connect(platform.appearance, &platform::appearance::DesktopAppearance::colorSchemeChanged, this, [this] {
            if (m_statusItem && m_statusImage)
                m_statusItem->setIcon(m_statusImage());
        });
    }
    m_showsNotchTab = m_defaults.boolean(showsNotchTabKey).value_or(true);
    loadLayouts();
}

VeskModel* QuickPanelController::model() const
{
    return m_model;
}

QuickPanelController::~QuickPanelController()
{
    m_glanceEnd.cancel();
    m_smartReviewTask.cancel();
}

void QuickPanelController::install(VeskModel& model, std::function<void(Module)> openDashboard)
{
    m_openDashboard = std::move(openDashboard);
    if (m_statusItem)
        return;
    m_model = &model;
    followOutputs(model);
    m_statusItem = new QSystemTrayIcon(this);
    m_statusItem->setObjectName(QStringLiteral("status-item"));
    if (m_statusImage)
        m_statusItem->setIcon(m_statusImage());
    m_statusItem->setToolTip(QStringLiteral("Tallowmere"));
    // Where no tray exists the item stays hidden and the program runs on; Qt docks it once a tray appears.
    m_statusItem->show();
    setMode(m_showsNotchTab ? Mode::compact : Mode::hidden);
}

bool QuickPanelController::canShowGlance() const
{
    if (m_mode != Mode::compact || !m_defaults.boolean(glancesKey).value_or(true))
        return false;
    std::optional<platform::screens::Screen> screen;
    if (m_displayNumber)
        screen = m_screens.screen(*m_displayNumber);
    if (!screen)
        screen = m_screens.mainScreen();
    return screen && screen->safeAreaTop > 0;
}

void QuickPanelController::showActivity(const NotchActivity& activity, double lasting)
{
    if (!canShowGlance())
        return;
    setGlance(Glance{Glance::Kind::activity, activity, {}, {}}, lasting);
}

void QuickPanelController::showNotice(const QString& symbol, const QString& text)
{
    if (!canShowGlance())
        return;
    setGlance(Glance{Glance::Kind::notice, std::nullopt, symbol, text}, noticeDuration);
}

void QuickPanelController::setGlance(std::optional<Glance> glance, double lasting)
{
    m_glanceEnd.cancel();
    assignObserved<Announce::always>(this, m_glance, std::move(glance), &QuickPanelController::glanceChanged);
    QPointer self(this);
    m_glanceEnd = m_clock.after(lasting, [self] {
        if (self)
            assignObserved(self.data(), self->m_glance, std::nullopt, &QuickPanelController::glanceChanged);
    });
}

void QuickPanelController::setMode(Mode mode)
{
    assignObserved(this, m_mode, mode, &QuickPanelController::modeChanged);
}

void QuickPanelController::close()
{
    setMode(m_showsNotchTab ? Mode::compact : Mode::hidden);
}

void QuickPanelController::showForDashboardScreen()
{
    const auto display = m_defaults.text(displayKey).value_or(QStringLiteral("active"));
    const auto& screens = m_screens.screens();
    std::optional<platform::screens::Screen> screen;
    if (display == QLatin1String("builtIn")) {
        const auto found = std::find_if(screens.begin(), screens.end(), [](const auto& s) { return s.builtIn; });
        if (found != screens.end())
            screen = *found;
    } else if (display == QLatin1String("primary") && !screens.empty()) {
        screen = screens.front();
    }
    if (!screen)
        screen = m_screens.mainScreen();
    if (screen)
        m_displayNumber = screen->displayNumber;
    setMode(Mode::pinned);
}

void QuickPanelController::open(Module module)
{
    close();
    if (m_openDashboard)
        m_openDashboard(module);
}

void QuickPanelController::showDashboardSheet(DashboardSheet sheet)
{
    close();
    if (m_openDashboard)
        m_openDashboard(Module::overview);
    if (m_model)
        m_model->setDashboardSheet(sheet);
}

void QuickPanelController::setNotchEnabled(bool enabled)
{
    if (enabled == m_showsNotchTab)
        return;
    m_showsNotchTab = enabled;
    m_defaults.setBoolean(showsNotchTabKey, enabled);
    emit showsNotchTabChanged();
    if (m_mode != Mode::pinned)
        close();
}

} // namespace vesk
