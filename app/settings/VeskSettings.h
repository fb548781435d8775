#pragma once

#include <QPointer>
#include <QWidget>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskLifecycle;
class VeskModel;

// The root view of the settings window. Its tabs come with the settings window itself; what the
// shell needs of it is that it reports being on screen and that keep-in-Dock reaches the Dock
// presence.
class VeskSettings final : public QWidget {
    Q_OBJECT

public:
    VeskSettings(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController& desktopMusic,
        VeskLifecycle& lifecycle, platform::defaults::Defaults& defaults, QWidget* parent = nullptr);

    bool keepsInDock() const;
    // Stores the keep-in-Dock switch and has the Dock presence recomputed.
    void setKeepInDock(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_quickPanel;
    QPointer<DesktopMusicController> m_desktopMusic;
    QPointer<VeskLifecycle> m_lifecycle;
    platform::defaults::Defaults& m_defaults;
};

} // namespace vesk
