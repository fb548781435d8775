#pragma once

#include <QPointer>
#include <QWidget>

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskModel;

// The root view of the dashboard window. It owns the folder chooser its storage section opens; its
// sections, sheets and pages come with the dashboard itself, so the window shows an empty root.
class Dashboard final : public QWidget {
    Q_OBJECT

public:
    Dashboard(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController& desktopMusic,
        QWidget* parent = nullptr);

private:
    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_quickPanel;
    QPointer<DesktopMusicController> m_desktopMusic;
};

} // namespace vesk
