/*
 * Both setters pass the member, the new value and its change signal to assignObserved; neither
 * stores nor emits anything itself.
 */
#include "app/settings/SettingsNavigation.h"

#include "shared/Observed.h"

namespace vesk {

void SettingsNavigation::setSettingsTab(VeskSettingsTab tab)
{
    assignObserved(this, m_settingsTab, tab, &SettingsNavigation::settingsTabChanged);
}

void SettingsNavigation::setShortcutSettingsScene(const std::optional<QString>& layout)
{
    assignObserved(this, m_shortcutSettingsScene, layout, &SettingsNavigation::shortcutSettingsSceneChanged);
}

} // namespace vesk
