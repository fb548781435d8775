#include "app/desk/DeskSceneLibrary.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/shell/VeskModel.h"

namespace vesk {

DeskSceneLibrary::DeskSceneLibrary(QObject* parent) : QObject(parent) {}

VeskModel* DeskSceneLibrary::model() const
{
    return m_model;
}

DesktopMusicController* DeskSceneLibrary::player() const
{
    return m_player;
}

void DeskSceneLibrary::switchScene(const NotchPresets& from, const NotchPresets& to)
{
    if (from.selectedID != to.selectedID)
        emit switching(from, to);
}

void DeskSceneLibrary::remove(const QString& id)
{
    Q_UNUSED(id)
}

void DeskSceneLibrary::install(QuickPanelController&, VeskModel& model, DesktopMusicController& player)
{
    m_model = &model;
    m_player = &player;
}

} // namespace vesk
