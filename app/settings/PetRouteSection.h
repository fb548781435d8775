#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;

namespace vesk {

class ControlButton;
class DeskCompanion;
class DesktopMusicController;

// "Walking route": the destination picker (the three routes, then one entry per drawn area keyed
// by its id), the panel's walking distance and fitting, the one hint the destination needs, and
// marking a new area. The picker and the slider store only the user's own change, never a value
// the pet sends back. Main thread only.
class PetRouteSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sliderSteps = 50; // the slider counts fiftieths: 0.02 steps from 0.04 to 1.0
    static inline const QString notchHint =
        QStringLiteral("Turn on Enable Notch in the dashboard’s Notch menu to use this route.");

    PetRouteSection(DeskCompanion& pet, bool notchEnabled, DesktopMusicController& player, QWidget* parent = nullptr);

    void setNotchEnabled(bool enabled);
    bool notchEnabled() const { return m_notchEnabled; }

    QComboBox& destination() const { return *m_destination; }
    QSlider& distance() const { return *m_distance; }
    // The slider's position as the share it stands for.
    double distanceShown() const;

private:
    void sync();

    QPointer<DeskCompanion> m_pet;
    bool m_notchEnabled;
    QPointer<DesktopMusicController> m_player;
    QComboBox* m_destination;
    QWidget* m_panelGroup;
    QSlider* m_distance;
    ControlButton* m_fit;
    ControlButton* m_automatic;
    ControlButton* m_removeArea;
    ControlButton* m_showPlayer;
    QLabel* m_playerIssue;
    QLabel* m_notchLine;
    ControlButton* m_mark;
};

} // namespace vesk
