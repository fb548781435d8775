#include "app/dashboard/Dashboard.h"

#include "app/dashboard/FolderChooser.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"

namespace vesk {

Dashboard::Dashboard(Platform platform, VeskModel& model, QuickPanelController& quickPanel,
    DesktopMusicController& desktopMusic, LauncherController& launcher, QWidget* parent)
    : QWidget(parent),
      m_platform(platform),
      m_model(model),
      m_quickPanel(quickPanel),
      m_desktopMusic(desktopMusic),
      m_launcher(launcher)
{
    setObjectName(QStringLiteral("dashboard-root"));
    new FolderChooser(model, this);
}

Dashboard::~Dashboard() = default;

void Dashboard::setDeskEditing(bool editing)
{
    if (editing == m_deskEditing)
        return;
    m_deskEditing = editing;
    emit deskEditingChanged();
}

void Dashboard::setSelectedSurface(DeskSurface surface)
{
    if (surface == m_selectedSurface)
        return;
    m_selectedSurface = surface;
    emit selectedSurfaceChanged();
}

void Dashboard::select(Module module)
{
    m_model.select(module);
}

void Dashboard::showPage(DeskPage page)
{
    m_model.select(Module::overview);
    m_model.setDeskPage(page);
    setDeskEditing(false);
}

void Dashboard::arrange(DeskSurface surface)
{
    setSelectedSurface(surface);
    setDeskEditing(true);
    m_model.select(Module::overview);
}

void Dashboard::startRefresh()
{
    m_model.refresh();
}

void Dashboard::openSettings(VeskSettingsTab tab)
{
    m_quickPanel.setSettingsTab(tab);
    if (m_platform.openSettings)
        m_platform.openSettings();
}

} // namespace vesk
