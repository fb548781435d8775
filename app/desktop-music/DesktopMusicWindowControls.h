#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;

namespace vesk {

class DesktopMusicButton;
class DesktopMusicController;
class DesktopMusicDragArea;
class MusicActionMenu;
class MusicAppearanceMenu;
class VeskModel;

// The bar across the top of the player: the drag strip, the song actions, the music look with the
// layout choice, the corner menu and hide. Its menus are windows of their own, so the player's
// window never clips them.
class DesktopMusicWindowControls final : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 31;

    DesktopMusicWindowControls(VeskModel& model, DesktopMusicController& controller, QWidget* parent = nullptr);
    ~DesktopMusicWindowControls() override;

    DesktopMusicDragArea& dragStrip() const { return *m_drag; }
    MusicActionMenu& actions() const { return *m_actions; }
    MusicAppearanceMenu& look() const { return *m_look; }
    DesktopMusicButton& corners() const { return *m_corners; }
    QMenu& cornerMenu() const { return *m_cornerMenu; }
    DesktopMusicButton& hide() const { return *m_hide; }

private:
    void openCorners();

    QPointer<DesktopMusicController> m_controller;
    DesktopMusicDragArea* m_drag;
    MusicActionMenu* m_actions = nullptr;
    MusicAppearanceMenu* m_look = nullptr;
    DesktopMusicButton* m_corners;
    std::unique_ptr<QMenu> m_cornerMenu;
    DesktopMusicButton* m_hide;
};

} // namespace vesk
