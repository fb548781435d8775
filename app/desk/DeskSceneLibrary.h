#pragma once

#include <QObject>
#include <QPointer>

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskModel;

// The desks remembered per notch layout. Owned by the notch panel controller. Main thread only.
class DeskSceneLibrary final : public QObject {
    Q_OBJECT

public:
    explicit DeskSceneLibrary(QObject* parent = nullptr);

    // Keeps the three weakly; every call stores them again.
    void install(QuickPanelController& panel, VeskModel& model, DesktopMusicController& player);

    QuickPanelController* panel() const;
    VeskModel* model() const;
    DesktopMusicController* player() const;

private:
    QPointer<QuickPanelController> m_panel;
    QPointer<VeskModel> m_model;
    QPointer<DesktopMusicController> m_player;
};

} // namespace vesk
