#pragma once

#include <QWidget>

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskModel;

// The My Desk editor of the dashboard. Today it is empty: the desk's preview, surfaces and inspectors come with the editor itself.
class MyDeskView final : public QWidget {
    Q_OBJECT

public:
    MyDeskView(
        VeskModel& model, QuickPanelController& panel, DesktopMusicController& player, QWidget* parent = nullptr);
};

} // namespace vesk
