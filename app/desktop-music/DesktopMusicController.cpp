#include "app/desktop-music/DesktopMusicController.h"

#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "shared/Observed.h"

namespace vesk {

DesktopMusicController::DesktopMusicController(DesktopMusicStore& store, QObject* parent)
    : QObject(parent), m_store(store)
{
}

VeskModel* DesktopMusicController::model() const
{
    return m_model;
}

void DesktopMusicController::install(VeskModel& model)
{
    if (m_model)
        return;
    m_model = &model;
    QPointer<DesktopMusicController> self(this);
    m_watch = m_store.watch([self] {
        if (self)
            self->reloadPreferences();
    });
    reloadPreferences();
}

void DesktopMusicController::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (!m_store.write(enabled, DesktopMusicStore::Key::enabled)) {
        assignObserved(this, m_issue, std::optional<QString>(saveIssue), &DesktopMusicController::issueChanged);
        return;
    }
    assignObserved(this, m_issue, std::optional<QString>(), &DesktopMusicController::issueChanged);
    reloadPreferences();
}

void DesktopMusicController::reloadPreferences()
{
    const bool enabled = m_store.read<bool>(DesktopMusicStore::Key::enabled).value_or(false);
    assignObserved(this, m_enabled, enabled, &DesktopMusicController::enabledChanged);
    if (m_model)
        m_model->services().reloadDesktopMusicAppearance();
}

} // namespace vesk
