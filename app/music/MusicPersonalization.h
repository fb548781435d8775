#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/music/MusicAppearance.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSlider;

namespace platform::clock {
class Clock;
}

namespace vesk {

class ControlButton;
class DesktopMusicController;
class PanelServices;
class FittedLabel;
class ViewEnvironment;

// The editor of how music looks on the desktop player and in the notch, one surface at a time; for
// the desktop also the player's layout, on/off state and size. Every change is stored at once,
// after the caller's edit hook, and every control shows what the services and the player then hold.
// Main thread only.
class MusicPersonalization final : public QWidget {
    Q_OBJECT

public:
    static inline const QString spectrumNote = QStringLiteral(
        "Requires the desktop's sound server. Measures only your selected player; no audio is recorded or saved. "
        "Desktop widgets show a still indicator.");
    static inline const QString motionNote =
        QStringLiteral("A gentle playback animation. Choose Audio spectrum for movement measured from the music.");
    static inline const QString notchText =
        QStringLiteral("Music stays slim and horizontal in the notch. Personalize its artwork and controls here.");
    static constexpr double minimumScale = 0.8;
    static constexpr int scaleSteps = 8; // of 0.05 up to 1.2

    MusicPersonalization(PanelServices& services, DesktopMusicController& player, platform::clock::Clock& clock,
        std::function<void()> onEdit, QWidget* parent = nullptr);

    MusicSurface surface() const { return m_surface; }
    bool advanced() const { return m_advanced; }

    // The slider's position for a scale, and the scale of a position.
    static int scaleStep(double scale);
    static double scaleAt(int step);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The check boxes' labels in the window's ink, which the standard palette does not follow.
    void inkLabels();
    QWidget* makeHeader(platform::clock::Clock& clock);
    QWidget* makeDesktopRows(platform::clock::Clock& clock);
    QWidget* makeFineTune();
    void setSurface(MusicSurface surface);
    // Calls the edit hook, then the write, and shows what was stored.
    void edit(const std::function<void()>& write);
    // The same for one field of the current surface's appearance, read afresh.
    void editAppearance(const std::function<void(MusicAppearance&)>& change);
    void refresh();

    QPointer<PanelServices> m_services;
    QPointer<DesktopMusicController> m_player;
    std::function<void()> m_onEdit;
    MusicSurface m_surface = MusicSurface::desktop;
    bool m_advanced = false;

    std::array<QAbstractButton*, 2> m_segments{}; // Desktop, Notch
    QWidget* m_desktopRows = nullptr;
    std::array<QAbstractButton*, 3> m_cards{};
    FittedLabel* m_detail = nullptr;
    QCheckBox* m_showOnDesktop = nullptr;
    FittedLabel* m_notchText = nullptr;
    QAbstractButton* m_disclosure = nullptr;
    QWidget* m_options = nullptr;
    QWidget* m_sizeRow = nullptr;
    QSlider* m_size = nullptr;
    FittedLabel* m_percent = nullptr;
    QWidget* m_artworkRow = nullptr;
    QButtonGroup* m_artwork = nullptr;
    QCheckBox* m_moving = nullptr;
    QCheckBox* m_extraControls = nullptr;
    QComboBox* m_visualizer = nullptr;
    FittedLabel* m_note = nullptr;
    QWidget* m_spectrumButtons = nullptr;
    QPointer<ViewEnvironment> m_environment;
};

} // namespace vesk
