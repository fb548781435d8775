#include "app/settings/PetSettings.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/pet/DeskCompanion.h"

namespace vesk {

PetSettings::PetSettings(DeskCompanion& pet, VeskFinish finish, bool notchEnabled, DesktopMusicController& player,
    std::function<void()> openFocus, QWidget* parent)
    : QWidget(parent),
      m_pet(&pet),
      m_finish(finish),
      m_notchEnabled(notchEnabled),
      m_player(&player),
      m_openFocus(std::move(openFocus))
{
    setObjectName(QStringLiteral("pet-settings"));
}

} // namespace vesk
