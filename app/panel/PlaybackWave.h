#pragma once

#include <QWidget>

namespace platform::clock {
class Clock;
}

namespace vesk {

class MusicSignalBars;

// The playing wave of the music views: the level bars in their looping playback motion while music
// plays on a surface that is seen and motion is not reduced; otherwise they stand still. It
// measures nothing. Hidden from assistive tools. Main thread only.
class PlaybackWave final : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackWave(platform::clock::Clock& clock, QWidget* parent = nullptr);

    void setPlaying(bool playing);
    // Whether the surface that shows the wave is on screen, as its owner knows it.
    void setSurfaceVisible(bool visible);

    MusicSignalBars& bars() const { return *m_bars; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    MusicSignalBars* m_bars;
    bool m_playing = false;
    bool m_visible = false;
};

} // namespace vesk
