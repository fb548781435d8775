#pragma once

#include "app/music/MusicAppearance.h"
#include "platform/clock/Clock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QSlider;

namespace vesk {

class MusicSignalView;
class PanelServices;

// The position scrubber of the current track: a slider over its length, the elapsed time and a
// button that shows the time left or the length. A drag seeks only when it is released; other
// moves seek at once. Without a length the control hides itself.
class PlaybackPositionControl final : public QWidget {
    Q_OBJECT

public:
    static constexpr double redrawInterval = 1; // seconds, while playing on screen

    PlaybackPositionControl(PanelServices& services, platform::clock::Clock& clock, bool compact = false,
        std::optional<double> waveWidth = std::nullopt, MusicAppearance appearance = MusicAppearance(),
        QWidget* parent = nullptr);
    ~PlaybackPositionControl() override;

    // Whether the control's window is on screen; the times stand still while it is not.
    void setOnScreen(bool onScreen);
    bool onScreen() const { return m_onScreen; }
    void setAppearance(const MusicAppearance& appearance);
    const MusicAppearance& appearance() const { return m_appearance; }
    bool compact() const { return m_compact; }
    std::optional<double> waveWidth() const { return m_waveWidth; }

    // The position chosen by the user and not yet confirmed by a reading.
    std::optional<double> scrubPosition() const { return m_scrub; }
    bool editingPosition() const { return m_editing; }
    // The position shown, in seconds (never past the length).
    double position() const { return m_position; }
    bool timelineRunning() const { return m_timeline.active(); }

    QSlider* slider() const { return m_slider; }
    QAbstractButton* timeButton() const { return m_button; }
    // The level display between the times, when a width was given for it.
    MusicSignalView* wave() const { return m_wave; }
    QString elapsedText() const;

    // Seconds as minutes and two-digit seconds ("62:05"), truncated; negative or not a number
    // reads 0:00, and anything past 30 days reads as 30 days.
    static QString timecode(double seconds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void updateTimeline();
    void moved(int value);
    void released();
    void seek();
    double seconds(int value) const;

    QPointer<PanelServices> m_services;
    platform::clock::Clock& m_clock;
    bool m_compact;
    std::optional<double> m_waveWidth;
    MusicAppearance m_appearance;
    bool m_onScreen = false;

    std::optional<double> m_scrub;
    bool m_editing = false;
    std::optional<QString> m_title;
    double m_position = 0;
    double m_unitsPerSecond = 10; // slider steps
    bool m_settingSlider = false; // the slider follows the reading, not the user

    QSlider* m_slider = nullptr;
    QWidget* m_elapsed = nullptr;
    QAbstractButton* m_button = nullptr;
    MusicSignalView* m_wave = nullptr;
    QHBoxLayout* m_times = nullptr;
    platform::clock::Handle m_timeline;
};

} // namespace vesk
