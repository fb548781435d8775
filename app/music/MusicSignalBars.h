#pragma once

#include "app/music/SignalBarsGeometry.h"
#include "shared/design/Animation.h"

#include <QImage>
#include <QSize>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform::clock {
class Clock;
}

namespace vesk {

// The row of 17 level bars. With levels each bar follows its band, set from outside about 20 times
// a second; without them, while active, the bars play a looping wave that only suggests music,
// drawn in whole pixels and at most 30 times a second, each time a bar grew or shrank by one.
// Inactive, every bar rests at its floor, dimmed, and no frame runs. Never takes clicks; hidden
// from assistive tools. Main thread only.
class MusicSignalBars final : public QWidget {
    Q_OBJECT

public:
    using Levels = std::optional<std::vector<float>>;

    explicit MusicSignalBars(platform::clock::Clock& clock, QWidget* parent = nullptr);

    // Levels are meant 0...1, band 0 first; none asks for the playback motion.
    void configure(bool active, Levels levels);

    bool active() const { return m_active; }
    // Whether the playback motion runs: active without levels.
    bool motion() const { return m_motion; }
    bool animating() const { return m_motionRun != 0; }
    // Repaints the playback motion asked for.
    int motionRedraws() const { return m_motionRedraws; }
    static constexpr double motionFrameInterval = 1.0 / 30;
    // The vertical scale bar i shows now.
    double shownScale(int i) const;
    SignalBarsGeometry geometry() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateGeometry(bool restartMotion);
    void stopMotion();
    // Each bar's drawn height in device pixels.
    std::array<int, SignalBarsGeometry::barCount> drawnHeights() const;

    platform::clock::Clock& m_clock;
    Animator m_animator;
    bool m_active = false;
    bool m_motion = false;
    Levels m_values;
    QSize m_laidOutSize;
    std::array<double, SignalBarsGeometry::barCount> m_scales{};
    std::vector<Keyframes> m_wave; // one loop per bar while the motion runs
    double m_waveAt = 0;           // seconds into the loop
    int m_motionRun = 0;
    std::array<int, SignalBarsGeometry::barCount> m_drawn{};
    std::optional<double> m_lastMotionRedraw; // uptime
    int m_motionRedraws = 0;
    // Each bar as drawn, by bar and height in device pixels, for the ink, size and pixel ratios kept.
    struct PictureKey {
        QRgb ink = 0;
        QSize size;
        double ratio = 0;  // the heights are whole pixels of this
        double pixels = 0; // device pixels a point
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey m_pictureKey;
    std::map<std::pair<int, int>, std::pair<QPoint, QImage>> m_pictures;
};

} // namespace vesk
