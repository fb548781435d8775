#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QSlider;

namespace vesk {

class ControlButton;
class DashboardInstrument;
class DetailRow;
class FittedLabel;
class LevelSlider;
class Panel;
class VeskModel;

// The dashboard's audio section: the output's instrument with its volume row, then the output
// panel (picker, volume and mute state, the mute button) and the preset panel. It keeps no state:
// every control calls one operation of the model, and the section follows the model's sound state.
class AudioSection final : public QWidget {
    Q_OBJECT

public:
    explicit AudioSection(VeskModel& model, QWidget* parent = nullptr);

    // The left panel: the instrument and, while the volume can be set, the volume row.
    Panel* instrumentPanel() const { return m_instrumentPanel; }
    DashboardInstrument* instrument() const { return m_instrument; }
    // Null while the output's volume is device-managed.
    QSlider* volumeSlider() const;
    // Null while there are no outputs.
    QComboBox* outputPicker() const;
    ControlButton* muteButton() const { return m_mute; }
    ControlButton* savePresetButton() const { return m_save; }
    ControlButton* recallButton() const { return m_recall; }
    QString volumeState() const;
    QString muteState() const;
    // The shown notice, empty without one.
    QString notice() const;

private:
    void refresh();
    void refreshOutputs();

    QPointer<VeskModel> m_model;
    Panel* m_instrumentPanel = nullptr;
    DashboardInstrument* m_instrument = nullptr;
    QWidget* m_volumeRow = nullptr;
    LevelSlider* m_slider = nullptr;
    FittedLabel* m_noOutputs = nullptr;
    QComboBox* m_picker = nullptr;
    DetailRow* m_volume = nullptr;
    DetailRow* m_muted = nullptr;
    ControlButton* m_mute = nullptr;
    ControlButton* m_save = nullptr;
    ControlButton* m_recall = nullptr;
    FittedLabel* m_notice = nullptr;
};

} // namespace vesk
