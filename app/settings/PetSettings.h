#pragma once

#include "shared/VeskFinish.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vesk {

class DeskCompanion;
class DesktopMusicController;

// The Desk Pet tab. There is no pet yet, so nothing can be configured: the tab keeps what the
// window hands it and shows an empty page.
class PetSettings final : public QWidget {
    Q_OBJECT

public:
    PetSettings(DeskCompanion& pet, VeskFinish finish, bool notchEnabled, DesktopMusicController& player,
        std::function<void()> openFocus, QWidget* parent = nullptr);

    VeskFinish finish() const { return m_finish; }
    void setFinish(VeskFinish finish) { m_finish = finish; }
    bool notchEnabled() const { return m_notchEnabled; }
    void setNotchEnabled(bool enabled) { m_notchEnabled = enabled; }

private:
    QPointer<DeskCompanion> m_pet;
    VeskFinish m_finish;
    bool m_notchEnabled;
    QPointer<DesktopMusicController> m_player;
    std::function<void()> m_openFocus;
};

} // namespace vesk
