#pragma once

#include "app/music/MusicAppearance.h"
#include "shared/MusicSource.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace platform::clock {
class Clock;
}

namespace vesk {

class MusicSignalBars;
class PanelServices;
class PlaybackWave;

// The small level display beside the track: nothing, the playing wave, or the live spectrum, as
// the surface's look asks. It is the one client that switches the spectrum on: it registers as an
// active consumer exactly while it is on screen, its surface is seen, the connected player plays,
// the look shows the spectrum and motion is not reduced; a hide and its end always withdraw it.
// Main thread only.
class MusicSignalView final : public QWidget {
    Q_OBJECT

public:
    static inline const QString motionTip = QStringLiteral("Playback motion · an animation, not an audio measurement");
    static inline const QString motionLabel = QStringLiteral("Playback motion");

    MusicSignalView(PanelServices& services, platform::clock::Clock& clock, const MusicAppearance& appearance,
        bool visible, QWidget* parent = nullptr);
    ~MusicSignalView() override;

    void setAppearance(const MusicAppearance& appearance);
    // Whether the surface that shows the view is on screen, as its owner knows it.
    void setSurfaceVisible(bool visible);

    // Visible, playing, connected and showing the spectrum.
    bool captures() const;
    // This view's identifier at the spectrum service, made on first use and kept for its life.
    const QUuid& consumer();

    PlaybackWave& wave() const { return *m_wave; }
    MusicSignalBars& bars() const { return *m_bars; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void showLevels();
    void observe(bool active);

    QPointer<PanelServices> m_services;
    MusicAppearance m_appearance;
    bool m_visible;
    PlaybackWave* m_wave;
    MusicSignalBars* m_bars;
    QUuid m_consumer;
    bool m_onScreen = false;
    // What the last registration was made for.
    bool m_registeredCaptures = false;
    bool m_registeredReduce = false;
    MusicSource m_registeredSource = MusicSource::appleMusic;
};

} // namespace vesk
