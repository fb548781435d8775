#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace platform::clock {
class Clock;
}

namespace vesk {

class ControlButton;
class MusicAppearanceMenu;
class PanelServices;
class QuickPanelController;
class VeskModel;

// The open panel's header: the mark, the title, the app shortcuts, focus, the tool buttons, the
// music look, pin, dashboard, customize and close. It keeps its controls and sets their symbols,
// labels and visibility from the controller at each `refresh`. Main thread only.
class QuickPanelHeader final : public QWidget {
    Q_OBJECT

public:
    QuickPanelHeader(
        QuickPanelController& controller, VeskModel& model, platform::clock::Clock& clock, QWidget* parent = nullptr);

    void refresh();

    // The notch's music look menu, for the header in music mode and the music tile's header.
    static MusicAppearanceMenu* musicLookMenu(QuickPanelController& controller, PanelServices& services);

private:
    QPointer<QuickPanelController> m_controller;
    QPointer<VeskModel> m_model;
    platform::clock::Clock& m_clock;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_mark = nullptr;
    QWidget* m_title = nullptr;
    QToolButton* m_shortcuts = nullptr;
    QWidget* m_focus = nullptr;
    int m_focusSlot = 0;
    ControlButton* m_assistant = nullptr;
    ControlButton* m_mirror = nullptr;
    ControlButton* m_pocket = nullptr;
    QWidget* m_look = nullptr;
    int m_lookSlot = 0;
    ControlButton* m_pin = nullptr;
    ControlButton* m_dashboard = nullptr;
    ControlButton* m_customize = nullptr;
    ControlButton* m_close = nullptr;
};

} // namespace vesk
