#pragma once

#include "app/mydesk/DeskSurface.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace platform::clock {
class Clock;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class DesktopMusicController;
class MusicPersonalization;
class StudioConsole;
class VeskModel;

// The dashboard's music section: the studio console, the music look settings (each edit first
// takes the notch layouts into the user's own hands), and the buttons into the desk editor with
// "Disconnect" while the player is connected. Main thread only.
class MusicSection final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // Runs before a music look change is stored.
        std::function<void()> edit;
        // Opens My Desk editing a surface, without animation.
        std::function<void(DeskSurface)> arrange;
        // Opens the notch panel's own layout editor.
        std::function<void()> editNotch;
    };

    MusicSection(VeskModel& model, DesktopMusicController& desktopMusic, platform::clock::Clock& clock,
        platform::windows::Windows* windows, Actions actions, QWidget* parent = nullptr);

    StudioConsole* console() const { return m_console; }
    MusicPersonalization* personalization() const { return m_personalization; }
    QAbstractButton* disconnectButton() const { return m_disconnect; }

private:
    void arrange(DeskSurface surface);
    void follow();

    QPointer<VeskModel> m_model;
    Actions m_actions;
    StudioConsole* m_console = nullptr;
    MusicPersonalization* m_personalization = nullptr;
    QAbstractButton* m_disconnect = nullptr;
};

} // namespace vesk
