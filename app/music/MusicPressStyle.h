#pragma once

#include "shared/design/Animation.h"

#include <QGraphicsEffect>

#include <functional>

class QAbstractButton;

namespace platform::clock {
class Clock;
}

namespace vesk {

// The press look of the music buttons: a quick dim and shrink about the centre while held, eased
// by a spring. Under reduce motion a held button only dims, at once. A disabled button gets no
// look of its own. The effect draws only while a press shows, so a button at rest paints directly.
class MusicPressStyle final : public QGraphicsEffect {
    Q_OBJECT

public:
    static constexpr double pressedOpacity = 0.72;
    static constexpr double pressedScale = 0.94;
    static Timing timing() { return Timing::spring(0.22, 0.75); }

    // Gives `button` the style; the button owns it.
    static MusicPressStyle& apply(QAbstractButton& button, platform::clock::Clock& clock);

    double opacity() const;
    double scale() const;
    bool animating() const { return m_motion != 0; }

protected:
    void draw(QPainter* painter) override;

private:
    MusicPressStyle(QAbstractButton& button, platform::clock::Clock& clock);
    void follow(bool pressed);
    void show(double pressed);

    std::function<bool()> m_reduceMotion;
    Animator m_animator;
    double m_pressed = 0; // 0 at rest, 1 held; a spring may pass either end
    int m_motion = 0;
};

} // namespace vesk
