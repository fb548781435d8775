#pragma once

#include "app/music/MusicRotor.h"
#include "shared/design/Animation.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace platform::clock {
class Clock;
}

namespace vesk {

// The turning record: one image turned about the view's centre by the rotor model, and an image of
// the layers that stay still drawn over it. A frame draws the two cached images and nothing else,
// and only once the turn shows on screen.
// It spins up along the model for a second, then turns once every 20 s until stopped, when it
// coasts about 5 degrees over 1.4 s or stops dead. It never takes clicks. Main thread only.
class RotorView final : public QWidget {
    Q_OBJECT

public:
    using Image = std::shared_ptr<const QImage>;

    static constexpr double spinUp = 1.0; // seconds along the model before the endless turn
    static constexpr double coast = 1.4;
    static constexpr double turn = 20; // seconds per turn at the playing speed
    static constexpr int keyframeCount = 25;
    static constexpr double drawStep = 1.0; // device pixels the rim moves between two paints

    explicit RotorView(platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~RotorView() override;

    // A new image object is shown at once; only a change of `active` changes the motion.
    void configure(Image image, bool active, bool coasts);
    // The still layers over the turning image; none draws nothing there.
    void setOverlay(Image overlay);

    const Image& image() const { return m_lastImage; }
    bool running() const { return m_running; }
    int generation() const { return m_generation; }
    const MusicRotor& rotor() const { return m_rotor; }
    // The angle shown now, degrees clockwise; where the record rests once its motion has ended.
    double angle() const { return m_shown; }
    double restingAngle() const { return m_resting; }
    // Whether an animation (spin-up, coast or the endless turn) is installed.
    bool moving() const { return m_rotation != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double time() const;
    // `exact` draws the angle however little it moved: the end of a motion.
    void turnTo(double degrees, bool exact = false);
    void stopMotion();
    double rimPixels() const;
    void settle();

    platform::clock::Clock& m_clock;
    Animator m_animator;
    Image m_lastImage;
    Image m_overlay;
    bool m_running = false;
    MusicRotor m_rotor;
    platform::clock::Handle m_settling;
    int m_generation = 0;
    int m_rotation = 0;     // the animator's id of the motion under way, 0 when none
    bool m_turning = false; // the motion under way is the endless turn
    double m_resting = 0;
    double m_shown = 0;
    double m_drawn = 0; // the angle of the last paint
};

// What the record's owner asks of the rotor on every update.
struct RecordRotor {
    RotorView::Image image;
    bool active = false;
    bool coasts = false;

    void update(RotorView& view) const { view.configure(image, active, coasts); }
};

} // namespace vesk
