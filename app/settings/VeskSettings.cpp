#include "app/settings/VeskSettings.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskLifecycle.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"

namespace vesk {

VeskSettings::VeskSettings(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController& desktopMusic,
    VeskLifecycle& lifecycle, platform::defaults::Defaults& defaults, QWidget* parent)
    : QWidget(parent),
      m_model(&model),
      m_quickPanel(&quickPanel),
      m_desktopMusic(&desktopMusic),
      m_lifecycle(&lifecycle),
      m_defaults(defaults)
{
    setObjectName(QStringLiteral("settings-root"));
}

bool VeskSettings::keepsInDock() const
{
    return m_defaults.boolean(VeskLifecycle::keepInDockKey).value_or(false);
}

void VeskSettings::setKeepInDock(bool on)
{
    if (on == keepsInDock() && m_defaults.contains(VeskLifecycle::keepInDockKey))
        return;
    m_defaults.setBoolean(VeskLifecycle::keepInDockKey, on);
    if (m_lifecycle)
        m_lifecycle->refreshDockPresence();
}

void VeskSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_lifecycle)
        m_lifecycle->setSettingsVisible(true);
}

void VeskSettings::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_lifecycle)
        m_lifecycle->setSettingsVisible(false);
}

} // namespace vesk
