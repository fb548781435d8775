#pragma once

#include "app/settings/VeskSettingsTab.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vesk {

// Where the settings window opens next: its tab, and the layout whose app shortcuts it shows. The
// menu, the dashboard and the shortcuts ask for a place; the settings window reads it. Main thread only.
class SettingsNavigation final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    VeskSettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(VeskSettingsTab tab);
    // A one-shot request: the layout whose app shortcuts the settings show next.
    const std::optional<QString>& shortcutSettingsScene() const { return m_shortcutSettingsScene; }
    void setShortcutSettingsScene(const std::optional<QString>& layout);

signals:
    void settingsTabChanged();
    void shortcutSettingsSceneChanged();

private:
    VeskSettingsTab m_settingsTab = VeskSettingsTab::general;
    std::optional<QString> m_shortcutSettingsScene;
};

} // namespace vesk
