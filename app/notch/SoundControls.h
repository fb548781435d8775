#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QSlider;
class QVBoxLayout;

namespace vesk {

class ControlButton;
class Dial;
class LevelSlider;
class FittedLabel;
class VeskModel;

// The controls of the current sound output: the volume dial, mute, the level slider, the output
// picker and the last sound notice, in the sound tile's face or the graphite one. Every change goes
// to the model, and the controls redraw from it. Main thread only.
class SoundControls : public QWidget {
    Q_OBJECT

public:
    static constexpr int sliderSteps = 1000;

    SoundControls(VeskModel& model, bool compact, bool graphite, QWidget* parent = nullptr);

    bool compact() const { return m_compact; }
    bool graphite() const { return m_graphite; }
    double dialSize() const { return m_graphite ? 104 : (m_compact ? 55 : 70); }

    Dial* volumeDial() const { return m_dial; }
    ControlButton* muteButton() const { return m_mute; }
    // Absent while the output's volume cannot be set.
    QSlider* outputLevel() const;
    // Absent without outputs.
    QComboBox* outputDevice() const;
    // The notice shown, empty without one.
    QString noticeText() const;
    // The graphite face's "No sound output", when shown.
    bool showsNoOutput() const;

private:
    void refresh();
    void refreshMute();
    void refreshDevices();

    QPointer<VeskModel> m_model;
    bool m_compact;
    bool m_graphite;
    Dial* m_dial = nullptr;
    ControlButton* m_mute = nullptr;
    QHBoxLayout* m_muteSlot = nullptr;
    LevelSlider* m_level = nullptr;
    QComboBox* m_device = nullptr;
    FittedLabel* m_noOutput = nullptr;
    FittedLabel* m_notice = nullptr;
    QVBoxLayout* m_noticeSlot = nullptr;
};

// The finish's rounded background behind the graphite faces; clicks pass through it.
class GraphitePanelSurface : public QWidget {
    Q_OBJECT

public:
    explicit GraphitePanelSurface(double radius, QWidget* parent = nullptr);
    double radius() const { return m_radius; }
    static void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& chassis);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

} // namespace vesk
